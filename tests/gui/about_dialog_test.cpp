// The About box (version, licence language, marking the licence shown) and the resources.
#include "AboutDialog.h"
#include "CoreObjects.h"
#include "TestFolders.h"
#include "WindowTexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QResource>
#include <QTest>
#include <QTextBrowser>
#include <QXmlStreamReader>

#include <memory>

namespace
{
// The English catalogue beside the program, as a user places it, for its lifetime.
class CatalogueBesideProgram
{
public:
    CatalogueBesideProgram() : path(QCoreApplication::applicationDirPath() + "/zorvik_en.qm")
    {
        // QFile::copy does not overwrite, so a catalogue left by an earlier run has to go first.
        QFile::remove(path);
        copied = QFile::copy(ZORVIK_QM_PATH, path);
    }
    // Without this, later tests would find the catalogue and get the English licence.
    ~CatalogueBesideProgram() { QFile::remove(path); }

    // Kept for the test to check, as a constructor cannot end the test function itself.
    bool copied;

private:
    QString path;
};

QString Licence(const AboutDialog& dialog)
{
    // The widget is found by its object name in the form; a changed name gives a null pointer
    // here.
    return dialog.findChild<QTextBrowser*>("textBrowser")->toPlainText();
}
}

// Qt Test runs each private slot as a test. A slot whose name ends in _data only supplies the rows
// for the slot of the same name without that ending.
class AboutDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void versionAndWindow();
    void licenceFollowsTheCatalogue();
    void firstOpeningMarksTheLicenceShown_data();
    void firstOpeningMarksTheLicenceShown();
    void textsInEnglish();
    void resources_data();
    void resources();
    void licenceTexts_data();
    void licenceTexts();
};

void AboutDialogTest::versionAndWindow()
{
    TestFolders folders;
    CoreObjects core;
    // With the licence already accepted, opening the dialog does not write the settings file, so
    // this test looks at the window alone.
    core.settings.SetLicenseAgreementAccepted(true);
    AboutDialog dialog(&core.settings, nullptr);
    QCOMPARE(dialog.findChild<QLabel*>("labelVersionText")->text() + dialog.findChild<QLabel*>("labelVersion")->text(),
             QString("Wersja 1.0"));
    const Qt::WindowFlags flags = dialog.windowFlags();
    // testFlags asks for all the given bits, whereas the next check fails if even one of the
    // unwanted buttons is present.
    QVERIFY(flags.testFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & (Qt::WindowContextHelpButtonHint | Qt::WindowMinMaxButtonsHint)));
    QVERIFY(!dialog.findChild<QLabel*>("labelLogo")->pixmap().isNull());
    QVERIFY(dialog.findChild<QTextBrowser*>("textBrowser")->minimumHeight() >= 200);
    QVERIFY(dialog.findChild<QLabel*>("label_2")->text().contains("Qt Framework 6"));
}

void AboutDialogTest::licenceFollowsTheCatalogue()
{
    TestFolders folders;
    CoreObjects core;
    core.settings.SetLicenseAgreementAccepted(true);
    {
        // Built before the catalogue is put in place, so it shows the Polish text.
        AboutDialog polish(&core.settings, nullptr);
        QVERIFY(Licence(polish).contains("Postanowienia wstępne"));
    }
    // Must be there before the next dialog is built; the dialog above keeps the text it was given.
    CatalogueBesideProgram catalogue;
    QVERIFY(catalogue.copied);
    AboutDialog english(&core.settings, nullptr);
    QVERIFY(Licence(english).contains("Preamble"));
    // The form's own texts follow the installed translator only, which is none here.
    QCOMPARE(english.windowTitle(), QString("O programie"));
}

void AboutDialogTest::firstOpeningMarksTheLicenceShown_data()
{
    QTest::addColumn<bool>("accepted");
    // The enum travels as an int, which the test data can hold without registering a type, and is
    // cast back when the dialog is made.
    QTest::addColumn<int>("saving");
    QTest::addColumn<bool>("fileWritten");
    QTest::newRow("first opening") << false << int(AboutDialog::SaveAcceptance) << true;
    // Acceptance is noted in memory, but the file on disk is left as it is.
    QTest::newRow("first opening, damaged file kept") << false << int(AboutDialog::KeepSettingsFile) << false;
    // Already accepted, so there is nothing new to save, even though saving is allowed.
    QTest::newRow("from the menu") << true << int(AboutDialog::SaveAcceptance) << false;
}

void AboutDialogTest::firstOpeningMarksTheLicenceShown()
{
    QFETCH(bool, accepted);
    QFETCH(int, saving);
    QFETCH(bool, fileWritten);
    TestFolders folders;
    CoreObjects core;
    core.settings.SetLicenseAgreementAccepted(accepted);
    AboutDialog dialog(&core.settings, nullptr, AboutDialog::AcceptanceSaving(saving));
    // Holds for all three rows, whether or not the file was written; only the next check depends
    // on the row.
    QVERIFY(core.settings.GetLicenseAgreementAccepted());
    QCOMPARE(folders.Read("settings.cfg").contains("LicenseAgreementAccepted True\r\n"), fileWritten);
}

void AboutDialogTest::textsInEnglish()
{
    TestFolders folders;
    CoreObjects core;
    core.settings.SetLicenseAgreementAccepted(true);
    // The dialog is passed as a factory, so the helper decides when it is built.
    CompareWithEnglish([&] { return std::make_unique<AboutDialog>(&core.settings, nullptr); },
                       {"Quenrix DHCP Server", "1.0"});
}

void AboutDialogTest::resources_data()
{
    // One number is enough for the size because the pictures are square.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("tray, running") << ":/trayIconActive.png" << 16 << false;
    QTest::newRow("tray, stopped") << ":/trayIconInactive.png" << 16 << false;
    QTest::newRow("window, running") << ":/windowIconActive.png" << 32 << true;
    QTest::newRow("window, stopped") << ":/windowIconInactive.png" << 32 << true;
    QTest::newRow("logo") << ":/logo.png" << 40 << true;
}

void AboutDialogTest::resources()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(bool, alpha);
    QCOMPARE(QResource(path).compressionAlgorithm(), QResource::NoCompression);
    const QImage image(path);
    // A picture that is missing or cannot be decoded gives a null image of size 0 by 0, so this
    // check catches that as well.
    QCOMPARE(image.size(), QSize(size, size));
    QCOMPARE(image.hasAlphaChannel(), alpha);
}

void AboutDialogTest::licenceTexts_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("Polish") << ":/licencja.htm";
    QTest::newRow("English") << ":/license.htm";
}

void AboutDialogTest::licenceTexts()
{
    QFETCH(QString, path);
    QResource resource(path);
    // Checked apart from the content, since uncompressedData gives the plain bytes in either case.
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
    const QByteArray text = resource.uncompressedData();
    // The text must open with the three bytes of the UTF-8 byte order mark.
    QVERIFY(text.startsWith("\xEF\xBB\xBF"));
    // Equal counts mean that no LF stands without a CR before it.
    QCOMPARE(text.count('\n'), text.count("\r\n"));
    // Both languages are held to the same numbers, so a heading, paragraph or list item missing
    // from one translation shows up.
    QCOMPARE(text.count("<h3>"), 5);
    QCOMPARE(text.count("<p>"), 7);
    QCOMPARE(text.count("<li>"), 11);
    QVERIFY(text.contains("<b>Quenrix DHCP Server</b>"));
    QVERIFY(text.contains("<b>Quenrix</b>"));

    // A fragment of several elements: well-formed as the content of one enclosing element.
    QXmlStreamReader reader("<fragment>" + text.mid(3) + "</fragment>");
    // The byte order mark was cut off with mid(3), as it would otherwise stand inside the element.
    // An error also ends the loop, so it has to be asked for afterwards. The added tags bring no
    // line break, so the reported line matches the licence file.
    while (!reader.atEnd())
        reader.readNext();
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString() + QString(" at line %1").arg(reader.lineNumber())));
}

QTEST_MAIN(AboutDialogTest)
#include "about_dialog_test.moc"
