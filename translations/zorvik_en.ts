<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pl">
<context>
    <name>AboutDialog</name>
    <message>
        <source>O programie</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Quenrix DHCP Server</source>
        <translation>Quenrix DHCP Server</translation>
    </message>
    <message>
        <source>Wersja </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>[wersja]</source>
        <translation>[version]</translation>
    </message>
    <message>
        <source>&lt;span style=&quot;font-size:9pt;&quot;&gt;Autor programu: &lt;/span&gt;&lt;a href=&quot;https://quenrix.example/&quot;&gt;&lt;span style=&quot;font-size:9pt; font-weight:600; text-decoration: underline;&quot;&gt;Quenrix&lt;/span&gt;&lt;/a&gt;</source>
        <translation>&lt;span style=&quot;font-size:9pt;&quot;&gt;Author: &lt;/span&gt;&lt;a href=&quot;https://quenrix.example/&quot;&gt;&lt;span style=&quot;font-size:9pt; font-weight:600; text-decoration: underline;&quot;&gt;Quenrix&lt;/span&gt;&lt;/a&gt;</translation>
    </message>
    <message>
        <source>&lt;span style=&quot;font-size:9pt;&quot;&gt;Strona projektu: &lt;/span&gt;&lt;a href=&quot;https://quenrix.example/dhcp-server/&quot;&gt;&lt;span style=&quot;font-size:9pt; text-decoration: underline; color:#0000ff;&quot;&gt;quenrix.example/dhcp-server&lt;/span&gt;&lt;/a&gt;</source>
        <translation>&lt;span style=&quot;font-size:9pt;&quot;&gt;Project page: &lt;/span&gt;&lt;a href=&quot;https://quenrix.example/dhcp-server/&quot;&gt;&lt;span style=&quot;font-size:9pt; text-decoration: underline; color:#0000ff;&quot;&gt;quenrix.example/dhcp-server&lt;/span&gt;&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Umowa licencyjna:</source>
        <translation>Licence agreement:</translation>
    </message>
    <message>
        <source>&lt;span style=&quot;font-size:8pt;&quot;&gt;Interfejs użytkownika wykorzystuje &lt;a href=&quot;https://www.qt.io/&quot;&gt;&lt;span style=&quot;text-decoration: underline; color:#0000ff;&quot;&gt;Qt Framework 6&lt;/span&gt;&lt;/a&gt; na licencji &lt;a href=&quot;https://www.gnu.org/licenses/lgpl-3.0.html&quot;&gt;&lt;span style=&quot;text-decoration: underline; color:#0000ff;&quot;&gt;GNU LGPL v3&lt;/span&gt;&lt;/a&gt;.&lt;/span&gt;</source>
        <translation>&lt;span style=&quot;font-size:8pt;&quot;&gt;The user interface uses &lt;a href=&quot;https://www.qt.io/&quot;&gt;&lt;span style=&quot;text-decoration: underline; color:#0000ff;&quot;&gt;Qt Framework 6&lt;/span&gt;&lt;/a&gt; under the licence &lt;a href=&quot;https://www.gnu.org/licenses/lgpl-3.0.html&quot;&gt;&lt;span style=&quot;text-decoration: underline; color:#0000ff;&quot;&gt;GNU LGPL v3&lt;/span&gt;&lt;/a&gt;.&lt;/span&gt;</translation>
    </message>
</context>
<context>
    <name>LeasesDialog</name>
    <message>
        <source>Lista dzierżawionych adresów</source>
        <translation>Leased addresses</translation>
    </message>
    <message>
        <source>Adres MAC</source>
        <translation>MAC address</translation>
    </message>
    <message>
        <source>Adres IP</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>Pozostały czas [s]</source>
        <translation>Time left [s]</translation>
    </message>
</context>
<context>
    <name>LogBrowserDialog</name>
    <message>
        <source>Log serwera</source>
        <translation>Server log</translation>
    </message>
    <message>
        <source>Czas</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Rodzaj zdarzenia</source>
        <translation>Event</translation>
    </message>
    <message>
        <source>Dodatkowe informacje</source>
        <translation>Details</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Quenrix DHCP Server</source>
        <translation>Quenrix DHCP Server</translation>
    </message>
    <message>
        <source>Początek puli adresów</source>
        <translation>Address pool start</translation>
    </message>
    <message>
        <source>Koniec puli adresów</source>
        <translation>Address pool end</translation>
    </message>
    <message>
        <source>Maska podsieci</source>
        <translation>Subnet mask</translation>
    </message>
    <message>
        <source>Brama domyślna</source>
        <translation>Default gateway</translation>
    </message>
    <message>
        <source>Serwer DNS 1</source>
        <translation>DNS server 1</translation>
    </message>
    <message>
        <source>Serwer DNS 2</source>
        <translation>DNS server 2</translation>
    </message>
    <message>
        <source>Czas trwania dzierżawy</source>
        <translation>Lease duration</translation>
    </message>
    <message>
        <source>Adres nasłuchiwania</source>
        <translation>Listening address</translation>
    </message>
    <message>
        <source>Uruchom serwer</source>
        <translation>Start server</translation>
    </message>
    <message>
        <source>Ustawienia</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Pomoc</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Rezerwacje adresów...</source>
        <translation>Address reservations...</translation>
    </message>
    <message>
        <source>Ctrl+Shift+R</source>
        <translation>Ctrl+Shift+R</translation>
    </message>
    <message>
        <source>Dodatkowe opcje DHCP...</source>
        <translation>Additional DHCP options...</translation>
    </message>
    <message>
        <source>Ctrl+Shift+O</source>
        <translation>Ctrl+Shift+O</translation>
    </message>
    <message>
        <source>Dzierżawione adresy...</source>
        <translation>Leased addresses...</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>O programie...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>Minimalizuj do tacki systemowej</source>
        <translation>Minimize to system tray</translation>
    </message>
    <message>
        <source>Ustawienia logu...</source>
        <translation>Log settings...</translation>
    </message>
    <message>
        <source>Ctrl+Shift+H</source>
        <translation>Ctrl+Shift+H</translation>
    </message>
    <message>
        <source>Log...</source>
        <translation>Log...</translation>
    </message>
    <message>
        <source>Ctrl+H</source>
        <translation>Ctrl+H</translation>
    </message>
    <message>
        <source>Nie można uruchomić programu!</source>
        <translation>The program cannot be started!</translation>
    </message>
    <message>
        <source>Uwaga! Niektóre linie pliku konfiguracynego są błędne i nie zostały wzięte pod uwagę. Zostaną one automatycznie usunięte po uruchomieniu serwera lub zamknięciu programu.</source>
        <translation>Warning! Some lines of the settings file are not valid and were not taken into account. They will be removed automatically when the server starts or the program closes.</translation>
    </message>
    <message>
        <source>Uwaga! Plik konfiguracyjny zawiera poważne błędy. Wykorzystane zostaną ustawienia domyślne, które następnie nadpiszą obecny plik. Jeśli chcesz zachować jego zawartość, wykonaj kopię przed uruchomieniem serwera lub zamknięciem programu.</source>
        <translation>Warning! The settings file contains serious errors. The default settings will be used, and they will then overwrite the present file. If you want to keep its content, make a copy before starting the server or closing the program.</translation>
    </message>
    <message>
        <source>Nie udało się uruchomić nasłuchiwania na porcie 67!</source>
        <translation>Listening on port 67 could not be started!</translation>
    </message>
    <message>
        <source>Nie można uruchomić serwera, ponieważ ustawienia są niepoprawne!</source>
        <translation>The server cannot be started because the settings are not valid!</translation>
    </message>
    <message>
        <source>Zatrzymaj serwer</source>
        <translation>Stop server</translation>
    </message>
    <message>
        <source>Pokaż okno</source>
        <translation>Show window</translation>
    </message>
    <message>
        <source>Zakończ</source>
        <translation>Quit</translation>
    </message>
</context>
</TS>
