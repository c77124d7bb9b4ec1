/*
 * Turns the two typed texts into a reservation and hands it to the address manager. The dialog
 * closes only when this succeeds; after an AppException it stays open with the text as typed.
 */
#include "AddReservationDialog.h"

#include "AddressManager.h"
#include "AddressReservation.h"
#include "AppException.h"
#include "Assert.h"
#include "CoreText.h"
#include "HardwareAddress.h"
#include "IPv4Address.h"
#include "ReservationsDialog.h"
#include "ui_AddReservationDialog.h"

AddReservationDialog::AddReservationDialog(AddressManager* addressManager, QWidget* parent)
    : QDialog(parent), ui(new Ui_AddReservationDialog), addressManager(addressManager)
{
    InitWindow();
}

AddReservationDialog::~AddReservationDialog()
{
    delete ui;
}

void AddReservationDialog::InitWindow()
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(sizeHint());
}

void AddReservationDialog::AddReservation()
{
    try
    {
        // The hardware address is built first, so when both texts are refused the message concerns
        // this one.
        const HardwareAddress hardwareAddress(ToCoreText(ui->lineEditHardwareAddress->text()));
        const IPv4Address ipAddress(ToCoreText(ui->lineEditIPAddress->text()));
        addressManager->AddAddressReservation(AddressReservation(hardwareAddress, ipAddress));
        close();
    }
    catch (const AppException& e)
    {
        // The parent must be a ReservationsDialog: for another type or no parent the cast gives
        // null, and the message could not be shown.
        auto* reservationsDialog = qobject_cast<ReservationsDialog*>(parentWidget());
        ZORVIK_ASSERT(reservationsDialog != nullptr);
        reservationsDialog->ShowReservationError(e);
    }
}

void AddReservationDialog::on_pushButtonOK_clicked()
{
    AddReservation();
}

void AddReservationDialog::on_pushButtonCancel_clicked()
{
    close();
}
