// A refresh of the log window that adds 100 items, with 1,000, 100,000 and 400,000 rows already
// shown. Run offscreen: QT_QPA_PLATFORM=offscreen build/bench/bench_LogBrowserRefresh
#include "GuiBenchMain.h"
#include "HardwareAddress.h"
#include "IPv4Address.h"
#include "LogBrowserDialog.h"
#include "LogItem.h"
#include "LogManager.h"
#include "Settings.h"

#include <QApplication>
#include <QMetaObject>

namespace
{
constexpr int itemsPerRefresh = 100;

void AddItems(LogManager& logManager, int count)
{
    HardwareAddress client(std::string("00:1a:2b:3c:4d:5e"));
    IPv4Address address(192, 168, 1, 240);
    for (int i = 0; i < count; ++i)
        logManager.AddLogItem(DHCPAckSent, &client, &address, false);
}

void Refresh(LogBrowserDialog& dialog)
{
    QMetaObject::invokeMethod(&dialog, "TimerTimeout", Qt::DirectConnection);
}

void BM_RefreshAdding100(benchmark::State& state)
{
    Settings settings;
    settings.SetLoggingEnabled(true);
    LogManager logManager(&settings);
    AddItems(logManager, static_cast<int>(state.range(0)));
    LogBrowserDialog dialog(&logManager, nullptr);
    dialog.show();
    QApplication::processEvents();

    for (auto _ : state)
    {
        state.PauseTiming();
        AddItems(logManager, itemsPerRefresh);
        state.ResumeTiming();
        Refresh(dialog);
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
}
// A fixed, small number of refreshes, so the table keeps close to its starting size.
BENCHMARK(BM_RefreshAdding100)->Arg(1000)->Arg(100000)->Arg(400000)->Iterations(20)->Unit(benchmark::kMillisecond);
}

ZORVIK_GUI_BENCHMARK_MAIN()
