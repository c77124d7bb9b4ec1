// Starting and stopping the server from the main window, inside a network namespace of the test
// whose only address is that of a veth end. Needs root to make the namespace; skips otherwise.
#include "AddressManager.h"
#include "AppException.h"
#include "CoreObjects.h"
#include "DHCPServer.h"
#include "HardwareAddress.h"
#include "IPv4Address.h"
#include "Lease.h"
#include "LogBrowserDialog.h"
#include "MainWindow.h"
#include "OwnNetwork.h"
#include "TestFolders.h"
#include "WidgetTestTools.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace
{
const QByteArray serverSettings = "LicenseAgreementAccepted True\r\nPoolStartAddress 10.77.0.100\r\n"
                                  "PoolEndAddress 10.77.0.150\r\nSubnetMask 255.255.0.0\r\nLoggingEnabled True\r\n";

bool HasIcon(const QWidget* window, const char* resource)
{
    return window->windowIcon().pixmap(32).toImage() == QIcon(resource).pixmap(32).toImage();
}

// A UDP socket of the test on port 67 of every address, as another DHCP server would hold it.
class PortHolder
{
public:
    PortHolder() : fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(67);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~PortHolder()
    {
        if (fd >= 0)
            close(fd);
    }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    bool bound = false;

private:
    int fd;
};
}

class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    static bool IsRunning(const MainWindow& window) { return window.dhcpServer->IsRunning(); }
    static QPushButton* StartStop(const MainWindow& window)
    {
        return window.findChild<QPushButton*>("pushButtonStartStop");
    }
    // The stopped or the running state of the window, checked as a whole.
    static void CheckState(const MainWindow& window, bool running);

    std::unique_ptr<OwnNetwork> network;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startAndStop();
    void startFromTheCommandLineAndCloseWhileRunning();
    void startRefusedWhileThePortIsHeld();
    void preferredListeningAddress_data();
    void preferredListeningAddress();
    void damagedLeasesFile_data();
    void damagedLeasesFile();
};

void MainWindowTest::CheckState(const MainWindow& window, bool running)
{
    QCOMPARE(IsRunning(window), running);
    QCOMPARE(StartStop(window)->text(), QString(running ? "Zatrzymaj serwer" : "Uruchom serwer"));
    QVERIFY(StartStop(window)->isEnabled());
    QVERIFY(HasIcon(&window, running ? ":/windowIconActive.png" : ":/windowIconInactive.png"));
    for (QLineEdit* field : window.findChildren<QLineEdit*>())
        QCOMPARE(field->isEnabled(), !running);
    QCOMPARE(window.findChild<QWidget*>("comboBoxListeningAddress")->isEnabled(), !running);
    for (const char* name : {"actionAddressReservations", "actionAdditionalOptions", "actionLogSettings"})
        QCOMPARE(window.findChild<QAction*>(name)->isEnabled(), !running);
    QVERIFY(window.findChild<QAction*>("actionShowLeases")->isEnabled());
}

void MainWindowTest::initTestCase()
{
    if (!NetNamespacePair::CanCreate())
        QSKIP("Needs root to make network namespaces");
    network = std::make_unique<OwnNetwork>();
    network->AddAddress("10.77.0.2/16");
}

void MainWindowTest::cleanupTestCase()
{
    network.reset();
}

void MainWindowTest::startAndStop()
{
    TestFolders folders;
    folders.Write("settings.cfg", serverSettings);
    MessageBoxCatcher messages;
    MainWindow window(nullptr);
    CheckState(window, false);
    window.findChild<QAction*>("actionLog")->trigger();
    // The log window has no parent: it is a top-level window of its own.
    LogBrowserDialog* logWindow = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<LogBrowserDialog*>(widget))
            logWindow = found;
    QVERIFY(logWindow != nullptr && logWindow->isVisible());

    QTest::mouseClick(StartStop(window), Qt::LeftButton);
    QCOMPARE(messages.Count(), 0);
    CheckState(window, true);
    QVERIFY(HasIcon(logWindow, ":/windowIconActive.png"));
    QVERIFY(folders.Read("settings.cfg").contains("PreferredListeningAddress 10.77.0.1\r\n"));
    auto* logTable = logWindow->findChild<QTableWidget*>("tableWidget");
    QTRY_COMPARE_WITH_TIMEOUT(logTable->rowCount(), 1, 3000);
    QCOMPARE(logTable->item(0, 1)->text(), QString("Server start"));

    QTest::mouseClick(StartStop(window), Qt::LeftButton);
    CheckState(window, false);
    QVERIFY(HasIcon(logWindow, ":/windowIconInactive.png"));

    // Closing the main window hides the log window.
    window.close();
    QVERIFY(logWindow->isHidden());
}

void MainWindowTest::startFromTheCommandLineAndCloseWhileRunning()
{
    TestFolders folders;
    folders.Write("settings.cfg", serverSettings);
    {
        MainWindow window(nullptr);
        window.StartServerIfStopped();
        CheckState(window, true);
        window.StartServerIfStopped();
        CheckState(window, true);
        window.findChild<QLineEdit*>("lineEditLeaseDuration")->setText("120");
        QVERIFY(!folders.Read("settings.cfg").contains("LeaseDuration 120"));
    }
    // The window's end stopped the server (its stop is in the log file) and saved the form.
    QVERIFY(folders.Read("settings.cfg").contains("LeaseDuration 120\r\n"));
    QVERIFY(folders.Read("log.txt").contains("Server stop"));
}

void MainWindowTest::startRefusedWhileThePortIsHeld()
{
    TestFolders folders;
    folders.Write("settings.cfg", serverSettings);
    PortHolder port;
    QVERIFY(port.bound);
    MessageBoxCatcher messages;
    MainWindow window(nullptr);
    window.findChild<QLineEdit*>("lineEditPoolEndAddress")->setText("10.77.0.140");
    QTest::mouseClick(StartStop(window), Qt::LeftButton);
    QCOMPARE(messages.Count(), 1);
    QCOMPARE(messages.Last().text, QString("Nie udało się uruchomić nasłuchiwania na porcie 67!"));
    QCOMPARE(messages.Last().icon, QMessageBox::Critical);
    CheckState(window, false);
    QVERIFY(folders.Read("settings.cfg").contains("PoolEndAddress 10.77.0.140\r\n"));
}

void MainWindowTest::preferredListeningAddress_data()
{
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<QString>("selected");
    QTest::newRow("second local address") << "10.77.0.2" << "10.77.0.2";
    QTest::newRow("no longer a local address") << "10.77.0.9" << "10.77.0.1";
}

// The box selects the preferred address of the settings file when it is local, and that
// address's leases file is loaded; otherwise the first entry stays, and the next reading of the
// form makes it the preferred one.
void MainWindowTest::preferredListeningAddress()
{
    QFETCH(QString, preferred);
    QFETCH(QString, selected);
    TestFolders folders;
    folders.Write("settings.cfg", serverSettings + "PreferredListeningAddress " + preferred.toLatin1() + "\r\n");
    {
        CoreObjects core;
        core.settings.SetPreferredListeningAddress(IPv4Address(selected.toStdString()));
        core.addressManager.AddLease(HardwareAddress(std::string("00:1a:2b:3c:4d:5e")), IPv4Address(10, 77, 0, 120),
                                     600);
        core.addressManager.SaveLeases();
    }
    {
        MainWindow window(nullptr);
        QCOMPARE(window.findChild<QComboBox*>("comboBoxListeningAddress")->currentText(), selected);
        const std::vector<Lease> leases = window.dhcpServer->GetAddressManager()->GetLeases();
        QCOMPARE(leases.size(), size_t(1));
        QVERIFY(leases[0].GetIPAddress() == IPv4Address(10, 77, 0, 120));
    }
    QVERIFY(folders.Read("settings.cfg").contains("PreferredListeningAddress " + selected.toLatin1() + "\r\n"));
}

void MainWindowTest::damagedLeasesFile_data()
{
    QTest::addColumn<bool>("preferred");
    QTest::newRow("preferred at start-up") << true;
    QTest::newRow("chosen in the box") << false;
}

// A leases file that cannot be read ends the start-up when it belongs to the preferred address;
// chosen later in the box, it is reported and the program goes on.
void MainWindowTest::damagedLeasesFile()
{
    QFETCH(bool, preferred);
    TestFolders folders;
    folders.Write("settings.cfg", serverSettings + (preferred ? "PreferredListeningAddress 10.77.0.2\r\n" : ""));
    QFile leases(folders.Temp() + "/zorvik_leases_10.77.0.2.dat");
    QVERIFY(leases.open(QIODevice::WriteOnly));
    leases.write("\x05\x00\x00\x00\x00\x00\x00\x00xy", 10);
    leases.close();
    MessageBoxCatcher messages;
    if (preferred)
    {
        QVERIFY_THROWS_EXCEPTION(AppException, MainWindow(nullptr));
        QCOMPARE(messages.Last().text, QString("Nie można uruchomić programu!"));
    }
    else
    {
        MainWindow window(nullptr);
        window.findChild<QComboBox*>("comboBoxListeningAddress")->setCurrentIndex(1);
        QCOMPARE(messages.Count(), 1);
        // The code's own English text, not the start-up failure.
        QVERIFY(!messages.Last().text.isEmpty());
        QVERIFY(messages.Last().text != "Nie można uruchomić programu!");
        CheckState(window, false);
    }
    QCOMPARE(messages.Last().icon, QMessageBox::Critical);
}

QTEST_MAIN(MainWindowTest)
#include "main_window_server_test.moc"
