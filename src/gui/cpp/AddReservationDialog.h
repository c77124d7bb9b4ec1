#pragma once

#include "WindowBase.h"

#include <QDialog>

class AddressManager;
class Ui_AddReservationDialog;

// Adds one reservation, typed as a hardware address and an IP address. Its parent is the
// reservations window, which shows the messages.
class AddReservationDialog : public QDialog, public WindowBase
{
    Q_OBJECT

public:
    AddReservationDialog(AddressManager* addressManager, QWidget* parent);
    ~AddReservationDialog() override;

private slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();

private:
    void InitWindow();
    void AddReservation();

    Ui_AddReservationDialog* ui;
    AddressManager* addressManager;
};
