// Pictures of every window with some content, for scripts/screenshots.sh; without
// ZORVIK_SCREENSHOT_DIR it does nothing.
#include "AboutDialog.h"
#include "AddRawOptionDialog.h"
#include "AddReservationDialog.h"
#include "CoreObjects.h"
#include "HardwareAddress.h"
#include "IPv4Address.h"
#include "LeasesDialog.h"
#include "LogBrowserDialog.h"
#include "LogItem.h"
#include "LogSettingsDialog.h"
#include "MainWindow.h"
#include "RawOption.h"
#include "RawOptionsDialog.h"
#include "RawOptionsDialogHelp.h"
#include "ReservationsDialog.h"
#include "TestFolders.h"
#include "WidgetTestTools.h"

#include <QDir>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

// One data row stands for one window: windows_data lists functions that fill the core objects and
// build the window, and windows runs one of them per row and saves the picture under the row's
// name.
class ScreenshotsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windows_data();
    void windows();

private:
    // Set once in initTestCase, before any picture is saved.
    QDir target;
};

void ScreenshotsTest::initTestCase()
{
    // A skip in initTestCase skips the test functions too, so an ordinary test run saves no
    // pictures.
    if (qEnvironmentVariableIsEmpty("ZORVIK_SCREENSHOT_DIR"))
        QSKIP("ZORVIK_SCREENSHOT_DIR is not set; scripts/screenshots.sh sets it");
    target.setPath(qEnvironmentVariable("ZORVIK_SCREENSHOT_DIR"));
    // Creates the folder itself together with missing parents; an existing folder is fine.
    QVERIFY(target.mkpath("."));
}

void ScreenshotsTest::windows_data()
{
    using Factory = std::function<QWidget*(CoreObjects&)>;
    // The column holds functions, not windows, because the core objects they need are made later,
    // anew for each row.
    QTest::addColumn<Factory>("make");
    QTest::newRow("MainWindow") << Factory([](CoreObjects&) { return new MainWindow(nullptr); });
    QTest::newRow("LeasesDialog") << Factory([](CoreObjects& core) {
        core.addressManager.AddLease(HardwareAddress(std::string("00:1a:2b:3c:4d:5e")), IPv4Address(192, 168, 1, 240),
                                     3600);
        core.addressManager.AddLease(HardwareAddress(std::string("00:1a:2b:3c:4d:5f")), IPv4Address(192, 168, 1, 241),
                                     600);
        return new LeasesDialog(&core.addressManager, nullptr);
    });
    QTest::newRow("LogBrowserDialog") << Factory([](CoreObjects& core) {
        HardwareAddress client(std::string("00:1a:2b:3c:4d:5e"));
        IPv4Address listening(192, 168, 1, 1);
        IPv4Address offered(192, 168, 1, 240);
        // Logging is switched on before the items are added, since the log manager works from
        // these settings.
        core.settings.SetLoggingEnabled(true);
        // A null pointer stands for a client or address that the event does not have.
        core.logManager.AddLogItem(ServerStart, nullptr, &listening, false);
        core.logManager.AddLogItem(DHCPDiscoverReceived, &client, nullptr, false);
        core.logManager.AddLogItem(DHCPOfferSent, &client, &offered, false);
        return new LogBrowserDialog(&core.logManager, nullptr);
    });
    QTest::newRow("AboutDialog") << Factory([](CoreObjects& core) {
        core.settings.SetLicenseAgreementAccepted(true);
        return new AboutDialog(&core.settings, nullptr);
    });
    QTest::newRow("ReservationsDialog") << Factory([](CoreObjects& core) {
        core.addressManager.AddAddressReservation(
            AddressReservation(HardwareAddress(std::string("00:1a:2b:3c:4d:5e")), IPv4Address(192, 168, 1, 20)));
        return new ReservationsDialog(&core.addressManager, nullptr);
    });
    QTest::newRow("AddReservationDialog")
        << Factory([](CoreObjects& core) { return new AddReservationDialog(&core.addressManager, nullptr); });
    QTest::newRow("RawOptionsDialog") << Factory([](CoreObjects& core) {
        // The option is added before the window is built, so it is there when the table is filled.
        core.settings.GetAdditionalOptions().push_back(RawOption(std::string("42"), std::string("192 168 1 1")));
        return new RawOptionsDialog(&core.settings, nullptr);
    });
    QTest::newRow("AddRawOptionDialog")
        << Factory([](CoreObjects& core) { return new AddRawOptionDialog(&core.settings, nullptr); });
    QTest::newRow("RawOptionsDialogHelp") << Factory([](CoreObjects&) { return new RawOptionsDialogHelp(nullptr); });
    QTest::newRow("LogSettingsDialog")
        << Factory([](CoreObjects& core) { return new LogSettingsDialog(&core.settings, nullptr); });
}

void ScreenshotsTest::windows()
{
    using Factory = std::function<QWidget*(CoreObjects&)>;
    QFETCH(Factory, make);
    // The order of these locals matters. The settings file must be written before the core objects
    // and the window are made, and destruction runs backwards: the window goes before the objects
    // it points to, and the folders go last.
    TestFolders folders;
    folders.Write("settings.cfg", TestFolders::usableSettings);
    CoreObjects core;
    MessageBoxCatcher messages;
    // The windows are made without a parent, so this pointer is their sole owner.
    std::unique_ptr<QWidget> window(make(core));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Exposed means that the window system shows the window; the short wait gives it time to
    // finish drawing.
    QTest::qWait(200);
    // Takes the pixels from the screen, so the window must really be shown there.
    const QPixmap picture = window->screen()->grabWindow(window->winId());
    QVERIFY(!picture.isNull());
    // The row name becomes the file name, as in MainWindow.png, so two rows with one name would
    // overwrite each other.
    QVERIFY(picture.save(target.filePath(QString(QTest::currentDataTag()) + ".png")));
}

QTEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
