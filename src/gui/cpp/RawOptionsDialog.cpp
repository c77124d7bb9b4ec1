/*
 * Shows the additional options of the settings in a table and changes them directly: table row n
 * is element n of the vector that GetAdditionalOptions() returns. Adding and removing end in a
 * refill of the table, which keeps the two in step. An edited cell goes the other way, through the
 * cell-changed slot, where a refused value leads to a message and a refill. There is no cancel
 * step; an accepted edit is in the settings at once.
 */
#include "RawOptionsDialog.h"

#include "AddRawOptionDialog.h"
#include "AppException.h"
#include "CoreText.h"
#include "RawOption.h"
#include "RawOptionsDialogHelp.h"
#include "Settings.h"
#include "TableWidgetTools.h"
#include "ui_RawOptionsDialog.h"

#include <vector>

RawOptionsDialog::RawOptionsDialog(Settings* settings, QWidget* parent)
    : QDialog(parent), ui(new Ui_RawOptionsDialog), settings(settings), optionCount(0), refreshing(false)
{
    InitWindow();
    SetupTable();
    RefreshTable();
}

RawOptionsDialog::~RawOptionsDialog()
{
    delete ui;
}

void RawOptionsDialog::InitWindow()
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void RawOptionsDialog::SetupTable()
{
    TableWidgetTools::SetupHeaders(ui->tableWidget, {tr("Kod opcji"), tr("Dane")});
}

void RawOptionsDialog::RefreshTable()
{
    // The flag keeps on_tableWidget_cellChanged from taking the filled cells for user edits and
    // writing them back into the vector being walked.
    refreshing = true;
    TableWidgetTools::RemoveAllRows(ui->tableWidget);
    const std::vector<RawOption>& options = settings->GetAdditionalOptions();
    optionCount = static_cast<unsigned int>(options.size());
    for (const RawOption& option : options)
    {
        TableWidgetTools::AppendRow(ui->tableWidget, {FromCoreText(option.GetCodeString()),
                                                      FromCoreText(option.GetDataString())});
    }
    UpdateRemoveButton();
    refreshing = false;
}

int RawOptionsDialog::GetSelectedRow() const
{
    return TableWidgetTools::GetSelectedRow(ui->tableWidget);
}

void RawOptionsDialog::UpdateRemoveButton()
{
    ui->pushButtonRemove->setEnabled(optionCount != 0 && GetSelectedRow() != -1);
}

void RawOptionsDialog::RemoveSelectedOption()
{
    const int row = GetSelectedRow();
    if (row < 0)
        return;
    // A reference to the settings' own vector, so the erase takes effect there.
    std::vector<RawOption>& options = settings->GetAdditionalOptions();
    options.erase(options.begin() + row);
    RefreshTable();
}

void RawOptionsDialog::AddOption()
{
    AddRawOptionDialog dialog(settings, this);
    dialog.exec();
    RefreshTable();
}

void RawOptionsDialog::ShowHelp()
{
    RawOptionsDialogHelp help(this);
    help.exec();
}

void RawOptionsDialog::ShowRawOptionError(QWidget* window, const AppException& e)
{
    // QT_TR_NOOP only marks the texts for translation; tr() looks them up below. A code without an
    // entry leaves the pointer null, and the exception's own text is shown.
    const char* message = nullptr;
    switch (e.GetCode())
    {
    case ErrorCodeString:
        message = QT_TR_NOOP("Kod opcji jest nieprawidłowy!");
        break;
    case ErrorDataString:
        message = QT_TR_NOOP("Wprowadzono nieprawidłowe dane!");
        break;
    case ErrorEmptyData:
        message = QT_TR_NOOP("Dane muszą zawierać co najmniej jeden bajt!");
        break;
    case ErrorDataTooLong:
        message = QT_TR_NOOP("Dane mogą zawierać nie więcej, niż 254 bajty!");
        break;
    }
    if (message)
        ShowMessage(window, tr(message), QMessageBox::Critical);
    else
        ShowMessage(window, e.GetText(), QMessageBox::Critical);
}

void RawOptionsDialog::on_pushButtonHelp_clicked()
{
    ShowHelp();
}

void RawOptionsDialog::on_tableWidget_cellChanged(int row, int /*column*/)
{
    if (refreshing)
        return;
    try
    {
        // Both cells are read whichever was edited, since an option is built whole. The RawOption
        // is built before the assignment, so a refused one leaves the old option in the vector.
        const std::string dataString = TableWidgetTools::GetCellText(ui->tableWidget, row, 1);
        const std::string codeString = TableWidgetTools::GetCellText(ui->tableWidget, row, 0);
        settings->GetAdditionalOptions()[static_cast<std::size_t>(row)] = RawOption(codeString, dataString);
    }
    catch (const AppException& e)
    {
        // The table's editor is still committing: the message and the refill wait until it is done.
        const int code = e.GetCode();
        // Only the code is captured, as the exception is gone when the queued call runs. With this
        // as the context, the call is dropped if the dialog is destroyed first; otherwise the
        // refill puts the stored values back into the cells.
        QMetaObject::invokeMethod(
            this,
            [this, code] {
                ShowRawOptionError(this, AppException(code));
                RefreshTable();
            },
            Qt::QueuedConnection);
    }
}

void RawOptionsDialog::on_pushButtonRemove_clicked()
{
    RemoveSelectedOption();
}

void RawOptionsDialog::on_tableWidget_itemSelectionChanged()
{
    UpdateRemoveButton();
}

void RawOptionsDialog::on_pushButtonAdd_clicked()
{
    AddOption();
}
