#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>

class QDialog;
class QTableWidget;

// Closes every message box that opens while it lives and records what it showed.
class MessageBoxCatcher : public QObject
{
    Q_OBJECT

public:
    struct Message
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    MessageBoxCatcher();

    const QVector<Message>& Messages() const { return messages; }
    int Count() const { return messages.size(); }
    // The last message; the test fails first when there is none.
    Message Last() const;
    void Clear() { messages.clear(); }

private:
    void CloseOpenBoxes();

    QTimer timer;
    QVector<Message> messages;
};

// Closes every modal dialog, other than a message box, that opens while it lives: runs the check
// on it, then rejects it, and records its class name.
class DialogCatcher : public QObject
{
    Q_OBJECT

public:
    explicit DialogCatcher(std::function<void(QDialog*)> check = {});

    const QStringList& Closed() const { return closed; }

private:
    void CloseOpenDialogs();

    std::function<void(QDialog*)> check;
    QTimer timer;
    QStringList closed;
};

// Runs action once a modal widget is up, from inside its event loop: start this just before
// the call that opens the modal window, which returns when action has closed it.
void WhenModalShown(std::function<void(QWidget*)> action);

// Edits a cell as a user does: double click, select the old text, type the new one, Enter;
// returns when the editor has committed.
void EditCell(QTableWidget* table, int row, int column, const QString& text);

// Edits a cell of the first row of a table dialog's "tableWidget" and checks the outcome. With no
// message the cell keeps the typed text; otherwise one critical message titled title is shown, the
// refill puts the stored entry back and "pushButtonRemove" is disabled.
void CheckFirstRowEdit(QWidget* dialog, int column, const QString& typed, const QString& message,
                       const QString& title, const QStringList& stored);

// Clicks a row of the table, with the given keyboard modifiers (Shift extends the selection).
void ClickRow(QTableWidget* table, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The texts of every cell, row by row.
QVector<QStringList> TableTexts(const QTableWidget* table);
