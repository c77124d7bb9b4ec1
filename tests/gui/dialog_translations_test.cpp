/*
 * Builds six dialogs of the program with the English translation in place and checks the texts
 * they show. A table of factories lets one data-driven test pass the windows in turn to
 * CompareWithEnglish. The other two tests load EnglishTranslation themselves and click their way
 * to texts that a freshly built window does not show: message boxes about refused input and the
 * filters of a file dialog. They all work on the folders and core that init makes anew.
 */
#include "AddRawOptionDialog.h"
#include "AddReservationDialog.h"
#include "CoreObjects.h"
#include "LogSettingsDialog.h"
#include "RawOptionsDialog.h"
#include "RawOptionsDialogHelp.h"
#include "ReservationsDialog.h"
#include "TestFolders.h"
#include "WidgetTestTools.h"
#include "WindowTexts.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

class DialogTranslationsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyTextIsTranslated_data();
    void everyTextIsTranslated();
    void messagesAreTranslated();
    void fileDialogFiltersAreTranslated();

private:
    std::unique_ptr<TestFolders> folders;
    std::unique_ptr<CoreObjects> core;
};

// Qt Test runs this before each test function and each data row, so rows share no core. The
// folders come first and cleanup drops them last, so they are there for the core's whole life.
void DialogTranslationsTest::init()
{
    folders = std::make_unique<TestFolders>();
    core = std::make_unique<CoreObjects>();
}

void DialogTranslationsTest::cleanup()
{
    core.reset();
    folders.reset();
}

// Qt Test calls this before init, when core is still null, so the factories take the core as a
// parameter instead of capturing it.
void DialogTranslationsTest::everyTextIsTranslated_data()
{
    using Factory = std::function<std::unique_ptr<QWidget>(CoreObjects&)>;
    QTest::addColumn<Factory>("make");

    // The explicit Factory matters: a bare lambda would stream its own type, which does not match
    // the column.
    QTest::newRow("ReservationsDialog") << Factory([](CoreObjects& c) {
        return std::make_unique<ReservationsDialog>(&c.addressManager, nullptr);
    });
    QTest::newRow("AddReservationDialog") << Factory([](CoreObjects& c) {
        return std::make_unique<AddReservationDialog>(&c.addressManager, nullptr);
    });
    QTest::newRow("RawOptionsDialog") << Factory([](CoreObjects& c) {
        return std::make_unique<RawOptionsDialog>(&c.settings, nullptr);
    });
    QTest::newRow("AddRawOptionDialog") << Factory([](CoreObjects& c) {
        return std::make_unique<AddRawOptionDialog>(&c.settings, nullptr);
    });
    QTest::newRow("RawOptionsDialogHelp") << Factory([](CoreObjects&) {
        return std::make_unique<RawOptionsDialogHelp>(nullptr);
    });
    QTest::newRow("LogSettingsDialog") << Factory([](CoreObjects& c) {
        return std::make_unique<LogSettingsDialog>(&c.settings, nullptr);
    });
}

void DialogTranslationsTest::everyTextIsTranslated()
{
    using Factory = std::function<std::unique_ptr<QWidget>(CoreObjects&)>;
    QFETCH(Factory, make);
    CompareWithEnglish([&] { return make(*core); }, {"OK", "...", "?"});
}

void DialogTranslationsTest::messagesAreTranslated()
{
    EnglishTranslation english;
    QVERIFY(english.IsLoaded());
    MessageBoxCatcher catcher;
    ReservationsDialog reservations(&core->addressManager, nullptr);
    // Set up before the click, because the add window is handled while the click on pushButtonAdd
    // is still running. 00-11 is two bytes, too short for a MAC address, and close() ends the
    // window whatever OK did with it.
    WhenModalShown([](QWidget* modal) {
        QTest::keyClicks(modal->findChild<QLineEdit*>("lineEditHardwareAddress"), "00-11");
        QTest::mouseClick(modal->findChild<QPushButton*>("pushButtonOK"), Qt::LeftButton);
        modal->close();
    });
    QTest::mouseClick(reservations.findChild<QPushButton*>("pushButtonAdd"), Qt::LeftButton);
    QCOMPARE(catcher.Last().text, QString("The MAC address given is not valid!"));
    QCOMPARE(catcher.Last().title, QString("Address reservations"));

    RawOptionsDialog options(&core->settings, nullptr);
    WhenModalShown([](QWidget* modal) {
        // A code without data: the data field is left untouched, so the option has no bytes.
        QTest::keyClicks(modal->findChild<QLineEdit*>("lineEditOptionCode"), "4");
        QTest::mouseClick(modal->findChild<QPushButton*>("pushButtonOK"), Qt::LeftButton);
        modal->close();
    });
    QTest::mouseClick(options.findChild<QPushButton*>("pushButtonAdd"), Qt::LeftButton);
    QCOMPARE(catcher.Last().text, QString("The data must hold at least one byte!"));
    QCOMPARE(catcher.Last().title, QString("Additional DHCP options"));
}

void DialogTranslationsTest::fileDialogFiltersAreTranslated()
{
    EnglishTranslation english;
    QVERIFY(english.IsLoaded());
    LogSettingsDialog dialog(&core->settings, nullptr);
    QString caption;
    QStringList filters;
    // The texts are copied out while the file dialog is open, then reject() ends it. A failed
    // QVERIFY in here leaves just the lambda, and the empty filters then fail the comparison
    // below.
    WhenModalShown([&](QWidget* modal) {
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(fileDialog);
        caption = fileDialog->windowTitle();
        filters = fileDialog->nameFilters();
        fileDialog->reject();
    });
    QTest::mouseClick(dialog.findChild<QPushButton*>("pushButtonBrowse"), Qt::LeftButton);
    QCOMPARE(caption, QString("Wybierz plik logu"));
    QCOMPARE(filters, (QStringList{"Text files (*.txt)", "All files (*)"}));
}

QTEST_MAIN(DialogTranslationsTest)
#include "dialog_translations_test.moc"
