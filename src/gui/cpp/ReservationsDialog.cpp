/*
 * Lists the address manager's reservations and passes changes on to it; the dialog itself keeps
 * only the table and the row count. Row n of the table is reservation n of the manager, and an
 * add, a removal or a refused edit ends in a full refill that restores that match. Cell edits
 * arrive through the cell-changed slot, which RefreshTable mutes while it fills the table. The
 * manager is borrowed and has to outlive the dialog.
 */
#include "ReservationsDialog.h"

#include "AddReservationDialog.h"
#include "AddressManager.h"
#include "AddressReservation.h"
#include "AppException.h"
#include "CoreText.h"
#include "HardwareAddress.h"
#include "IPv4Address.h"
#include "TableWidgetTools.h"
#include "ui_ReservationsDialog.h"

ReservationsDialog::ReservationsDialog(AddressManager* addressManager, QWidget* parent)
    : QDialog(parent), ui(new Ui_ReservationsDialog), addressManager(addressManager), reservationsCount(0),
      refreshingTable(false)
{
    InitWindow();
    SetupTable();
    RefreshTable();
}

ReservationsDialog::~ReservationsDialog()
{
    delete ui;
}

void ReservationsDialog::InitWindow()
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Only the width is fixed; the height can still be changed to show more rows.
    setFixedWidth(width());
}

void ReservationsDialog::SetupTable()
{
    TableWidgetTools::SetupHeaders(ui->tableWidget, {tr("Adres MAC"), tr("Adres IP")});
}

void ReservationsDialog::RefreshTable()
{
    refreshingTable = true;
    TableWidgetTools::RemoveAllRows(ui->tableWidget);
    // The count has to be fresh before UpdateRemoveButton, which enables the button only with at
    // least one reservation and a selected row.
    reservationsCount = addressManager->GetAddressReservationsCount();
    for (unsigned int i = 0; i < reservationsCount; ++i)
    {
        const AddressReservation reservation = addressManager->GetAddressReservation(i);
        TableWidgetTools::AppendRow(ui->tableWidget,
                                    {FromCoreText(reservation.GetHardwareAddress().ToString()),
                                     FromCoreText(reservation.GetIPAddress().ToString())});
    }
    UpdateRemoveButton();
    refreshingTable = false;
}

int ReservationsDialog::GetSelectedRow() const
{
    return TableWidgetTools::GetSelectedRow(ui->tableWidget);
}

void ReservationsDialog::UpdateRemoveButton()
{
    ui->pushButtonRemove->setEnabled(reservationsCount != 0 && GetSelectedRow() != -1);
}

void ReservationsDialog::RemoveSelectedReservation()
{
    const int row = GetSelectedRow();
    if (row < 0)
        return;
    addressManager->RemoveAddressReservation(static_cast<unsigned int>(row));
    RefreshTable();
}

void ReservationsDialog::AddReservation()
{
    AddReservationDialog dialog(addressManager, this);
    dialog.exec();
    // The refill does not depend on the dialog's result; after a cancelled add it shows the same
    // list again.
    RefreshTable();
}

void ReservationsDialog::ShowReservationError(const AppException& e)
{
    // Codes without an entry leave this null, and the exception's own text is shown.
    const char* message = nullptr;
    switch (e.GetCode())
    {
    case ErrorAddressText:
        message = QT_TR_NOOP("Podany adres IP jest nieprawidłowy!");
        break;
    case ErrorHardwareAddressText:
        message = QT_TR_NOOP("Podany adres MAC jest nieprawidłowy!");
        break;
    case ErrorHardwareAddressReserved:
        message = QT_TR_NOOP("Istnieje już rezerwacja dotycząca podanego adresu MAC!");
        break;
    case ErrorIPAddressReserved:
        message = QT_TR_NOOP("Podany adres IP jest już zarezerwowany!");
        break;
    case ErrorOtherSubnet:
        message = QT_TR_NOOP("Adres IP musi być w tej samej podsieci, co adresy z puli!");
        break;
    }
    if (message)
        ShowMessage(this, tr(message), QMessageBox::Critical);
    else
        ShowMessage(this, e.GetText(), QMessageBox::Critical);
}

void ReservationsDialog::on_tableWidget_cellChanged(int row, int /*column*/)
{
    if (refreshingTable)
        return;
    try
    {
        // Both texts are parsed, whichever cell was edited, before the manager is called, so a
        // text that does not parse never reaches it. The MAC comes first: with both wrong, the MAC
        // error is the one reported.
        const HardwareAddress hardwareAddress(TableWidgetTools::GetCellText(ui->tableWidget, row, 0));
        const IPv4Address ipAddress(TableWidgetTools::GetCellText(ui->tableWidget, row, 1));
        addressManager->SetAddressReservation(static_cast<unsigned int>(row),
                                              AddressReservation(hardwareAddress, ipAddress));
    }
    catch (const AppException& e)
    {
        // The table's editor is still committing: the message and the refill wait until it is done.
        const int code = e.GetCode();
        // Runs from the event loop after this slot has returned, by which time e is gone, so only
        // its code is carried over. The refill then replaces the refused text with what the
        // manager holds.
        QMetaObject::invokeMethod(
            this,
            [this, code] {
                ShowReservationError(AppException(code));
                RefreshTable();
            },
            Qt::QueuedConnection);
    }
}

void ReservationsDialog::on_pushButtonRemove_clicked()
{
    RemoveSelectedReservation();
}

void ReservationsDialog::on_tableWidget_itemSelectionChanged()
{
    UpdateRemoveButton();
}

void ReservationsDialog::on_pushButtonAdd_clicked()
{
    AddReservation();
}
