#pragma once

#include <QDialog>

class AddressManager;
class QTimer;
class Ui_LeasesDialog;

// The leases in force with the seconds they have left, refreshed every five seconds.
class LeasesDialog : public QDialog
{
    Q_OBJECT

public:
    LeasesDialog(AddressManager* addressManager, QWidget* parent);
    ~LeasesDialog() override;

private slots:
    void TimerTimeout();

private:
    void InitWindow();
    void StartTimer();
    void StopTimer();
    void SetupTable();
    void RefreshTable();

    Ui_LeasesDialog* ui;
    QTimer* timer;
    AddressManager* addressManager;
    int timerInterval;
    unsigned int remainingTimeStep;
};
