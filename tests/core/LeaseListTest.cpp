#include "AddressRuns.h"
#include "FakeClock.h"
#include "LeaseList.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
using Records = std::vector<std::vector<unsigned char> >;

HardwareAddress Client(unsigned int number)
{
    const unsigned char bytes[] = {0x02, 0x00, 0x00, 0x00, static_cast<unsigned char>(number >> 8),
                                   static_cast<unsigned char>(number)};
    return HardwareAddress(bytes, 6, Ethernet10Mb);
}

Records RecordsOf(const LeaseList& list)
{
    Records records;
    list.ForEach([&records](const Lease& lease) { records.push_back(lease.Serialize()); });
    return records;
}

// Stands for the lock of the list: each time it is taken it first makes the next change, as
// another thread would between two holds of a copy, then notes what the list holds.
class ChangingLock
{
public:
    ChangingLock(const LeaseList& list, std::vector<std::function<void()> > changes)
        : list(list), changes(std::move(changes))
    {
    }

    void lock()
    {
        if (holds++ < changes.size())
            changes[holds - 1]();
        held[list.ChangeCount()] = RecordsOf(list);
    }
    void unlock() {}

    std::size_t holds = 0;
    // What the list held in a hold, by its change count then.
    std::map<std::uint64_t, Records> held;

private:
    const LeaseList& list;
    std::vector<std::function<void()> > changes;
};

// Random changes of every kind: grants (an address leased again goes to the end of the list),
// releases, removals and, seldom, a new list.
class RandomChanges
{
public:
    RandomChanges(LeaseList& list, unsigned int seed) : list(list), random(seed) {}

    std::function<void()> Next()
    {
        const IPv4Address address(10, 0, 0, static_cast<unsigned char>(Pick(40)));
        const int duration = Pick(10000);
        switch (Pick(20))
        {
        case 0:
            return [this, duration] {
                std::vector<Lease> leases;
                for (unsigned char i = 0; i < 25; ++i)
                    leases.emplace_back(Client(i), IPv4Address(10, 0, 0, i), duration);
                list.Assign(leases);
            };
        case 1: case 2: case 3: case 4:
            return [this, address] { list.ExpireFirst(address); };
        case 5: case 6: case 7: case 8:
            return [this, address] { list.RemoveFirst(address); };
        default:
            return [this, address, duration] {
                list.RemoveFirst(address);
                list.Append(Lease(Client(static_cast<unsigned int>(duration)), address, duration));
            };
        }
    }
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

private:
    LeaseList& list;
    std::mt19937 random;
};
}

TEST(LeaseListTest, ASnapshotIsTheListAsItStoodInTheHoldThatEndedIt)
{
    FakeClock clock(1300000000);
    for (unsigned int seed = 0; seed < 200; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        AddressRuns unexpired;
        LeaseList list(unexpired);
        RandomChanges changes(list, seed);
        for (int i = changes.Pick(30); i > 0; --i)
            changes.Next()();
        const std::size_t partSize = 1 + static_cast<std::size_t>(changes.Pick(6));

        // Some holds make no change; some start another copy, with changes of its own, while
        // this one is under way.
        std::vector<std::function<void()> > script;
        for (int i = changes.Pick(40); i > 0; --i)
        {
            if (changes.Pick(10) == 0)
            {
                script.push_back([] {});
                continue;
            }
            if (changes.Pick(15) == 0)
            {
                script.push_back([&list, &changes, partSize] {
                    std::vector<std::function<void()> > inner;
                    for (int j = changes.Pick(10); j > 0; --j)
                        inner.push_back(changes.Next());
                    ChangingLock innerLock(list, inner);
                    const LeaseList::Snapshot snapshot = list.TakeSnapshot(innerLock, partSize);
                    EXPECT_EQ(snapshot.records, innerLock.held[snapshot.changeCount]) << "the inner copy";
                });
                continue;
            }
            script.push_back(changes.Next());
        }

        ChangingLock lock(list, script);
        const LeaseList::Snapshot snapshot = list.TakeSnapshot(lock, partSize);
        // Changes are made only while the lock is taken: the list is still as it stood in the
        // last hold.
        EXPECT_EQ(snapshot.changeCount, list.ChangeCount());
        EXPECT_EQ(snapshot.records, RecordsOf(list));
    }
}

TEST(LeaseListTest, ASnapshotIsTakenInParts)
{
    AddressRuns unexpired;
    LeaseList list(unexpired);
    for (unsigned char i = 0; i < 10; ++i)
        list.Append(Lease(Client(i), IPv4Address(10, 0, 0, i), 3600));
    const struct
    {
        std::size_t partSize;
        std::size_t holds;
    } cases[] = {{1, 10}, {3, 4}, {5, 2}, {10, 1}, {20, 1}};
    for (const auto& step : cases)
    {
        ChangingLock lock(list, {});
        EXPECT_EQ(list.TakeSnapshot(lock, step.partSize).records.size(), 10u);
        EXPECT_EQ(lock.holds, step.holds) << "parts of " << step.partSize;
    }
}

TEST(LeaseListTest, ACopyDoesNotChaseLeasesAppendedWhileItIsUnderWay)
{
    AddressRuns unexpired;
    LeaseList list(unexpired);
    unsigned int next = 0;
    const auto append = [&list, &next] {
        list.Append(Lease(Client(next), IPv4Address::FromValue(0x0a000000 + next), 3600));
        ++next;
    };
    for (int i = 0; i < 10; ++i)
        append();
    // Every hold appends more leases than a part takes.
    std::vector<std::function<void()> > script(1000, [&append] {
        for (int i = 0; i < 3; ++i)
            append();
    });
    ChangingLock lock(list, script);
    const LeaseList::Snapshot snapshot = list.TakeSnapshot(lock, 2);
    EXPECT_EQ(lock.holds, 7u);  // the 13 leases there in the first hold, two at a time
    EXPECT_EQ(snapshot.records, lock.held[snapshot.changeCount]);
    EXPECT_EQ(snapshot.records.size(), 31u);
}
