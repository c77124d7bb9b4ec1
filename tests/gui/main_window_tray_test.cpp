// The main window's menus, launchers, tray icon and tray menu, minimising to the tray and the
// closing of the program.
#include "DHCPServer.h"
#include "LogBrowserDialog.h"
#include "MainWindow.h"
#include "OwnNetwork.h"
#include "Settings.h"
#include "TestFolders.h"
#include "WidgetTestTools.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace
{
// Assigned, like NoTray, to the window's isSystemTrayAvailable, so that the result does not depend
// on the desktop the tests run on.
bool TrayAvailable()
{
    return true;
}

bool NoTray()
{
    return false;
}

// True when a socket of the test can take UDP port 67 of every address.
bool Port67IsFree()
{
    // The zeroed address stands for every local address, so the bind fails if port 67 is taken on
    // any one of them. Ports below 1024 normally need privileges, so the answer is meaningful only
    // where the test may bind them.
    const int socketFd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(67);
    const bool bound = bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // Closed whether or not the bind worked; left open, a successful check would itself occupy the
    // port.
    close(socketFd);
    return bound;
}
}

// For each data row init makes fresh folders, the test opens the window through OpenWindow, and
// cleanup takes both down. The accessors below dereference window, so they may be used only after
// OpenWindow.
class MainWindowTrayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shortcutsOpenTheirDialogs_data();
    void shortcutsOpenTheirDialogs();
    void logShortcutReusesTheLogWindow();
    void trayMenuEntries();
    void minimising_data();
    void minimising();
    void trayActivation_data();
    void trayActivation();
    void toggleWritesTheSettingsFileAtOnce();
    void logActionsFollowTheLogSettings_data();
    void logActionsFollowTheLogSettings();
    void reservationsNeedAValidForm();
    void quitWhileRunningStopsAndSaves_data();
    void quitWhileRunningStopsAndSaves();
    void inTheTrayOtherWindowsDoNotEndTheProgram_data();
    void inTheTrayOtherWindowsDoNotEndTheProgram();

private:
    // Builds the window over a settings file holding the given lines, shows it and waits until
    // it is active.
    void OpenWindow(const QByteArray& settingsLines = QByteArray());
    Settings* SettingsOf() { return window->dhcpServer->GetSettings(); }
    QSystemTrayIcon* Tray() { return window->trayIcon; }
    // Gives null for an unknown name, and callers use the result unchecked, so the names must
    // match the form's actions.
    QAction* Action(const char* name) { return window->findChild<QAction*>(name); }

    // Declared before window and therefore destroyed after it, the same order that cleanup
    // follows.
    std::unique_ptr<TestFolders> folders;
    std::unique_ptr<MainWindow> window;
};

void MainWindowTrayTest::initTestCase()
{
    TestFolders probe;
    try
    {
        // Built only to see whether the constructor throws; the server is destroyed again at once
        // and never started.
        DHCPServer server;
    }
    catch (...)
    {
        QSKIP("This machine has no local IPv4 address besides loopback");
    }
}

void MainWindowTrayTest::init()
{
    folders = std::make_unique<TestFolders>();
}

void MainWindowTrayTest::cleanup()
{
    // The window goes before the folders because closing it writes the settings file there.
    window.reset();
    // A window destroyed in the tray leaves the program's quit rule switched off.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    folders.reset();
}

void MainWindowTrayTest::OpenWindow(const QByteArray& settingsLines)
{
    // The extra lines are appended to the usable settings, so each needs its own CR LF.
    folders->Write("settings.cfg", TestFolders::usableSettings + settingsLines);
    // Keeps a load warning from blocking the constructor; the count of 0 below then shows that the
    // added lines were accepted.
    MessageBoxCatcher loadWarnings;
    window = std::make_unique<MainWindow>(nullptr);
    QCOMPARE(loadWarnings.Count(), 0);
    window->show();
    // Shortcuts reach only an active window, so tests that send keys depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void MainWindowTrayTest::shortcutsOpenTheirDialogs_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("dialog");

    QTest::newRow("Ctrl+Shift+R") << QKeySequence("Ctrl+Shift+R") << "ReservationsDialog";
    QTest::newRow("Ctrl+Shift+O") << QKeySequence("Ctrl+Shift+O") << "RawOptionsDialog";
    QTest::newRow("Ctrl+Shift+H") << QKeySequence("Ctrl+Shift+H") << "LogSettingsDialog";
    QTest::newRow("Ctrl+L") << QKeySequence("Ctrl+L") << "LeasesDialog";
    QTest::newRow("F1") << QKeySequence("F1") << "AboutDialog";
}

void MainWindowTrayTest::shortcutsOpenTheirDialogs()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, dialog);

    OpenWindow();
    // Must exist before the keys are sent: the dialog is modal, and the key press would not return
    // until something closed it.
    DialogCatcher dialogs;
    QTest::keySequence(window.get(), keys);
    QCOMPARE(dialogs.Closed(), QStringList{dialog});
}

void MainWindowTrayTest::logShortcutReusesTheLogWindow()
{
    OpenWindow("LoggingEnabled True\r\n");
    QTest::keySequence(window.get(), QKeySequence("Ctrl+H"));
    LogBrowserDialog* log = window->logBrowserDialog;
    QVERIFY(log && log->isVisible());

    // Opened again, it is the same window, shown in its normal state.
    log->setWindowState(Qt::WindowMinimized);
    // The log window took the activation when it opened, so the main window must get it back
    // before it can receive Ctrl+H again.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keySequence(window.get(), QKeySequence("Ctrl+H"));
    QCOMPARE(window->logBrowserDialog, log);
    QVERIFY(!log->isMinimized());
}

void MainWindowTrayTest::trayMenuEntries()
{
    OpenWindow("LoggingEnabled True\r\n");
    QMenu* menu = Tray()->contextMenu();
    QVERIFY(menu);
    QStringList texts;
    // Writes a separator as "-" so that one list comparison covers texts, order and grouping.
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? "-" : action->text());
    // Other tests reach these entries by position: 0 shows the window, 1 opens the log, 3 starts
    // or stops the server and the last one quits. A new entry shifts those indexes.
    QCOMPARE(texts, (QStringList{QString::fromUtf8("Pokaż okno"), "Log...", "-", "Uruchom serwer", "-",
                                 QString::fromUtf8("Zakończ")}));
    QCOMPARE(menu->defaultAction(), menu->actions().first());
    QVERIFY(menu->actions().first()->font().bold());
    QVERIFY(!Tray()->isVisible());
    QVERIFY(Tray()->toolTip().isEmpty());
    // QIcon has no equality operator; equal cache keys mean that both hold the same icon.
    QCOMPARE(Tray()->icon().cacheKey(), window->trayIconInactive.cacheKey());

    // "Log..." of the tray opens the log window as the menu's does.
    menu->actions()[1]->trigger();
    QVERIFY(window->logBrowserDialog && window->logBrowserDialog->isVisible());
}

void MainWindowTrayTest::minimising_data()
{
    QTest::addColumn<bool>("minimizeToTray");
    QTest::addColumn<bool>("trayAvailable");
    QTest::addColumn<bool>("intoTray");

    QTest::newRow("off") << false << true << false;
    QTest::newRow("on") << true << true << true;
    // The setting alone is not enough: without a tray the window would vanish with no way back, so
    // it is minimised normally.
    QTest::newRow("on, but the desktop has no tray") << true << false << false;
}

void MainWindowTrayTest::minimising()
{
    QFETCH(bool, minimizeToTray);
    QFETCH(bool, trayAvailable);
    QFETCH(bool, intoTray);

    OpenWindow(minimizeToTray ? "MinimizeToSystemTray True\r\n" : "MinimizeToSystemTray False\r\n");
    // Replaced before minimising, since the window consults it at that moment.
    window->isSystemTrayAvailable = trayAvailable ? TrayAvailable : NoTray;
    QCOMPARE(Action("actionToggleMinimizeToTray")->isChecked(), minimizeToTray);

    window->setWindowState(Qt::WindowMinimized);
    QCOMPARE(window->isVisible(), !intoTray);
    QCOMPARE(Tray()->isVisible(), intoTray);
    // Going into the tray also makes the window frameless, and restoring it must take the flag
    // away again, as checked at the end.
    QCOMPARE(bool(window->windowFlags() & Qt::FramelessWindowHint), intoTray);
    if (!intoTray)
    {
        QVERIFY(window->isMinimized());
        return;
    }

    // "Pokaż okno" brings it back, active, and hides the tray icon.
    Tray()->contextMenu()->actions().first()->trigger();
    QVERIFY(window->isVisible());
    QVERIFY(!window->isMinimized());
    // The window may already be active when the action returns; the wait is only for window
    // systems that activate it later.
    QVERIFY(window->isActiveWindow() || QTest::qWaitForWindowActive(window.get()));
    QVERIFY(!(window->windowFlags() & Qt::FramelessWindowHint));
    QVERIFY(!Tray()->isVisible());
}

void MainWindowTrayTest::trayActivation_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<bool>("restored");

    QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << true;
    QTest::newRow("single click") << QSystemTrayIcon::Trigger << false;
    QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << false;
}

void MainWindowTrayTest::trayActivation()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(bool, restored);

    OpenWindow("MinimizeToSystemTray True\r\n");
    window->isSystemTrayAvailable = TrayAvailable;
    window->setWindowState(Qt::WindowMinimized);
    QVERIFY(!window->isVisible());

    // Emits the icon's signal directly, so no real tray has to deliver a click.
    emit Tray()->activated(reason);
    QCOMPARE(window->isVisible(), restored);
    // The icon and the window replace each other: whichever reason arrives, just one of the two is
    // visible.
    QCOMPARE(Tray()->isVisible(), !restored);
}

void MainWindowTrayTest::toggleWritesTheSettingsFileAtOnce()
{
    OpenWindow();
    QAction* toggle = Action("actionToggleMinimizeToTray");
    QVERIFY(!toggle->isChecked());
    // Typed into the form but not yet read: not in the file.
    window->findChild<QLineEdit*>("lineEditPoolEndAddress")->setText("192.168.1.250");

    toggle->trigger();
    QVERIFY(toggle->isChecked());
    QByteArray file = folders->Read("settings.cfg");
    QVERIFY(file.contains("MinimizeToSystemTray True\r\n"));
    // The save takes the stored settings, not the form: the file keeps 254 although the field
    // shows 250.
    QVERIFY(file.contains("PoolEndAddress 192.168.1.254\r\n"));

    toggle->trigger();
    QVERIFY(!toggle->isChecked());
    QVERIFY(folders->Read("settings.cfg").contains("MinimizeToSystemTray False\r\n"));
}

void MainWindowTrayTest::logActionsFollowTheLogSettings_data()
{
    QTest::addColumn<bool>("loggingBefore");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("loggingAfter");

    QTest::newRow("switched on, OK") << false << true << "pushButtonOK" << true;
    QTest::newRow("switched off, OK") << true << false << "pushButtonOK" << false;
    // Cancelling drops the cleared tick, so logging stays on and both log actions stay available.
    QTest::newRow("switched off, Anuluj") << true << false << "pushButtonCancel" << true;
}

void MainWindowTrayTest::logActionsFollowTheLogSettings()
{
    QFETCH(bool, loggingBefore);
    QFETCH(bool, ticked);
    QFETCH(QString, button);
    QFETCH(bool, loggingAfter);

    OpenWindow(loggingBefore ? "LoggingEnabled True\r\n" : "LoggingEnabled False\r\n");
    QAction* log = Action("actionLog");
    QAction* trayLog = Tray()->contextMenu()->actions()[1];
    QCOMPARE(log->isEnabled(), loggingBefore);
    // The two actions show the state differently: the one in the window's menu is disabled, the
    // one in the tray menu is hidden.
    QCOMPARE(trayLog->isVisible(), loggingBefore);

    // Registered before the action is triggered, because the trigger returns only after the modal
    // dialog has been closed by the click made in here.
    WhenModalShown([&](QWidget* modal) {
        modal->findChild<QCheckBox*>("checkBoxEnableLogging")->setChecked(ticked);
        QTest::mouseClick(modal->findChild<QPushButton*>(button), Qt::LeftButton);
    });
    Action("actionLogSettings")->trigger();

    QCOMPARE(SettingsOf()->GetLoggingEnabled(), loggingAfter);
    QCOMPARE(log->isEnabled(), loggingAfter);
    QCOMPARE(trayLog->isVisible(), loggingAfter);
}

void MainWindowTrayTest::reservationsNeedAValidForm()
{
    OpenWindow();
    // The octet 300 makes the form unreadable, so the action has to stop at the message and open
    // no dialog.
    window->findChild<QLineEdit*>("lineEditPoolEndAddress")->setText("192.168.1.300");
    MessageBoxCatcher messages;
    DialogCatcher dialogs;
    Action("actionAddressReservations")->trigger();
    QCOMPARE(messages.Count(), 1);
    QCOMPARE(messages.Last().text, QString::fromUtf8("Najpierw wprowadź poprawne ustawienia w bieżącym oknie!"));
    QCOMPARE(messages.Last().icon, QMessageBox::Critical);
    QCOMPARE(messages.Last().title, QString("Quenrix DHCP Server"));
    QVERIFY(dialogs.Closed().isEmpty());

    // With a valid form the reservations are tested against the pool shown.
    window->findChild<QLineEdit*>("lineEditPoolEndAddress")->setText("192.168.1.250");
    Action("actionAddressReservations")->trigger();
    QCOMPARE(dialogs.Closed(), QStringList{"ReservationsDialog"});
    // Opening the reservations has stored the form's pool in the settings, without a start of the
    // server.
    QCOMPARE(SettingsOf()->GetPoolEndAddress().ToString(), std::string("192.168.1.250"));
}

void MainWindowTrayTest::quitWhileRunningStopsAndSaves_data()
{
    QTest::addColumn<bool>("inTray");
    QTest::newRow("window shown") << false;
    QTest::newRow("window in the tray") << true;
}

void MainWindowTrayTest::quitWhileRunningStopsAndSaves()
{
    QFETCH(bool, inTray);

    if (!NetNamespacePair::CanCreate())
        QSKIP("Starting the server needs a network namespace of the test, which needs root");
    {
        // The namespace must outlast the server and the second port check, so the window is reset
        // inside this block and not left to cleanup.
        OwnNetwork network;
        OpenWindow("PoolStartAddress 10.77.0.100\r\nPoolEndAddress 10.77.0.150\r\nSubnetMask 255.255.0.0\r\n"
                   "MinimizeToSystemTray True\r\n");
        window->isSystemTrayAvailable = TrayAvailable;
        QTest::mouseClick(window->findChild<QPushButton*>("pushButtonStartStop"), Qt::LeftButton);
        QVERIFY(window->dhcpServer->IsRunning());
        QCOMPARE(Tray()->contextMenu()->actions()[3]->text(), QString("Zatrzymaj serwer"));
        QCOMPARE(Tray()->icon().cacheKey(), window->trayIconActive.cacheKey());
        // The counterpart of the check after window.reset(): only a port seen as taken here gives
        // meaning to finding it free later.
        QVERIFY(!Port67IsFree());

        if (inTray)
        {
            window->setWindowState(Qt::WindowMinimized);
            QVERIFY(!window->isVisible());
        }
        // With the file gone, finding it again at the end proves that it was saved after this
        // point.
        QVERIFY(QFile::remove(folders->WorkFile("settings.cfg")));
        // "Zakończ" ends the event loop as at a normal close: exec returns 0.
        QTimer::singleShot(0, this, [this] { Tray()->contextMenu()->actions().last()->trigger(); });
        QTimer guard;
        guard.setSingleShot(true);
        // Ends a hanging loop after 5 s with code 1, so that a quit that does not work fails the
        // comparison with 0 instead of blocking the run.
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        QCOMPARE(QApplication::exec(), 0);
        guard.stop();

        window.reset();
        QVERIFY(Port67IsFree());
    }
    QVERIFY(folders->Read("settings.cfg").contains("PoolStartAddress 10.77.0.100\r\n"));
}

void MainWindowTrayTest::inTheTrayOtherWindowsDoNotEndTheProgram_data()
{
    QTest::addColumn<bool>("messageBox");
    QTest::newRow("log window closed with Escape") << false;
    QTest::newRow("message box of a refused start from the tray menu") << true;
}

void MainWindowTrayTest::inTheTrayOtherWindowsDoNotEndTheProgram()
{
    QFETCH(bool, messageBox);

    OpenWindow("LoggingEnabled True\r\nMinimizeToSystemTray True\r\n");
    window->isSystemTrayAvailable = TrayAvailable;
    QMenu* menu = Tray()->contextMenu();
    // The log window is opened before the main window goes into the tray, which leaves it as the
    // only visible window. Closing it is then the case in which Qt would normally end the program.
    if (!messageBox)
        menu->actions()[1]->trigger();
    window->setWindowState(Qt::WindowMinimized);
    QVERIFY(!window->isVisible());

    MessageBoxCatcher messages;
    QTimer::singleShot(0, this, [this, menu, messageBox] {
        if (messageBox)
        {
            // The form does not parse, so the server is not started and nothing binds.
            window->findChild<QLineEdit*>("lineEditPoolEndAddress")->setText("x");
            // Entry 3 starts the server; the refused start shows a message box, and its closing
            // again leaves no visible window.
            menu->actions()[3]->trigger();
        }
        else
        {
            QTest::keyClick(window->logBrowserDialog, Qt::Key_Escape);
        }
    });
    // Only the guard ends the loop: the program keeps running in the tray.
    QTimer guard;
    guard.setSingleShot(true);
    // The code 7 differs from the 0 of a normal quit, so the result tells whether the guard or the
    // closed window ended the loop.
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    // The program has to outlive the closing by the rest of these 500 ms; a shorter time could end
    // the loop before a wrong quit shows up.
    guard.start(500);
    QCOMPARE(QApplication::exec(), 7);
    QCOMPARE(messages.Count(), messageBox ? 1 : 0);
    QVERIFY(Tray()->isVisible());
    if (!messageBox)
        QVERIFY(!window->logBrowserDialog->isVisible());
}

QTEST_MAIN(MainWindowTrayTest)
#include "main_window_tray_test.moc"
