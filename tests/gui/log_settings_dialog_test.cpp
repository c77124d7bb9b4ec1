/*
 * Checks the log settings window against a Settings object: what it shows when opened, what it
 * writes back for each way of closing it, and how it normalises the log path, typed or browsed.
 * OpenDialog builds the window on the settings that init prepared; the tests then work its
 * widgets, found by object name, and read the settings or the path field. Browse and Choose work
 * as a pair, the first opening the file dialog and the second answering it from inside the
 * handler. Edits reach the settings on OK or Enter, not before.
 */
#include "LogItem.h"
#include "LogSettingsDialog.h"
#include "Settings.h"
#include "WidgetTestTools.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{
// The index is the event type number that Settings takes, and the name is the end of the check
// box's object name, so the order has to follow those numbers.
const char* const EventTypeNames[9] = {"ServerStart",         "ServerStop",         "DHCPDiscoverReceived",
                                       "DHCPRequestReceived", "DHCPOfferSent",      "DHCPAckSent",
                                       "DHCPNakSent",         "DHCPInformReceived", "DHCPReleaseReceived"};
}

class LogSettingsDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void loadShowsTheSettings();
    void closing_data();
    void closing();
    void pathIsNormalised_data();
    void pathIsNormalised();
    void browseKeepsLettersAndAsksNothing();
    void browsedNameWithALineBreakIsNormalised();
    void cancelledBrowseKeepsThePath();

private:
    std::unique_ptr<LogSettingsDialog> OpenDialog();
    QCheckBox* Box(QWidget* dialog, const QString& name) { return dialog->findChild<QCheckBox*>(name); }
    QLineEdit* PathField(QWidget* dialog) { return dialog->findChild<QLineEdit*>("lineEditLogFilePath"); }
    QPushButton* Button(QWidget* dialog, const char* name) { return dialog->findChild<QPushButton*>(name); }
    // Runs a file dialog from the browse button; action gets the open file dialog.
    void Browse(QWidget* dialog, std::function<void(QFileDialog*)> action);
    // Chooses the file in the open file dialog as a user types its name.
    static void Choose(QFileDialog* fileDialog, const QString& fileName);

    // The dialogs get a raw pointer to this, so it must outlive them: the tests keep their dialogs
    // as locals, gone before init replaces the settings.
    std::unique_ptr<Settings> settings;
};

// Runs before each test function and each data row, so what one row stored does not reach the
// next.
void LogSettingsDialogTest::init()
{
    settings = std::make_unique<Settings>();
    settings->SetLoggingEnabled(true);
    settings->SetLogIgnoredDHCPMessages(false);
    settings->SetLogFilePath("/var/log/zorvik.txt");
    // Types 0, 2, 4, 6 and 8 are on and the odd ones off, so a window that showed all boxes alike
    // would fail.
    for (int type = 0; type < 9; ++type)
        settings->SetLogEventEnabled(type, type % 2 == 0);
}

// The key presses in closing need an active window, hence the wait. If it fails, this warns and
// still returns the window, leaving the verdict to the test's own checks.
std::unique_ptr<LogSettingsDialog> LogSettingsDialogTest::OpenDialog()
{
    auto dialog = std::make_unique<LogSettingsDialog>(settings.get(), nullptr);
    dialog->show();
    if (!QTest::qWaitForWindowActive(dialog.get()))
        qWarning("the log settings window did not become active");
    return dialog;
}

// Sets up the handler first, as the click returns after the file dialog has ended; action
// therefore has to accept or reject it. Without ran, a click that opened nothing would skip the
// checks inside action unnoticed. A failed QVERIFY leaves just the lambda or this method, not the
// calling test.
void LogSettingsDialogTest::Browse(QWidget* dialog, std::function<void(QFileDialog*)> action)
{
    bool ran = false;
    WhenModalShown([&](QWidget* modal) {
        ran = true;
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(fileDialog);
        action(fileDialog);
    });
    QTest::mouseClick(Button(dialog, "pushButtonBrowse"), Qt::LeftButton);
    QVERIFY(ran);
}

void LogSettingsDialogTest::Choose(QFileDialog* fileDialog, const QString& fileName)
{
    // Typed into the name field: selectFile leaves that field alone once it has the focus.
    const QFileInfo file(fileName);
    // For /tmp/x/log.txt the directory becomes /tmp/x and the name field gets log.txt.
    fileDialog->setDirectory(file.path());
    // fileNameEdit is the field's object name in Qt's own file dialog, so this relies on a native
    // one not being used.
    fileDialog->findChild<QLineEdit*>("fileNameEdit")->setText(file.fileName());
    // QFileDialog makes accept() protected, while QDialog's is public; as it is virtual, the call
    // still runs the file dialog's version.
    static_cast<QDialog*>(fileDialog)->accept();
}

void LogSettingsDialogTest::loadShowsTheSettings()
{
    auto dialog = OpenDialog();
    QCOMPARE(dialog->windowTitle(), QString("Ustawienia logu"));
    QVERIFY(Box(dialog.get(), "checkBoxEnableLogging")->isChecked());
    QVERIFY(!Box(dialog.get(), "checkBoxLogIgnoredMessages")->isChecked());
    QCOMPARE(PathField(dialog.get())->text(), QString("/var/log/zorvik.txt"));
    for (int type = 0; type < 9; ++type)
    {
        QCheckBox* box = Box(dialog.get(), QString("checkBoxEventType_") + EventTypeNames[type]);
        QVERIFY2(box, EventTypeNames[type]);
        QCOMPARE(box->isChecked(), type % 2 == 0);
    }
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    QCOMPARE(dialog->size(), dialog->minimumSize());
    QCOMPARE(dialog->size(), dialog->maximumSize());
}

void LogSettingsDialogTest::closing_data()
{
    // closing compares this with OK, Enter and Anuluj; any other value presses Escape.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("stored");

    QTest::newRow("OK") << "OK" << true;
    QTest::newRow("Enter in the path field") << "Enter" << true;
    QTest::newRow("Anuluj") << "Anuluj" << false;
    QTest::newRow("Escape") << "Escape" << false;
}

void LogSettingsDialogTest::closing()
{
    QFETCH(QString, how);
    QFETCH(bool, stored);

    auto dialog = OpenDialog();
    // Every box flipped, a new path typed.
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
        box->setChecked(!box->isChecked());
    // A doubled slash and a backslash, so a stored path also shows that it was normalised:
    // /tmp/zorvik/log.txt.
    PathField(dialog.get())->setText("/tmp//zorvik\\log.txt");

    if (how == "OK")
        QTest::mouseClick(Button(dialog.get(), "pushButtonOK"), Qt::LeftButton);
    else if (how == "Enter")
        QTest::keyClick(PathField(dialog.get()), Qt::Key_Return);
    else if (how == "Anuluj")
        QTest::mouseClick(Button(dialog.get(), "pushButtonCancel"), Qt::LeftButton);
    else
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());

    // init had logging on and ignored messages off, so the flip gives false and true when stored,
    // and true and false stay when cancelled.
    QCOMPARE(settings->GetLoggingEnabled(), !stored);
    QCOMPARE(settings->GetLogIgnoredDHCPMessages(), stored);
    QCOMPARE(settings->GetLogFilePath(), std::string(stored ? "/tmp/zorvik/log.txt" : "/var/log/zorvik.txt"));
    // Type 0 started on: stored, true != true expects it off; cancelled, true != false expects it
    // still on.
    for (int type = 0; type < 9; ++type)
        QCOMPARE(settings->GetLogEventEnabled(type), (type % 2 == 0) != stored);
}

void LogSettingsDialogTest::pathIsNormalised_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("already normal") << "/var/log/zorvik.txt" << "/var/log/zorvik.txt";
    QTest::newRow("runs of separators") << "D:/logs//server.txt" << "D:/logs/server.txt";
    QTest::newRow("backslashes") << "logs\\\\old\\server.txt" << "logs/old/server.txt";
    QTest::newRow("forbidden characters") << "a\"b*c<d>e?f|g.txt" << "abcdefg.txt";
    // The first colon stays, as after a drive letter; the second is dropped without a replacement.
    QTest::newRow("only the first colon") << "C:/a:b.txt" << "C:/ab.txt";
    QTest::newRow("empty") << "" << "";
    // The line end is dropped and the text behind it joins the file name, so the path stays on one
    // line.
    QTest::newRow("pasted with its line end") << "/var/log/a.txt\r\nLoggingEnabled False"
                                              << "/var/log/a.txtLoggingEnabled False";
    // The literal is split after \x01 because a hex escape takes all the hex digits that follow,
    // and c is one.
    QTest::newRow("control characters") << "a\tb\x01" "c\x1F.txt" << "abc.txt";
    QTest::newRow("Polish letters") << QString::fromUtf8("/home/zażółć//log.txt")
                                    << QString::fromUtf8("/home/zażółć/log.txt");
}

void LogSettingsDialogTest::pathIsNormalised()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    auto dialog = OpenDialog();
    PathField(dialog.get())->setText(typed);
    QTest::mouseClick(Button(dialog.get(), "pushButtonOK"), Qt::LeftButton);
    // fromStdString reads the stored path as UTF-8, which the row with Polish letters depends on.
    QCOMPARE(QString::fromStdString(settings->GetLogFilePath()), stored);

    // Reopened, the window shows the stored form.
    auto reopened = OpenDialog();
    QCOMPARE(PathField(reopened.get())->text(), stored);
}

void LogSettingsDialogTest::browseKeepsLettersAndAsksNothing()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString dir = folder.path() + QString::fromUtf8("/Użytkownik Łódź");
    QVERIFY(QDir().mkpath(dir));
    // The file has to exist, or no question about overwriting could come up and a message count of
    // zero would prove nothing.
    QFile existing(dir + "/log.txt");
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    MessageBoxCatcher catcher;
    auto dialog = OpenDialog();
    Browse(dialog.get(), [&](QFileDialog* fileDialog) {
        QCOMPARE(fileDialog->windowTitle(), QString("Wybierz plik logu"));
        QCOMPARE(fileDialog->nameFilters(), (QStringList{"Pliki tekstowe (*.txt)", "Wszystkie pliki (*)"}));
        QVERIFY(fileDialog->testOption(QFileDialog::DontConfirmOverwrite));
        Choose(fileDialog, existing.fileName());
    });
    QCOMPARE(catcher.Count(), 0);
    QCOMPARE(PathField(dialog.get())->text(), existing.fileName());
    // Nothing is stored before OK.
    QCOMPARE(settings->GetLogFilePath(), std::string("/var/log/zorvik.txt"));
}

// A browsed path is normalised as it enters the field, before OK: the line break between a and
// LoggingEnabled is already gone there.
void LogSettingsDialogTest::browsedNameWithALineBreakIsNormalised()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile existing(folder.path() + "/a\nLoggingEnabled False.txt");
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    auto dialog = OpenDialog();
    Browse(dialog.get(), [&](QFileDialog* fileDialog) { Choose(fileDialog, existing.fileName()); });
    QCOMPARE(PathField(dialog.get())->text(), folder.path() + "/aLoggingEnabled False.txt");
}

void LogSettingsDialogTest::cancelledBrowseKeepsThePath()
{
    auto dialog = OpenDialog();
    // Neither empty nor the stored path, so a cancel that cleared or reloaded the field would
    // show.
    PathField(dialog.get())->setText("typed.txt");
    Browse(dialog.get(), [](QFileDialog* fileDialog) { fileDialog->reject(); });
    QCOMPARE(PathField(dialog.get())->text(), QString("typed.txt"));
}

QTEST_MAIN(LogSettingsDialogTest)
#include "log_settings_dialog_test.moc"
