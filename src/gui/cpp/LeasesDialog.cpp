/*
 * Fills a table with the leases that have not run out, once on opening and then at each tick of a
 * timer. The refreshes share one path, RefreshTable, which reads the leases anew from the address
 * manager and keeps no copy between ticks.
 */
#include "LeasesDialog.h"

#include "AddressManager.h"
#include "CoreText.h"
#include "Lease.h"
#include "TableWidgetTools.h"
#include "ui_LeasesDialog.h"

#include <QTimer>

#include <vector>

LeasesDialog::LeasesDialog(AddressManager* addressManager, QWidget* parent)
    : QDialog(parent),
      ui(new Ui_LeasesDialog),
      timer(nullptr),
      addressManager(addressManager),
      timerInterval(5000),
      remainingTimeStep(5)
{
    // Comes first because setupUi creates the table that the later calls use.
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
    // Stopped here and started again at the end, so that a full interval passes between the end of
    // one refresh and the next.
    if (timer != nullptr)
        timer->stop();

    const int step = static_cast<int>(remainingTimeStep);
    const std::vector<Lease> leases = addressManager->GetLeases();
    QVector<QStringList> rows;
    rows.reserve(static_cast<qsizetype>(leases.size()));
    for (const Lease& lease : leases)
    {
        const int remainingTime = lease.GetRemainingTime();
        // A lease past its end is left out; one with exactly 0 seconds left is still shown.
        if (remainingTime < 0)
            continue;
        // Integer division rounds down to a multiple of the step: with 5, 3599 shows as 3595 and 4
        // as 0.
        rows.append({FromCoreText(lease.GetHardwareAddress().ToString()), FromCoreText(lease.GetIPAddress().ToString()),
                     QString::number(remainingTime / step * step)});
    }
    // The rows shown are reused, so a refresh costs in proportion to the leases.
    TableWidgetTools::SetRows(ui->tableWidget, rows);
    TableWidgetTools::FitColumns(ui->tableWidget);

    if (timer != nullptr)
        timer->start(timerInterval);
}
