/*
 * Drives Qt windows from a test as a user would, and deals with modal windows that would otherwise
 * block it. The two catchers and WhenModalShown poll every 10 ms with a QTimer, which still fires
 * while a modal window runs its nested event loop. DialogCatcher and WhenModalShown pass over a
 * QMessageBox, so a MessageBoxCatcher can work beside them. EditCell turns an edit into mouse and
 * key events, and CheckFirstRowEdit combines it with a MessageBoxCatcher and TableTexts to compare
 * the table with what is expected.
 */
#include "WidgetTestTools.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

MessageBoxCatcher::MessageBoxCatcher()
{
    connect(&timer, &QTimer::timeout, this, &MessageBoxCatcher::CloseOpenBoxes);
    timer.start(10);
}

MessageBoxCatcher::Message MessageBoxCatcher::Last() const
{
    if (messages.isEmpty())
    {
        // qFail records the failure but does not leave the function, so an empty Message is
        // returned to keep last() away from an empty list.
        QTest::qFail("no message box was shown", __FILE__, __LINE__);
        return {};
    }
    return messages.last();
}

void MessageBoxCatcher::CloseOpenBoxes()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        // A closed box can still exist as a hidden widget on the next tick; the visibility test
        // keeps it from being recorded twice.
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible())
        {
            messages.append({box->windowTitle(), box->text(), box->icon()});
            box->done(QMessageBox::Ok);
        }
    }
}

DialogCatcher::DialogCatcher(std::function<void(QDialog*)> check) : check(std::move(check))
{
    connect(&timer, &QTimer::timeout, this, &DialogCatcher::CloseOpenDialogs);
    timer.start(10);
}

void DialogCatcher::CloseOpenDialogs()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible() || qobject_cast<QMessageBox*>(dialog))
        return;
    if (check)
        check(dialog);
    closed << dialog->metaObject()->className();
    dialog->reject();
}

void WhenModalShown(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || qobject_cast<QMessageBox*>(modal))
            return;
        // Stopped before the action runs, since an action that spins the event loop would
        // otherwise be started again by the next tick. deleteLater() is needed because this lambda
        // runs inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

void EditCell(QTableWidget* table, int row, int column, const QString& text)
{
    // A table changed under its committing editor says so; that fails the test.
    QTest::failOnWarning(QRegularExpression("^QAbstractItemView"));
    // The item must exist. Its rectangle is in viewport coordinates, so the mouse events go to the
    // viewport and not to the table.
    const QRect rect = table->visualItemRect(table->item(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // A failed check returns from this function only; a caller has to ask
    // QTest::currentTestFailed() before it goes on, as CheckFirstRowEdit does.
    QVERIFY2(editor, "double click opened no editor");
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    // The view may delete the editor after Enter; the QPointer then turns null where a plain
    // pointer would dangle.
    QPointer<QLineEdit> openEditor(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the text from a queued call.
    QTRY_VERIFY(openEditor.isNull() || !openEditor->isVisible());
}

void CheckFirstRowEdit(QWidget* dialog, int column, const QString& typed, const QString& message,
                       const QString& title, const QStringList& stored)
{
    MessageBoxCatcher catcher;
    auto* table = dialog->findChild<QTableWidget*>("tableWidget");
    QVERIFY(table);
    EditCell(table, 0, column, typed);
    if (QTest::currentTestFailed())
        return;

    if (message.isEmpty())
    {
        // The catcher polls every 10 ms, so 50 ms covers several polls. Without the wait a count
        // of 0 would prove nothing.
        QTest::qWait(50);
        QCOMPARE(catcher.Count(), 0);
        // The cell keeps the text as typed until the next refill.
        QCOMPARE(table->item(0, column)->text(), typed);
    }
    else
    {
        QTRY_COMPARE(catcher.Count(), 1);
        QCOMPARE(catcher.Last().text, message);
        QCOMPARE(catcher.Last().title, title);
        QCOMPARE(catcher.Last().icon, QMessageBox::Critical);
        QTRY_COMPARE(TableTexts(table)[0], stored);
        QVERIFY(!dialog->findChild<QPushButton*>("pushButtonRemove")->isEnabled());
    }
}

void ClickRow(QTableWidget* table, int row, Qt::KeyboardModifiers modifiers)
{
    const QRect rect = table->visualItemRect(table->item(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, rect.center());
}

QVector<QStringList> TableTexts(const QTableWidget* table)
{
    QVector<QStringList> rows;
    for (int row = 0; row < table->rowCount(); ++row)
    {
        QStringList texts;
        // A cell without an item gives an empty text, so a row has columnCount() entries whatever
        // is filled in.
        for (int column = 0; column < table->columnCount(); ++column)
            texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
        rows.append(texts);
    }
    return rows;
}
