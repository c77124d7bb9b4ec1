#include "LeasesDialog.h"

#include "AddressManager.h"
#include "CoreText.h"
#include "Lease.h"
#include "TableWidgetTools.h"
#include "ui_LeasesDialog.h"

#include <QTimer>

LeasesDialog::LeasesDialog(AddressManager* addressManager, QWidget* parent)
    : QDialog(parent),
      ui(new Ui_LeasesDialog),
      timer(nullptr),
      addressManager(addressManager),
      timerInterval(5000),
      remainingTimeStep(5)
{
    InitWindow();
    StartTimer();
    SetupTable();
    RefreshTable();
}

LeasesDialog::~LeasesDialog()
{
    StopTimer();
    delete ui;
}

void LeasesDialog::TimerTimeout()
{
    RefreshTable();
}

void LeasesDialog::InitWindow()
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedWidth(width());
}

void LeasesDialog::StartTimer()
{
    timer = new QTimer(this);
    timer->start(timerInterval);
    connect(timer, &QTimer::timeout, this, &LeasesDialog::TimerTimeout);
}

void LeasesDialog::StopTimer()
{
    if (timer == nullptr)
        return;
    timer->stop();
    delete timer;
    timer = nullptr;
}

void LeasesDialog::SetupTable()
{
    TableWidgetTools::SetupHeaders(ui->tableWidget, {tr("Adres MAC"), tr("Adres IP"), tr("Pozostały czas [s]")});
}

void LeasesDialog::RefreshTable()
{
    if (timer != nullptr)
        timer->stop();

    QTableWidget* table = ui->tableWidget;
    TableWidgetTools::RemoveAllRows(table);
    const int step = static_cast<int>(remainingTimeStep);
    for (const Lease& lease : addressManager->GetLeases())
    {
        const int remainingTime = lease.GetRemainingTime();
        if (remainingTime < 0)
            continue;
        TableWidgetTools::AppendRow(table, {FromCoreText(lease.GetHardwareAddress().ToString()),
                                            FromCoreText(lease.GetIPAddress().ToString()),
                                            QString::number(remainingTime / step * step)});
    }
    TableWidgetTools::FitColumns(table);

    if (timer != nullptr)
        timer->start(timerInterval);
}
