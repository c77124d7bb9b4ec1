// A DISCOVER of a new client while many exchanges are open: the duplicate checks, the choice of
// the address and opening the exchange, as the message processing does them. The oldest
// exchange is closed after each, so the number open stays the same.
#include "AddressManager.h"
#include "BenchClients.h"
#include "Clock.h"
#include "Settings.h"
#include "TransactionManager.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

namespace
{
void BM_DiscoverOfNewClient(benchmark::State& state)
{
    const auto openCount = static_cast<std::uint32_t>(state.range(0));
    Settings settings;
    TransactionManager transactions;
    AddressManager manager(&settings, &transactions);
    settings.SetAddressManager(&manager);
    settings.SetPoolStartAddress(IPv4Address(10, 0, 0, 1));
    settings.SetSubnetMaskPrefixLength(16);
    settings.SetPoolEndAddress(IPv4Address(10, 0, 255, 254));

    DHCPMessage discover;
    std::deque<int> open;
    std::uint32_t client = 0;
    const auto handle = [&]() {
        discover.SetClientHardwareAddress(BenchClient(client));
        const int id = static_cast<int>(0x10000000 + client++);
        const ClientIdentifier identifier = discover.GetClientIdentifier();
        if (transactions.TransactionExistsForClient(identifier) || transactions.TransactionExists(id))
            return;
        transactions.AddTransaction(id, manager.ChooseOfferAddress(&discover), identifier);
        open.push_back(id);
    };
    while (open.size() < openCount)
        handle();

    for (auto _ : state)
    {
        handle();
        transactions.RemoveTransaction(open.front());
        open.pop_front();
    }
    state.counters["open"] = static_cast<double>(open.size());
}
BENCHMARK(BM_DiscoverOfNewClient)->Arg(10)->Arg(20000);

std::time_t benchNow = 1300000000;
std::time_t BenchClock()
{
    return benchNow;
}

// One sweep that removes `expired` exchanges idle past the timeout from beside `open` ones that
// are not, as when DISCOVERs come at a steady rate and nobody takes the offers. The ids are
// numbered in order, or scattered over the whole range as clients' random xids are. The offered
// addresses are shared with the runs of an address pool, as in the server.
void BM_SweepOfExpiredExchanges(benchmark::State& state)
{
    const auto openCount = static_cast<std::uint32_t>(state.range(0));
    const auto expiredCount = static_cast<std::uint32_t>(state.range(1));
    const std::uint32_t idStep = state.range(2) != 0 ? 2654435761u : 1;
    Clock::SetSource(&BenchClock);
    for (auto _ : state)
    {
        state.PauseTiming();
        benchNow = 1300000000;
        auto runs = std::make_shared<AddressRuns>();
        auto transactions = std::make_unique<TransactionManager>();
        transactions->ShareOfferedAddresses(runs);
        for (std::uint32_t i = 0; i < expiredCount + openCount; ++i)
        {
            benchNow = 1300000000 + (i < expiredCount ? 0 : 3);
            transactions->AddTransaction(static_cast<int>(i * idStep), IPv4Address::FromValue(0x0a000001 + i),
                                         ClientIdentifier(BenchClient(i)));
        }
        benchNow = 1300000000 + 4;
        state.ResumeTiming();
        transactions->RemoveExpiredTransactions();
        state.PauseTiming();
        if (expiredCount != 0 && transactions->TransactionExists(0))
            state.SkipWithError("the sweep left an expired exchange");
        transactions.reset();
        runs.reset();
        state.ResumeTiming();
    }
    Clock::SetSource(nullptr);
}
BENCHMARK(BM_SweepOfExpiredExchanges)
    ->ArgNames({"open", "expired", "scattered"})
    ->ArgsProduct({{1000}, {1000}, {0, 1}})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
// Fewer iterations where each opens 100,000 exchanges first.
BENCHMARK(BM_SweepOfExpiredExchanges)
    ->ArgNames({"open", "expired", "scattered"})
    ->ArgsProduct({{100000}, {1000}, {0, 1}})
    ->Args({0, 100000, 0})
    ->Args({0, 100000, 1})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
