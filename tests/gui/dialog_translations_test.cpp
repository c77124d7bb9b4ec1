#include "AddRawOptionDialog.h"
#include "AddReservationDialog.h"
#include "AddressManager.h"
#include "LogSettingsDialog.h"
#include "RawOptionsDialog.h"
#include "RawOptionsDialogHelp.h"
#include "ReservationsDialog.h"
#include "Settings.h"
#include "TransactionManager.h"
#include "WidgetTestTools.h"
#include "WindowTexts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <functional>
#include <memory>

class DialogTranslationsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void everyTextIsTranslated_data();
    void everyTextIsTranslated();
    void messagesAreTranslated();
    void fileDialogFiltersAreTranslated();

private:
    void InstallTranslator();

    QTemporaryDir folder;
    QTranslator translator;
    Settings settings;
    TransactionManager transactionManager;
    std::unique_ptr<AddressManager> addressManager;
};

void DialogTranslationsTest::initTestCase()
{
    QVERIFY(folder.isValid());
    QVERIFY(QDir::setCurrent(folder.path()));
    qputenv("TEMP", folder.path().toUtf8());
    QVERIFY2(translator.load(ZORVIK_QM_PATH), ZORVIK_QM_PATH);
    addressManager = std::make_unique<AddressManager>(&settings, &transactionManager);
    settings.SetAddressManager(addressManager.get());
}

void DialogTranslationsTest::cleanup()
{
    QCoreApplication::removeTranslator(&translator);
}

void DialogTranslationsTest::InstallTranslator()
{
    QVERIFY(QCoreApplication::installTranslator(&translator));
}

void DialogTranslationsTest::everyTextIsTranslated_data()
{
    using Factory = std::function<QWidget*(Settings*, AddressManager*)>;
    QTest::addColumn<Factory>("make");

    QTest::newRow("ReservationsDialog") << Factory([](Settings*, AddressManager* a) {
        return new ReservationsDialog(a, nullptr);
    });
    QTest::newRow("AddReservationDialog") << Factory([](Settings*, AddressManager* a) {
        return new AddReservationDialog(a, nullptr);
    });
    QTest::newRow("RawOptionsDialog") << Factory([](Settings* s, AddressManager*) {
        return new RawOptionsDialog(s, nullptr);
    });
    QTest::newRow("AddRawOptionDialog") << Factory([](Settings* s, AddressManager*) {
        return new AddRawOptionDialog(s, nullptr);
    });
    QTest::newRow("RawOptionsDialogHelp") << Factory([](Settings*, AddressManager*) {
        return new RawOptionsDialogHelp(nullptr);
    });
    QTest::newRow("LogSettingsDialog") << Factory([](Settings* s, AddressManager*) {
        return new LogSettingsDialog(s, nullptr);
    });
}

void DialogTranslationsTest::everyTextIsTranslated()
{
    using Factory = std::function<QWidget*(Settings*, AddressManager*)>;
    QFETCH(Factory, make);

    std::unique_ptr<QWidget> polish(make(&settings, addressManager.get()));
    const QStringList polishTexts = WindowTexts(polish.get());
    InstallTranslator();
    std::unique_ptr<QWidget> english(make(&settings, addressManager.get()));
    const QStringList englishTexts = WindowTexts(english.get());

    CompareTranslated(polishTexts, englishTexts, {"OK", "...", "?"});
}

void DialogTranslationsTest::messagesAreTranslated()
{
    InstallTranslator();
    MessageBoxCatcher catcher;
    ReservationsDialog reservations(addressManager.get(), nullptr);
    WhenModalShown([](QWidget* modal) {
        QTest::keyClicks(modal->findChild<QLineEdit*>("lineEditHardwareAddress"), "00-11");
        QTest::mouseClick(modal->findChild<QPushButton*>("pushButtonOK"), Qt::LeftButton);
        modal->close();
    });
    QTest::mouseClick(reservations.findChild<QPushButton*>("pushButtonAdd"), Qt::LeftButton);
    QCOMPARE(catcher.Last().text, QString("The MAC address given is not valid!"));
    QCOMPARE(catcher.Last().title, QString("Address reservations"));

    RawOptionsDialog options(&settings, nullptr);
    WhenModalShown([](QWidget* modal) {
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
    InstallTranslator();
    LogSettingsDialog dialog(&settings, nullptr);
    QString caption;
    QStringList filters;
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
