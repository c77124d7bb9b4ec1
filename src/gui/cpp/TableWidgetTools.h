#pragma once

#include <QStringList>
#include <QVector>

#include <string>

class QTableWidget;

// The common handling of the windows' tables: fixed headers, fills of centred items,
// the selected row and the 8-bit text of a cell.
namespace TableWidgetTools
{
// Sets the column headers; both headers get the resize mode Fixed.
void SetupHeaders(QTableWidget* table, const QStringList& labels);
// Removes the first row until the table is empty.
void RemoveAllRows(QTableWidget* table);
// Appends a row of new items, one per text, each centred horizontally.
void AppendRow(QTableWidget* table, const QStringList& texts);
// Makes the table hold these rows: the items of the rows already there are kept and given the
// new texts, rows beyond are removed, and missing rows get new centred items.
void SetRows(QTableWidget* table, const QVector<QStringList>& rows);
// The row of the first item in the table's list of selected items; -1 when none is selected.
int GetSelectedRow(const QTableWidget* table);
// The display text of a cell as Latin-1 (other characters become '?'); empty for a missing item.
std::string GetCellText(const QTableWidget* table, int row, int column);
// Sizes the columns to their contents and widens all but the last, which stretches, by a margin.
void FitColumns(QTableWidget* table);
// Gives the columns these content widths, all but the last widened by the margin; the last
// stretches to the table's edge, never narrower than its content width.
void SetColumnContentWidths(QTableWidget* table, const QVector<int>& widths);
}
