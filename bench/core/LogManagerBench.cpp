// Adding a log item to a log that already holds a thousand and a million items.
#include "LogManager.h"
#include "Settings.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_AddLogItem(benchmark::State& state)
{
    Settings settings;
    settings.SetLoggingEnabled(true);
    LogManager manager(&settings);
    HardwareAddress client("00:1a:2b:4d:5e:6f");
    IPv4Address address(192, 168, 1, 240);
    for (std::int64_t i = 0; i < state.range(0); ++i)
        manager.AddLogItem(DHCPAckSent, &client, &address, false);
    for (auto _ : state)
        manager.AddLogItem(DHCPAckSent, &client, &address, false);
}
BENCHMARK(BM_AddLogItem)->Arg(1000)->Arg(1000000);
}

BENCHMARK_MAIN();
