// The main window on the real core: first start, loading the settings file, reading the form
// back, and the texts in English. Starting the server is in main_window_server_test; as root
// these tests too run in a network namespace of their own, so that nothing can bind port 67
// of this machine.
#include "AboutDialog.h"
#include "AppException.h"
#include "DHCPServer.h"
#include "IPv4Address.h"
#include "MainWindow.h"
#include "OwnNetwork.h"
#include "Settings.h"
#include "TestFolders.h"
#include "WidgetTestTools.h"
#include "WindowTexts.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace
{
// The CRLF belongs to the line, so a search for it in the file checks the line end too.
const QByteArray licenceAccepted = "LicenseAgreementAccepted True\r\n";
const QString settingsInvalid = "Nie można uruchomić serwera, ponieważ ustawienia są niepoprawne!";

// A missing field ends the whole test program through qFatal, so callers use the result without a
// null check.
QLineEdit* Field(const MainWindow& window, const char* name)
{
    auto* field = window.findChild<QLineEdit*>(name);
    if (field == nullptr)
        qFatal("the form has no field %s", name);
    return field;
}

// The form's fields by name, for the tables of cases.
void FillForm(const MainWindow& window, const QMap<QString, QString>& values)
{
    // The keys are the object names without their "lineEdit" prefix: "SubnetMask" fills
    // lineEditSubnetMask. Fields not in the map keep the text the window gave them.
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        Field(window, qPrintable("lineEdit" + value.key()))->setText(value.value());
}
}

// Tests declare the folders first, then the catchers, then the window. Locals go in reverse order,
// so a window that writes its settings as it goes still finds the folders, and a box it opens is
// still caught. Tests that look at the file after closing put the window in an inner scope.
class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    static Settings* SettingsOf(MainWindow& window) { return window.dhcpServer->GetSettings(); }
    static bool HasLocalAddress();

    // Held from initTestCase to cleanupTestCase, so all the tests share one network; stays empty
    // where namespaces cannot be made.
    std::unique_ptr<OwnNetwork> network;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstStartShowsTheAboutBoxBeforeTheWindow();
    void loadWarnings_data();
    void loadWarnings();
    void settingsFileTooLargeToHold();
    void damagedFileIsKeptUntilTheProgramCloses();
    void firstStartFailsWhenTheSettingsCannotBeWritten();
    void formRoundTrip();
    void formFailures_data();
    void formFailures();
    void closingWithAnInvalidPoolKeepsTheFile();
    void textsInEnglish();
};

// Building a server is the probe: any exception from its constructor counts as having no usable
// address, whatever its cause.
bool MainWindowTest::HasLocalAddress()
{
    try
    {
        DHCPServer server;
        return true;
    }
    catch (...)
    {
        return false;
    }
}

void MainWindowTest::initTestCase()
{
    // Must come before the probe below, which has to see the addresses of the network the tests
    // will use.
    if (NetNamespacePair::CanCreate())
        network = std::make_unique<OwnNetwork>();
    TestFolders folders;
    // A skip in initTestCase skips every test of the class, not only this function.
    if (!HasLocalAddress())
        QSKIP("This machine has no local IPv4 address besides loopback");
}

void MainWindowTest::cleanupTestCase()
{
    network.reset();
}

void MainWindowTest::firstStartShowsTheAboutBoxBeforeTheWindow()
{
    TestFolders folders;
    bool windowShownBeforeAbout = false;
    // The callback runs while the box is open, the only moment at which the order of box and
    // window can be seen. The flag is only ever or-ed, so one visible main window is enough to set
    // it.
    DialogCatcher about([&](QDialog*) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            windowShownBeforeAbout |= qobject_cast<MainWindow*>(widget) != nullptr && widget->isVisible();
    });
    {
        MainWindow window(nullptr);
        QCOMPARE(about.Closed(), QStringList{"AboutDialog"});
        QVERIFY(!windowShownBeforeAbout);
        // Read while the window still exists, so the licence line must have been written during
        // construction and not by the save at closing.
        QVERIFY(folders.Read("settings.cfg").contains(licenceAccepted));
    }
    // Same folders, so this start finds the licence line; the catcher is still counting and must
    // stay at one box.
    MainWindow secondStart(nullptr);
    QCOMPARE(about.Closed().size(), 1);
}

void MainWindowTest::loadWarnings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("warning");
    // Only the added line is bad, having two values where one is expected, so the rest of the file
    // stays in use.
    QTest::newRow("some lines bad (31)")
        << TestFolders::usableSettings + "LeaseDuration 3600 7200\r\n"
        << "Uwaga! Niektóre linie pliku konfiguracynego są błędne i nie zostały wzięte pod uwagę. "
           "Zostaną one automatycznie usunięte po uruchomieniu serwera lub zamknięciu programu.";
    // 300 is beyond the 255 an address octet can hold.
    QTest::newRow("unusable (30)")
        << licenceAccepted + "PoolStartAddress 192.168.1.300\r\n"
        << "Uwaga! Plik konfiguracyjny zawiera poważne błędy. Wykorzystane zostaną ustawienia domyślne, "
           "które następnie nadpiszą obecny plik. Jeśli chcesz zachować jego zawartość, wykonaj kopię przed "
           "uruchomieniem serwera lub zamknięciem programu.";
    QTest::newRow("no line end at all (42)") << QByteArray("PoolStartAddress 192.168.1.10")
                                             << "The file has unsupported End Of Line style";
}

void MainWindowTest::loadWarnings()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);
    TestFolders folders;
    folders.Write("settings.cfg", content);
    MessageBoxCatcher messages;
    // The last row has no licence line, so an About box may open as well; uncaught, it would hold
    // up the constructor.
    DialogCatcher about;
    MainWindow window(nullptr);
    QCOMPARE(messages.Count(), 1);
    QCOMPARE(messages.Last().text, warning);
    QCOMPARE(messages.Last().icon, QMessageBox::Warning);
    QCOMPARE(messages.Last().title, QString("Quenrix DHCP Server"));
}

// Larger than the program could have written: refused unread, with the warning of code 40.
void MainWindowTest::settingsFileTooLargeToHold()
{
    TestFolders folders;
    folders.Write("settings.cfg", TestFolders::usableSettings);
    // Growing the file on disk gets it one byte past the limit without building that much content
    // in memory.
    QVERIFY(QFile::resize(folders.WorkFile("settings.cfg"), Settings::MAX_FILE_SIZE + 1));
    MessageBoxCatcher messages;
    DialogCatcher about;
    MainWindow window(nullptr);
    QCOMPARE(messages.Count(), 1);
    QCOMPARE(messages.Last().text, QString("File reading error"));
    QCOMPARE(messages.Last().icon, QMessageBox::Warning);
}

void MainWindowTest::damagedFileIsKeptUntilTheProgramCloses()
{
    TestFolders folders;
    // No licence line: the About box opens, but must not overwrite the file the warning is about.
    const QByteArray damaged = "PoolStartAddress 192.168.1.300\r\n";
    folders.Write("settings.cfg", damaged);
    MessageBoxCatcher messages;
    DialogCatcher about;
    {
        MainWindow window(nullptr);
        QCOMPARE(about.Closed(), QStringList{"AboutDialog"});
        // Neither the loading nor the accepted licence may have touched the file while the window
        // is open.
        QCOMPARE(folders.Read("settings.cfg"), damaged);
    }
    const QByteArray written = folders.Read("settings.cfg");
    QVERIFY(written.contains(licenceAccepted));
    QVERIFY(written.contains("PoolStartAddress 192.168.1.240\r\n"));
}

void MainWindowTest::firstStartFailsWhenTheSettingsCannotBeWritten()
{
    TestFolders folders;
    // A folder in the file's place cannot be opened for writing even by root, whom file
    // permissions would not stop.
    QVERIFY(QDir(folders.Work()).mkdir("settings.cfg"));
    MessageBoxCatcher messages;
    DialogCatcher about;
    // The constructor throws, so no window comes into being and no destructor saves anything.
    QVERIFY_THROWS_EXCEPTION(AppException, MainWindow(nullptr));
    // The About box fails while it is being built, before it is shown.
    QVERIFY(about.Closed().isEmpty());
    QCOMPARE(messages.Last().text, QString("Nie można uruchomić programu!"));
    QCOMPARE(messages.Last().icon, QMessageBox::Critical);
}

void MainWindowTest::formRoundTrip()
{
    TestFolders folders;
    folders.Write("settings.cfg", TestFolders::usableSettings);
    MessageBoxCatcher messages;
    // Holds the edge values too: an empty gateway and a lease of 0 must both come back unchanged.
    const QMap<QString, QString> form{{"PoolStartAddress", "10.1.2.10"}, {"PoolEndAddress", "10.1.2.50"},
                                      {"SubnetMask", "255.255.255.128"}, {"DefaultGateway", ""},
                                      {"DNSAddress1", "10.1.2.1"},       {"DNSAddress2", "10.1.2.2"},
                                      {"LeaseDuration", "0"}};
    {
        MainWindow window(nullptr);
        // Cleared after the first load, so the count of 0 below covers closing this window and
        // loading the next one.
        messages.Clear();
        FillForm(window, form);
    }
    const QByteArray written = folders.Read("settings.cfg");
    QVERIFY(written.contains("SubnetMask 255.255.255.128\r\n"));
    // An empty gateway is stored by leaving its line out, not as a line without a value.
    QVERIFY(!written.contains("DefaultGateway"));
    {
        MainWindow window(nullptr);
        QCOMPARE(messages.Count(), 0);
        for (auto value = form.cbegin(); value != form.cend(); ++value)
            QCOMPARE(Field(window, qPrintable("lineEdit" + value.key()))->text(), value.value());
        QCOMPARE(int(SettingsOf(window)->GetSubnetMaskPrefixLength()), 25);
        // A negative lease is stored as it is; the settings file refuses it at the next start.
        Field(window, "lineEditLeaseDuration")->setText("-5");
    }
    QVERIFY(folders.Read("settings.cfg").contains("LeaseDuration -5\r\n"));
}

void MainWindowTest::formFailures_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("lease abc") << "LeaseDuration" << "abc";
    QTest::newRow("lease empty") << "LeaseDuration" << "";
    // One more than the largest 32-bit int, 2147483647.
    QTest::newRow("lease beyond int") << "LeaseDuration" << "2147483648";
    // Fits an int, so the conversion succeeds and the refusal has to come from the narrower range
    // of the settings file.
    QTest::newRow("lease the file cannot hold") << "LeaseDuration" << "2147483647";
    // The one bits are not contiguous, so no prefix length matches.
    QTest::newRow("mask not a mask") << "SubnetMask" << "255.0.255.0";
    QTest::newRow("gateway not an address") << "DefaultGateway" << "10.1.2.300";
    QTest::newRow("pool end on the broadcast") << "PoolEndAddress" << "10.1.2.127";
}

// Each failure shows the settings message before the server is started and writes no file;
// the fields read before the failing one are stored, none after it.
void MainWindowTest::formFailures()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    TestFolders folders;
    folders.Write("settings.cfg", TestFolders::usableSettings);
    MessageBoxCatcher messages;
    MainWindow window(nullptr);
    FillForm(window, {{"PoolStartAddress", "10.1.2.10"}, {"PoolEndAddress", "10.1.2.50"},
                      {"SubnetMask", "255.255.255.128"}, {"DNSAddress2", "10.1.2.2"}, {"LeaseDuration", "600"}});
    // Comes after FillForm so that the bad text replaces the valid one; the row breaks one field
    // only.
    Field(window, qPrintable("lineEdit" + field))->setText(text);
    // The click reads the form. The catcher has closed the message box by the time it returns, so
    // the checks can follow directly.
    QTest::mouseClick(window.findChild<QPushButton*>("pushButtonStartStop"), Qt::LeftButton);

    QCOMPARE(messages.Count(), 1);
    QCOMPARE(messages.Last().text, settingsInvalid);
    QCOMPARE(messages.Last().icon, QMessageBox::Critical);
    QVERIFY(!window.dhcpServer->IsRunning());
    QVERIFY(Field(window, "lineEditPoolStartAddress")->isEnabled());
    QVERIFY(!folders.Read("settings.cfg").contains("10.1.2.10"));

    Settings* settings = SettingsOf(window);
    QVERIFY(settings->GetPoolStartAddress() == IPv4Address(10, 1, 2, 10));
    // The broadcast address is stored although it is refused: it can only be judged against the
    // mask, which is read later.
    QVERIFY(settings->GetPoolEndAddress() == IPv4Address(field == "PoolEndAddress" ? "10.1.2.127" : "10.1.2.50"));
    // In the mask row the prefix of 24 from before the click stays.
    QCOMPARE(int(settings->GetSubnetMaskPrefixLength()), field == "SubnetMask" ? 24 : 25);
    // The second DNS address is read after the pool, mask and gateway, and before the lease, so
    // only the lease rows get as far as storing it.
    QCOMPARE(settings->GetDNSAddress2().IsZero(), field != "LeaseDuration");
    // The lease is read last: it either fails itself or is not reached, so not even the valid 600
    // is stored.
    QCOMPARE(settings->GetLeaseDuration(), 3600);
}

// Closing drops the whole form when one field is invalid. No message box catcher is set up here,
// so the test also relies on closing without a box.
void MainWindowTest::closingWithAnInvalidPoolKeepsTheFile()
{
    TestFolders folders;
    folders.Write("settings.cfg", TestFolders::usableSettings);
    {
        MainWindow window(nullptr);
        Field(window, "lineEditPoolEndAddress")->setText("192.168.1.300");
    }
    QCOMPARE(folders.Read("settings.cfg"), TestFolders::usableSettings);
}

void MainWindowTest::textsInEnglish()
{
    TestFolders folders;
    folders.Write("settings.cfg", TestFolders::usableSettings);
    MessageBoxCatcher messages;
    CompareWithEnglish([] { return std::make_unique<MainWindow>(nullptr); },
                       {"Quenrix DHCP Server", "Status", "Log...", "Log"});
    // Has to exist before the window is built and outlive the click, since the message text is
    // looked up only then.
    EnglishTranslation english;
    MainWindow window(nullptr);
    Field(window, "lineEditLeaseDuration")->setText("abc");
    QTest::mouseClick(window.findChild<QPushButton*>("pushButtonStartStop"), Qt::LeftButton);
    // The same failure as the "lease abc" row, which expects the Polish text.
    QCOMPARE(messages.Last().text, QString("The server cannot be started because the settings are not valid!"));
}

// The class is defined in a .cpp file, so its moc output has to be included below for Q_OBJECT to
// link.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
