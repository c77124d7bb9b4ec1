// Choosing and leasing an address for a new client, and the leases file, at two sizes each;
// the copy of the lease list for the file, with and without changes made meanwhile.
#include "AddressManager.h"
#include "BenchClients.h"
#include "Settings.h"
#include "TransactionManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include <pthread.h>
#include <sched.h>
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

// Leases of random addresses granted again, one after the other as fast as the lock allows, on
// a thread of its own; times the longest change, which is about the longest wait for the lock.
// The thread runs with a real-time priority where it may, so that the time it is not scheduled
// does not count.
class LeaseChanger
{
public:
    LeaseChanger(AddressManager& manager, int count)
        : stopping(false), changes(0), longest(0), thread([this, &manager, count] {
              const sched_param priority{1};
              pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
              std::mt19937 random(1);
              std::uniform_int_distribution<int> pick(0, count - 1);
              while (!stopping)
              {
                  const int i = pick(random);
                  const auto start = std::chrono::steady_clock::now();
                  manager.AddLease(BenchClient(static_cast<std::uint32_t>(i)), IPv4Address(10, 0, 0, 1) + i, 3600);
                  longest = std::max(longest, std::chrono::steady_clock::now() - start);
                  ++changes;
              }
          })
    {
    }
    LeaseChanger(const LeaseChanger&) = delete;
    LeaseChanger& operator=(const LeaseChanger&) = delete;
    void Stop()
    {
        stopping = true;
        thread.join();
    }
    double LongestMilliseconds() const { return std::chrono::duration<double, std::milli>(longest).count(); }

    std::atomic<bool> stopping;
    std::atomic<long> changes;

private:
    std::chrono::steady_clock::duration longest;
    std::thread thread;
};

// Arguments: leases, and 1 for a thread that changes them meanwhile.
void BM_SerializeLeases(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Pool pool(16, 0);
    for (int i = 0; i < count; ++i)
        pool.manager.AddLease(BenchClient(static_cast<std::uint32_t>(i)), IPv4Address(10, 0, 0, 1) + i, 3600);
    std::unique_ptr<LeaseChanger> changer;
    if (state.range(1) != 0)
        changer = std::make_unique<LeaseChanger>(pool.manager, count);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(pool.manager.SerializeLeases());
    if (changer)
    {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        changer->Stop();
        state.counters["changes_per_s"] = static_cast<double>(changer->changes) / seconds;
        state.counters["longest_change_ms"] = changer->LongestMilliseconds();
    }
}
BENCHMARK(BM_SerializeLeases)->Args({50000, 0})->Args({50000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_MAIN();
