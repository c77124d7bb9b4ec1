// Choosing and leasing an address for a new client, and the leases file, at two sizes each.
#include "AddressManager.h"
#include "BenchClients.h"
#include "Settings.h"
#include "TransactionManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{
// A pool of 10.0.0.1 up to the end of the subnet holding `count` leases of distinct clients:
// every third lease has run out, so the pool has gaps below its highest lease.
class Pool
{
public:
    Pool(unsigned char prefixLength, int count) : manager(&settings, &transactions)
    {
        settings.SetAddressManager(&manager);
        settings.SetPoolStartAddress(IPv4Address(10, 0, 0, 1));
        settings.SetSubnetMaskPrefixLength(prefixLength);
        settings.SetPoolEndAddress(settings.GetBroadcastAddress() + -1);
        IPv4Address address(10, 0, 0, 1);
        for (int i = 0; i < count; ++i, address += 1)
        {
            manager.AddLease(BenchClient(i), address, 3600);
            if (i % 3 == 2)
                manager.ReleaseAddress(address);
        }
        // The expired ones are taken again by the new clients below; fill them first.
        for (int i = 0; i < count / 3; ++i)
            manager.AddLease(BenchClient(count + i), manager.FindFreeAddress(), 3600);
    }

    Settings settings;
    TransactionManager transactions;
    AddressManager manager;
};

void BM_ChooseOfferAddressAndAddLease(benchmark::State& state)
{
    const auto prefixLength = static_cast<unsigned char>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    Pool pool(prefixLength, count);
    DHCPMessage discover;
    std::uint32_t client = 0x01000000;
    for (auto _ : state)
    {
        discover.SetClientHardwareAddress(BenchClient(client++));
        const IPv4Address offered = pool.manager.ChooseOfferAddress(&discover);
        pool.manager.AddLease(discover.GetClientHardwareAddress(), offered, 3600);
        // Back to the same number of leases for the next round.
        pool.manager.RemoveLease(offered);
    }
    state.counters["leases"] = static_cast<double>(pool.manager.GetLeasesCount());
}
BENCHMARK(BM_ChooseOfferAddressAndAddLease)->Args({24, 200})->Args({16, 60000});

std::string LeasesFileName()
{
    return "/tmp/zorvik-bench-leases-" + std::to_string(getpid()) + ".dat";
}

void BM_SaveLeases(benchmark::State& state)
{
    Pool pool(16, static_cast<int>(state.range(0)));
    const std::string fileName = LeasesFileName();
    for (auto _ : state)
        pool.manager.SaveLeases(fileName);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(pool.manager.SerializeLeases().size()));
    std::remove(fileName.c_str());
}
BENCHMARK(BM_SaveLeases)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond);

void BM_LoadLeases(benchmark::State& state)
{
    Pool pool(16, static_cast<int>(state.range(0)));
    const std::string fileName = LeasesFileName();
    pool.manager.SaveLeases(fileName);
    for (auto _ : state)
        pool.manager.LoadLeases(fileName);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(pool.manager.SerializeLeases().size()));
    std::remove(fileName.c_str());
}
BENCHMARK(BM_LoadLeases)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
