#pragma once

#include <QDialog>
#include <QVector>

class LogManager;
class QCloseEvent;
class QTimer;
class Ui_LogBrowserDialog;

// The server's event log as it grows: every second the items added since the last look are
// appended. Closing only hides the window.
class LogBrowserDialog : public QDialog
{
    Q_OBJECT

public:
    LogBrowserDialog(LogManager* logManager, QWidget* parent);
    ~LogBrowserDialog() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void TimerTimeout();

private:
    void InitWindow();
    void StartTimer();
    void SetupTable();
    void RefreshTable();
    void AppendNewItems();
    void FitColumnsToNewRows(int firstNewRow);

    Ui_LogBrowserDialog* ui;
    LogManager* logManager;
    QTimer* timer;
    int timerInterval;
    // Index in the log manager's list of the last item in the table; the table holds one row for
    // each item up to it.
    int lastShownLogItemIndex;
    // The widest content of each column so far, its header included.
    QVector<int> contentWidths;
};
