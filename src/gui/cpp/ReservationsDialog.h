#pragma once

#include "WindowBase.h"

#include <QDialog>

class AddressManager;
class AppException;
class Ui_ReservationsDialog;

// The address reservations of the pool in a table whose cells are edited in place,
// with buttons to add and to remove one.
class ReservationsDialog : public QDialog, public WindowBase
{
    Q_OBJECT

public:
    ReservationsDialog(AddressManager* addressManager, QWidget* parent);
    ~ReservationsDialog() override;

    // The message for a refused reservation, in a box titled with this window's title.
    void ShowReservationError(const AppException& e);

private slots:
    void on_tableWidget_cellChanged(int row, int column);
    void on_pushButtonRemove_clicked();
    void on_tableWidget_itemSelectionChanged();
    void on_pushButtonAdd_clicked();

private:
    void InitWindow();
    void SetupTable();
    void RefreshTable();
    int GetSelectedRow() const;
    void UpdateRemoveButton();
    void RemoveSelectedReservation();
    void AddReservation();

    Ui_ReservationsDialog* ui;
    AddressManager* addressManager;
    unsigned int reservationsCount;
    bool refreshingTable;
};
