// A child process changes leases at a high rate while its saver writes the leases file, and is
// killed with SIGKILL at a random moment. The file it leaves must hold the list as it stood at
// one moment of the child's run, and a recent one. The child's changes come from a seeded
// generator, so the parent replays them; a lease's duration is the number of the change that
// granted it.

#include "AddressManager.h"
#include "FakeClock.h"
#include "LeasesSaver.h"
#include "Settings.h"
#include "TestFiles.h"
#include "Tools.h"
#include "TransactionManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using SteadyClock = std::chrono::steady_clock;

constexpr std::uint32_t addressCount = 20000;
constexpr std::uint32_t firstAddress = 0x0a000000;  // 10.0.0.0
constexpr std::time_t childTime = 1300000000;
constexpr int changesPerSecond = 60000;
constexpr std::chrono::milliseconds saveInterval{20};
constexpr int rounds = 24;

struct Change
{
    enum Kind
    {
        Grant,
        Release,
        Remove
    };
    Kind kind;
    std::uint32_t address;  // counted from firstAddress
    std::uint32_t client;
};

// The changes of one run: every address granted once, then grants (to other clients as well),
// releases and removals of random addresses.
class Changes
{
public:
    explicit Changes(unsigned int seed) : random(seed), next(0) {}

    Change Next()
    {
        const std::uint32_t index = next++;
        if (index < addressCount)
            return {Change::Grant, index, index};
        const std::uint32_t address = std::uniform_int_distribution<std::uint32_t>(0, addressCount - 1)(random);
        const std::uint32_t client = std::uniform_int_distribution<std::uint32_t>(0, 2 * addressCount)(random);
        const int kind = std::uniform_int_distribution<int>(0, 9)(random);
        return {kind < 6 ? Change::Grant : kind < 8 ? Change::Release : Change::Remove, address, client};
    }

private:
    std::mt19937 random;
    std::uint32_t next;
};

HardwareAddress Client(std::uint32_t number)
{
    const unsigned char bytes[] = {0x02, 0x00, static_cast<unsigned char>(number >> 24),
                                   static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 8),
                                   static_cast<unsigned char>(number)};
    return HardwareAddress(bytes, 6, Ethernet10Mb);
}

// What the list holds for one address.
struct HeldLease
{
    HardwareAddress hardwareAddress;
    int duration;
    std::uint32_t endTime;

    bool operator==(const HeldLease& other) const
    {
        return hardwareAddress == other.hardwareAddress && duration == other.duration && endTime == other.endTime;
    }
    bool operator!=(const HeldLease& other) const { return !(*this == other); }
};
using LeasesByAddress = std::vector<std::optional<HeldLease> >;

// How far the child got: the changes it has made.
struct Progress
{
    std::atomic<std::uint64_t> made;
};

[[noreturn]] void RunChild(const std::string& fileName, unsigned int seed, Progress* progress)
{
    try
    {
        FakeClock clock(childTime);
        Settings settings;
        TransactionManager transactions;
        AddressManager manager(&settings, &transactions);
        manager.SetLeasesFileName(fileName);
        LeasesSaver saver(&manager, saveInterval);
        saver.Start();
        Changes changes(seed);
        SteadyClock::time_point paceStart;
        for (std::uint64_t index = 0;; ++index)
        {
            // The first grants go at full speed, the rest at the given rate.
            if (index == addressCount)
                paceStart = SteadyClock::now();
            if (index > addressCount && index % 32 == 0)
                std::this_thread::sleep_until(paceStart + std::chrono::microseconds((index - addressCount) * 1000000 /
                                                                                    changesPerSecond));
            const Change change = changes.Next();
            const IPv4Address address = IPv4Address::FromValue(firstAddress + change.address);
            if (change.kind == Change::Grant)
                manager.AddLease(Client(change.client), address, static_cast<int>(index));
            else if (change.kind == Change::Release)
                manager.ReleaseAddress(address);
            else
                manager.RemoveLease(address);
            progress->made.store(index + 1, std::memory_order_release);
        }
    }
    catch (...)
    {
    }
    _exit(1);
}

// The file's leases by address; a failure when it holds an address twice, an address the child
// never leased, or leases out of the order in which they were granted.
LeasesByAddress LoadFile(const std::string& fileName)
{
    LeasesByAddress file(addressCount);
    if (!Tools::FileExists(fileName))
        return file;
    FakeClock clock(childTime);
    Settings settings;
    TransactionManager transactions;
    AddressManager manager(&settings, &transactions);
    manager.LoadLeases(fileName);
    int twice = 0;
    int foreign = 0;
    int outOfOrder = 0;
    int lastDuration = -1;
    for (const Lease& lease : manager.GetLeases())
    {
        const std::uint32_t address = lease.GetIPAddress().GetValue() - firstAddress;
        if (address >= addressCount)
        {
            ++foreign;
            continue;
        }
        twice += file[address].has_value() ? 1 : 0;
        outOfOrder += lease.GetDuration() <= lastDuration ? 1 : 0;
        lastDuration = lease.GetDuration();
        file[address] = HeldLease{lease.GetHardwareAddress(), lease.GetDuration(), lease.GetEndTime()};
    }
    EXPECT_EQ(twice, 0) << "addresses held twice";
    EXPECT_EQ(foreign, 0) << "addresses never leased";
    EXPECT_EQ(outOfOrder, 0) << "leases out of order";
    return file;
}

// How old a change may be and still be missing from the file: a change made just after a copy
// is written by the save after the next interval. Saves take longer in some builds (sanitizers)
// than in others, so their time is measured; the rest is room for a loaded machine.
SteadyClock::duration Staleness()
{
    TestFolder folder;
    Settings settings;
    TransactionManager transactions;
    AddressManager manager(&settings, &transactions);
    for (std::uint32_t address = 0; address < addressCount; ++address)
        manager.AddLease(Client(address), IPv4Address::FromValue(firstAddress + address), 3600);
    const SteadyClock::time_point start = SteadyClock::now();
    manager.SaveLeases(folder.Path("leases"));
    const SteadyClock::duration save = SteadyClock::now() - start;
    return saveInterval + 4 * save + std::chrono::milliseconds(100);
}

// The numbers of changes, from 0 to last, after which the list held what the file holds.
std::vector<std::uint64_t> MomentsOf(const LeasesByAddress& file, unsigned int seed, std::uint64_t last)
{
    LeasesByAddress list(addressCount);
    std::uint64_t differences = 0;
    for (const std::optional<HeldLease>& lease : file)
        differences += lease.has_value() ? 1 : 0;
    std::vector<std::uint64_t> moments;
    if (differences == 0)
        moments.push_back(0);
    Changes changes(seed);
    for (std::uint64_t index = 0; index < last; ++index)
    {
        const Change change = changes.Next();
        std::optional<HeldLease>& held = list[change.address];
        const bool differed = held != file[change.address];
        if (change.kind == Change::Grant)
            held = HeldLease{Client(change.client), static_cast<int>(index),
                             static_cast<std::uint32_t>(childTime + static_cast<std::time_t>(index))};
        else if (change.kind == Change::Release && held)
            held->endTime = static_cast<std::uint32_t>(childTime - 1);
        else if (change.kind == Change::Remove)
            held.reset();
        differences = differences - (differed ? 1 : 0) + (held != file[change.address] ? 1 : 0);
        if (differences == 0)
            moments.push_back(index + 1);
    }
    return moments;
}
}

TEST(LeasesSaverKillTest, AKilledServerLeavesTheListOfOneRecentMoment)
{
    void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* progress = new (shared) Progress{};
    std::mt19937 random(20261219);
    const SteadyClock::duration staleness = Staleness();
    for (int round = 0; round < rounds && !HasFailure(); ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        TestFolder folder;
        const std::string fileName = folder.Path("leases");
        const unsigned int seed = static_cast<unsigned int>(random());
        const auto life = std::chrono::milliseconds(std::uniform_int_distribution<int>(40, 300)(random));
        progress->made.store(0);

        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            RunChild(fileName, seed, progress);
        // When the child had got how far.
        std::vector<std::pair<SteadyClock::time_point, std::uint64_t> > samples;
        const SteadyClock::time_point end = SteadyClock::now() + life;
        while (SteadyClock::now() < end)
        {
            samples.emplace_back(SteadyClock::now(), progress->made.load(std::memory_order_acquire));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const SteadyClock::time_point killed = SteadyClock::now();
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself";

        // Every change made before the kill less the staleness is due; one change may have
        // been under way.
        std::uint64_t due = 0;
        for (const auto& sample : samples)
            if (sample.first <= killed - staleness)
                due = sample.second;
        const std::uint64_t last = progress->made.load() + 1;
        const LeasesByAddress file = LoadFile(fileName);
        const std::vector<std::uint64_t> moments = MomentsOf(file, seed, last);
        const auto recent = std::lower_bound(moments.begin(), moments.end(), due);
        EXPECT_TRUE(recent != moments.end())
            << "the file matches " << moments.size() << " moments, the latest after "
            << (moments.empty() ? 0 : moments.back()) << " changes; due " << due << " of " << last - 1;
    }
    munmap(shared, sizeof(Progress));
}
