#include "LogBrowserDialog.h"

#include "AppException.h"
#include "CoreText.h"
#include "LogItem.h"
#include "LogManager.h"
#include "TableWidgetTools.h"
#include "ui_LogBrowserDialog.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

LogBrowserDialog::LogBrowserDialog(LogManager* logManager, QWidget* parent)
    : QDialog(parent),
      ui(new Ui_LogBrowserDialog),
      logManager(logManager),
      timer(nullptr),
      timerInterval(1000),
      lastShownLogItemIndex(-1)
{
    InitWindow();
    StartTimer();
    SetupTable();
    RefreshTable();
}

LogBrowserDialog::~LogBrowserDialog()
{
    delete ui;
}

void LogBrowserDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

void LogBrowserDialog::TimerTimeout()
{
    RefreshTable();
}

void LogBrowserDialog::InitWindow()
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window);
}

void LogBrowserDialog::StartTimer()
{
    timer = new QTimer(this);
    timer->start(timerInterval);
    connect(timer, &QTimer::timeout, this, &LogBrowserDialog::TimerTimeout);
}

void LogBrowserDialog::SetupTable()
{
    TableWidgetTools::SetupHeaders(ui->tableWidget, {tr("Czas"), tr("Rodzaj zdarzenia"), tr("Dodatkowe informacje")});
}

void LogBrowserDialog::RefreshTable()
{
    if (timer != nullptr)
        timer->stop();
    QTableWidget* table = ui->tableWidget;
    const int firstNewRow = table->rowCount();
    try
    {
        AppendNewItems();
    }
    catch (const AppException& e)
    {
        // The log's lock failed; the next refresh asks for the same items again.
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.GetText().c_str()));
    }
    // Only the new rows are measured, so a refresh costs the same however long the log has grown.
    FitColumnsToNewRows(firstNewRow);
    if (timer != nullptr)
        timer->start(timerInterval);
}

void LogBrowserDialog::AppendNewItems()
{
    const std::unique_ptr<std::vector<LogItem>> items(
        logManager->GetLogItems(static_cast<unsigned int>(lastShownLogItemIndex + 1)));
    QTableWidget* table = ui->tableWidget;
    for (const LogItem& item : *items)
    {
        TableWidgetTools::AppendRow(table, {FromCoreText(item.GetTime().ToString()),
                                            FromCoreText(item.GetEventTypeName()),
                                            FromCoreText(item.GetDetails())});
        // Rows are one line each (no word wrap): the first is sized to its contents, and its height
        // becomes the default that every later row takes as it is inserted. Resizing each row
        // instead would make the header place all its sections again, once per row.
        QHeaderView* rows = table->verticalHeader();
        if (rows->defaultSectionSize() == 0)
        {
            table->resizeRowToContents(0);
            rows->setDefaultSectionSize(table->rowHeight(0));
        }
    }
    lastShownLogItemIndex += static_cast<int>(items->size());
}

void LogBrowserDialog::FitColumnsToNewRows(int firstNewRow)
{
    QTableWidget* table = ui->tableWidget;
    if (contentWidths.isEmpty())
        for (int column = 0; column < table->columnCount(); ++column)
            contentWidths << table->horizontalHeader()->sectionSizeHint(column);
    const int grid = table->showGrid() ? 1 : 0;
    for (int column = 0; column < table->columnCount(); ++column)
        for (int row = firstNewRow; row < table->rowCount(); ++row)
            contentWidths[column] = std::max(
                contentWidths[column], table->sizeHintForIndex(table->model()->index(row, column)).width() + grid);
    TableWidgetTools::SetColumnContentWidths(table, contentWidths);
}
