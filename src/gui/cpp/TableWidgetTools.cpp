#include "TableWidgetTools.h"

#include "CoreText.h"

#include <QHeaderView>
#include <QTableWidget>

namespace
{
constexpr int columnMargin = 20;

QTableWidgetItem* NewCentredItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignHCenter);
    return item;
}
}

namespace TableWidgetTools
{
void SetupHeaders(QTableWidget* table, const QStringList& labels)
{
    table->setHorizontalHeaderLabels(labels);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void RemoveAllRows(QTableWidget* table)
{
    while (table->rowCount() > 0)
        table->removeRow(0);
}

void AppendRow(QTableWidget* table, const QStringList& texts)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < texts.size(); ++column)
        table->setItem(row, column, NewCentredItem(texts[column]));
}

void SetRows(QTableWidget* table, const QVector<QStringList>& rows)
{
    // Rows come and go only at the end, in one step each way, so the items that stay keep their
    // places and the header places its sections once.
    const int count = static_cast<int>(rows.size());
    table->setRowCount(count);
    for (int row = 0; row < count; ++row)
        for (int column = 0; column < rows[row].size(); ++column)
        {
            const QString& text = rows[row][column];
            QTableWidgetItem* item = table->item(row, column);
            if (item == nullptr)
                table->setItem(row, column, NewCentredItem(text));
            else if (item->text() != text)
                item->setText(text);
        }
}

int GetSelectedRow(const QTableWidget* table)
{
    const QList<QTableWidgetItem*> selected = table->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

std::string GetCellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? ToCoreText(item->text()) : std::string();
}

void FitColumns(QTableWidget* table)
{
    table->resizeColumnsToContents();
    QVector<int> widths;
    for (int column = 0; column < table->columnCount(); ++column)
        widths << table->columnWidth(column);
    SetColumnContentWidths(table, widths);
}

void SetColumnContentWidths(QTableWidget* table, const QVector<int>& widths)
{
    // A stretched last section never gets narrower than it was when the stretch was switched on.
    // Switched on after the sizing, that floor is the content width rather than the default
    // section size, so the column fills the viewport however narrow it was at the sizing.
    QHeaderView* header = table->horizontalHeader();
    const bool stretchLast = header->stretchLastSection();
    header->setStretchLastSection(false);
    const int last = static_cast<int>(widths.size()) - 1;
    for (int column = 0; column <= last; ++column)
        table->setColumnWidth(column, widths[column] + (column < last ? columnMargin : 0));
    header->setStretchLastSection(stretchLast);
}
}
