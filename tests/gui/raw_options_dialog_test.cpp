/*
 * Tests the raw options window by sending it mouse and key events and comparing the table, the
 * message boxes and the option list in Settings. A fresh Settings with two options is built before
 * a test or data row runs; the test opens the window over it, acts, then reads the results back
 * from the table and through Stored. Windows opened by a button are modal, so their handler is
 * given to WhenModalShown before the click that opens them. The click returns once the modal
 * window is closed, and the checks after it see the final state.
 */
#include "AddRawOptionDialog.h"
#include "RawOption.h"
#include "RawOptionsDialog.h"
#include "RawOptionsDialogHelp.h"
#include "Settings.h"
#include "WidgetTestTools.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace
{
const QString OptionsTitle = QString::fromUtf8("Dodatkowe opcje DHCP");
const QString BadCode = QString::fromUtf8("Kod opcji jest nieprawidłowy!");
const QString BadData = QString::fromUtf8("Wprowadzono nieprawidłowe dane!");
const QString NoData = QString::fromUtf8("Dane muszą zawierać co najmniej jeden bajt!");
const QString TooLong = QString::fromUtf8("Dane mogą zawierać nie więcej, niż 254 bajty!");

// Joins the ones with single blanks, so Numbers(3) is "1 1 1". There is no blank at either end,
// which matters because the data rows below expect such a blank to be refused.
QString Numbers(int count)
{
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers << "1";
    return numbers.join(' ');
}
}

// A slot ending in _data fills the table for the test it is named after. The tests own their
// windows as locals, so a window is gone before init replaces the Settings it points to.
class RawOptionsDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void emptyListDisablesRemove();
    void cellEdit_data();
    void cellEdit();
    void addDialog_data();
    void addDialog();
    void addingTwiceAppendsTwoRows();
    void cancelAppendsNothingAndRefills();
    void removeTakesFirstSelectedRowOnly();
    void helpWindow();

private:
    std::unique_ptr<RawOptionsDialog> OpenDialog();
    // Finds the widget by type and object name; the name has to match the one in the window, or
    // findChild gives null.
    QTableWidget* Table(QWidget* dialog) { return dialog->findChild<QTableWidget*>("tableWidget"); }
    QPushButton* Button(QWidget* dialog, const char* name) { return dialog->findChild<QPushButton*>(name); }
    // Opens the add window from the options window, types both fields and presses Enter;
    // returns whether the add window was still open then, and closes it.
    bool AddThroughDialog(RawOptionsDialog* dialog, const QString& code, const QString& data);
    QStringList Stored(std::size_t index);

    std::unique_ptr<Settings> settings;
};

// Qt Test calls this before each test function and each data row, so an edit made in one row
// cannot leak into the next. The tests rely on the order: index 0 is code 4, index 1 is code 66.
void RawOptionsDialogTest::init()
{
    settings = std::make_unique<Settings>();
    settings->GetAdditionalOptions().push_back(RawOption("4", "192 168 1 100"));
    settings->GetAdditionalOptions().push_back(RawOption("66", "116 102 116 112"));
}

std::unique_ptr<RawOptionsDialog> RawOptionsDialogTest::OpenDialog()
{
    auto dialog = std::make_unique<RawOptionsDialog>(settings.get(), nullptr);
    dialog->show();
    // A window that stays inactive gives only a warning; the test goes on and its own checks
    // decide.
    if (!QTest::qWaitForWindowActive(dialog.get()))
        qWarning("the options window did not become active");
    return dialog;
}

// Reads the option from Settings, not from the table, as {code, data}. That is the same shape as a
// table row, so both can be compared with one expected list.
QStringList RawOptionsDialogTest::Stored(std::size_t index)
{
    const RawOption& option = settings->GetAdditionalOptions().at(index);
    return {QString::fromStdString(option.GetCodeString()), QString::fromStdString(option.GetDataString())};
}

bool RawOptionsDialogTest::AddThroughDialog(RawOptionsDialog* dialog, const QString& code, const QString& data)
{
    bool stayedOpen = false;
    // Registered before the click at the end, because the handler runs while that click is still
    // being processed. It captures by reference, which works since the locals outlive the click.
    WhenModalShown([&](QWidget* modal) {
        auto* add = qobject_cast<AddRawOptionDialog*>(modal);
        // Inside the lambda a failed check returns from the lambda only; the failure is recorded,
        // but the calling test carries on.
        QVERIFY(add);
        auto* codeField = add->findChild<QLineEdit*>("lineEditOptionCode");
        auto* dataField = add->findChild<QLineEdit*>("lineEditData");
        codeField->setText(code);
        dataField->setText(data);
        QTest::keyClick(codeField, Qt::Key_Return);
        // Read straight after Enter: an accepted option has closed the window by now, a refused
        // one leaves it visible.
        stayedOpen = add->isVisible();
        // A refusal must leave both fields as typed. The window is then closed here, since nothing
        // else would end it and let the click below return.
        if (stayedOpen)
        {
            QCOMPARE(codeField->text(), code);
            QCOMPARE(dataField->text(), data);
            add->close();
        }
    });
    QTest::mouseClick(Button(dialog, "pushButtonAdd"), Qt::LeftButton);
    return stayedOpen;
}

void RawOptionsDialogTest::emptyListDisablesRemove()
{
    // The list is emptied before the window is opened, so the table has no rows from the start.
    settings->GetAdditionalOptions().clear();
    auto dialog = OpenDialog();
    QCOMPARE(Table(dialog.get())->rowCount(), 0);
    QCOMPARE(Table(dialog.get())->horizontalHeaderItem(0)->text(), QString("Kod opcji"));
    QCOMPARE(Table(dialog.get())->horizontalHeaderItem(1)->text(), QString("Dane"));
    QVERIFY(!Button(dialog.get(), "pushButtonRemove")->isEnabled());
    QCOMPARE(dialog->windowTitle(), OptionsTitle);
}

void RawOptionsDialogTest::cellEdit_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("stored");

    // A refused edit must leave the first option exactly as init stored it.
    const QStringList unchanged{"4", "192 168 1 100"};
    // Column 0 is the code and column 1 the data. An empty message means that the edit is
    // accepted.
    QTest::newRow("code 300") << 0 << "300" << BadCode << unchanged;
    QTest::newRow("code abc") << 0 << "abc" << BadCode << unchanged;
    // 255 fits in a byte and is refused all the same; DHCP uses that code to mark the end of the
    // options.
    QTest::newRow("code 255") << 0 << "255" << BadCode << unchanged;
    QTest::newRow("empty code") << 0 << "" << BadCode << unchanged;
    QTest::newRow("empty data") << 1 << "" << NoData << unchanged;
    // One value over the limit of 254; the last row of this table checks the limit itself, which
    // is accepted.
    QTest::newRow("255 values") << 1 << Numbers(255) << TooLong << unchanged;
    // 256 is the first number that does not fit in a byte, so one bad value spoils the whole
    // entry.
    QTest::newRow("value 256") << 1 << "1 256" << BadData << unchanged;
    QTest::newRow("a letter") << 1 << "1 x" << BadData << unchanged;
    QTest::newRow("leading blank") << 1 << " 1 2" << BadData << unchanged;
    QTest::newRow("trailing blank") << 1 << "1 2 " << BadData << unchanged;
    // The code is stored as a number, so the leading zeros are lost: "007" reads back as "7". The
    // data beside it stays.
    QTest::newRow("code 007 stored as 7") << 0 << "007" << QString() << QStringList{"7", "192 168 1 100"};
    QTest::newRow("254 values") << 1 << Numbers(254) << QString() << QStringList{"4", Numbers(254)};
}

void RawOptionsDialogTest::cellEdit()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QStringList, stored);

    auto dialog = OpenDialog();
    CheckFirstRowEdit(dialog.get(), column, typed, message, OptionsTitle, stored);
    // A check that fails inside the helper returns from the helper only, so the test has to ask
    // for the failure and stop itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(Stored(0), stored);
    // The other option must be untouched, which shows that the edit went to the right index.
    QCOMPARE(Stored(1), (QStringList{"66", "116 102 116 112"}));
}

void RawOptionsDialogTest::addDialog_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("message");

    // With both fields wrong a single message is expected, the one about the code, so the code is
    // checked before the data.
    QTest::newRow("both wrong: code message") << "x" << "" << BadCode;
    QTest::newRow("empty data") << "4" << "" << NoData;
    QTest::newRow("bad value") << "4" << "1 256" << BadData;
    QTest::newRow("valid") << "4" << "192 168 1 100" << QString();
    // Code 53 is the DHCP message type. The window takes it like any other code and stores it.
    QTest::newRow("a code the server writes itself") << "53" << "5" << QString();
}

void RawOptionsDialogTest::addDialog()
{
    QFETCH(QString, code);
    QFETCH(QString, data);
    QFETCH(QString, message);

    // Created before the window, so it is in place for a box opened while the add window is up.
    MessageBoxCatcher catcher;
    auto dialog = OpenDialog();
    const bool stayedOpen = AddThroughDialog(dialog.get(), code, data);
    const QVector<QStringList> rows = TableTexts(Table(dialog.get()));
    if (message.isEmpty())
    {
        QVERIFY(!stayedOpen);
        QCOMPARE(catcher.Count(), 0);
        // Two options from init and the new one, which goes to the end at index 2.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2], (QStringList{code, data}));
        QCOMPARE(Stored(2), (QStringList{code, data}));
    }
    else
    {
        QVERIFY(stayedOpen);
        QCOMPARE(catcher.Count(), 1);
        QCOMPARE(catcher.Last().text, message);
        // The box carries the options window's title, not "Dodaj opcję".
        QCOMPARE(catcher.Last().title, OptionsTitle);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(settings->GetAdditionalOptions().size(), 2u);
    }
}

// Codes need not be unique. The option added twice also equals the one init put at index 0, so the
// list ends with three equal entries among four.
void RawOptionsDialogTest::addingTwiceAppendsTwoRows()
{
    auto dialog = OpenDialog();
    QVERIFY(!AddThroughDialog(dialog.get(), "4", "192 168 1 100"));
    QVERIFY(!AddThroughDialog(dialog.get(), "4", "192 168 1 100"));
    const QVector<QStringList> rows = TableTexts(Table(dialog.get()));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[2], rows[3]);
    QCOMPARE(Stored(3), (QStringList{"4", "192 168 1 100"}));
}

void RawOptionsDialogTest::cancelAppendsNothingAndRefills()
{
    auto dialog = OpenDialog();
    QTableWidget* table = Table(dialog.get());
    // An accepted edit shows 007 until the refill after the add window shows 7.
    EditCell(table, 0, 0, "007");
    QCOMPARE(table->item(0, 0)->text(), QString("007"));
    // Both values typed here would be accepted, so it is the Cancel button alone that keeps them
    // out of the list.
    WhenModalShown([](QWidget* modal) {
        QCOMPARE(modal->windowTitle(), QString::fromUtf8("Dodaj opcję"));
        QTest::keyClicks(modal->findChild<QLineEdit*>("lineEditOptionCode"), "5");
        QTest::keyClicks(modal->findChild<QLineEdit*>("lineEditData"), "1");
        QTest::mouseClick(modal->findChild<QPushButton*>("pushButtonCancel"), Qt::LeftButton);
    });
    QTest::mouseClick(Button(dialog.get(), "pushButtonAdd"), Qt::LeftButton);
    QCOMPARE(settings->GetAdditionalOptions().size(), 2u);
    // The change from 007 to 7 proves that the table was filled again from Settings even though
    // nothing was added.
    QCOMPARE(table->item(0, 0)->text(), QString("7"));
}

void RawOptionsDialogTest::removeTakesFirstSelectedRowOnly()
{
    // The list becomes 4, 66, 1, 2, 3, at indexes 0 to 4.
    for (const char* code : {"1", "2", "3"})
        settings->GetAdditionalOptions().push_back(RawOption(code, "0"));
    auto dialog = OpenDialog();
    QTableWidget* table = Table(dialog.get());
    QPushButton* remove = Button(dialog.get(), "pushButtonRemove");
    QVERIFY(!remove->isEnabled());

    // Rows 2 to 4 of five.
    ClickRow(table, 1);
    // Shift extends the selection from row index 1 to 3, that is codes 66, 1 and 2.
    ClickRow(table, 3, Qt::ShiftModifier);
    QCOMPARE(table->selectionModel()->selectedRows().size(), 3);
    QVERIFY(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);

    QStringList codes;
    for (const RawOption& option : settings->GetAdditionalOptions())
        codes << QString::fromStdString(option.GetCodeString());
    // Of the three selected options only the first, 66, is gone; 1 and 2 stay and move up by one.
    QCOMPARE(codes, (QStringList{"4", "1", "2", "3"}));
    QCOMPARE(table->rowCount(), 4);
    // Removing clears the selection and disables the button, so another click cannot take the next
    // row by accident.
    QVERIFY(table->selectedItems().isEmpty());
    QVERIFY(!remove->isEnabled());
}

void RawOptionsDialogTest::helpWindow()
{
    auto dialog = OpenDialog();
    QString title;
    QString text;
    Qt::WindowFlags flags;
    // The values are copied out because the handler closes the window; comparing them after the
    // click lets a failed check end the test itself.
    WhenModalShown([&](QWidget* modal) {
        title = modal->windowTitle();
        text = modal->findChild<QLabel*>("labelHelpText")->text();
        flags = modal->windowFlags();
        modal->close();
    });
    QTest::mouseClick(Button(dialog.get(), "pushButtonHelp"), Qt::LeftButton);
    QCOMPARE(title, QString::fromUtf8("Dodatkowe opcje DHCP - Pomoc"));
    QVERIFY(text.contains("RFC 2132"));
    // Window types share bits (Qt::Tool includes those of Qt::Dialog), so the type is masked out
    // and compared whole instead of testing one flag.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
}

// The include below is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(RawOptionsDialogTest)
#include "raw_options_dialog_test.moc"
