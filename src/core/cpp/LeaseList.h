#pragma once

#include "AddressRuns.h"
#include "HardwareAddressKey.h"
#include "Lease.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// The leases in list order, indexed by address, by hardware address and by end time. Every
// address with an unexpired lease is held in the AddressRuns given at construction. Which
// leases count as unexpired is brought up to date by Sync (and by HasUnexpiredLease); between
// syncs it is kept as of the time of the last one.
class LeaseList
{
public:
    explicit LeaseList(AddressRuns& unexpiredAddresses);
    LeaseList(const LeaseList&) = delete;
    LeaseList& operator=(const LeaseList&) = delete;

    std::size_t Count() const;
    // Precondition: index < Count().
    const Lease& At(std::size_t index) const;
    std::vector<Lease> ToVector() const;
    template <typename Function>
    void ForEach(Function function) const
    {
        for (const auto& entry : entries)
            function(entry.second.lease);
    }

    // The list as it stood at one moment, each lease serialised, and its change count then.
    struct Snapshot
    {
        std::vector<std::vector<unsigned char> > records;
        std::uint64_t changeCount;
    };
    // Copies the list taking `lock` once for each part of at most `partSize` leases, and
    // serialises each part outside the lock: a thread changing the list meanwhile waits for one
    // part at most. The parts cover the leases that the list held when the copy began; the list
    // records the entries appended, expired or erased meanwhile, each as it stands after the
    // change. The hold that takes the last part takes these records too, and the copy replays
    // them outside the lock: it is then the list as it stood in that hold. Every change of the
    // list must be made under the same lock. Several copies may run at once.
    template <typename Lockable>
    Snapshot TakeSnapshot(Lockable& lock, std::size_t partSize) const
    {
        SnapshotCopy copy(*this, partSize);
        try
        {
            for (bool complete = false; !complete;)
            {
                {
                    std::lock_guard<Lockable> hold(lock);
                    complete = copy.TakePart();
                }
                copy.StorePart();
            }
        }
        catch (...)
        {
            std::lock_guard<Lockable> hold(lock);
            copy.StopRecording();
            throw;
        }
        return copy.Result();
    }

    void Append(const Lease& lease);
    void Assign(const std::vector<Lease>& newLeases);
    // The first lease of the address in list order; false when there is none.
    bool RemoveFirst(const IPv4Address& address);
    // The first lease of the client in list order; false when there is none.
    bool RemoveFirst(const HardwareAddress& hardwareAddress);
    bool ExpireFirst(const IPv4Address& address);
    // Index of the first lease of the client, expired or not; -1 when there is none.
    int FindFirstIndex(const HardwareAddress& hardwareAddress) const;
    // The first lease of the client, expired or not; nullptr when there is none.
    const Lease* FindFirst(const HardwareAddress& hardwareAddress) const;
    bool HasUnexpiredLease(const IPv4Address& address);
    // An unexpired lease of the address for a hardware address other than the one given.
    bool HasUnexpiredLeaseOfAnother(const IPv4Address& address, const HardwareAddress& hardwareAddress);
    void Sync();
    // Grows with every change of the list's content (not with the passing of time).
    std::uint64_t ChangeCount() const;

private:
    using Sequence = std::uint64_t;
    struct Entry
    {
        Lease lease;
        bool unexpired;
    };
    // List order with ranks: the n-th entry and the index of an entry in logarithmic time.
    using Entries = __gnu_pbds::tree<Sequence, Entry, std::less<Sequence>, __gnu_pbds::rb_tree_tag,
                                     __gnu_pbds::tree_order_statistics_node_update>;

    // An entry as it stands: none when it was erased.
    struct EntryState
    {
        Sequence sequence;
        std::optional<Lease> lease;
    };
    // The entries appended, expired or erased since a copy began, in the order of the changes.
    struct ChangeRecord
    {
        std::deque<EntryState> changes;
        // The whole list was replaced: the copy starts again.
        bool reassigned = false;
    };

    // One copy under way.
    class SnapshotCopy
    {
    public:
        SnapshotCopy(const LeaseList& list, std::size_t partSize);
        SnapshotCopy(const SnapshotCopy&) = delete;
        SnapshotCopy& operator=(const SnapshotCopy&) = delete;

        // Under the lock: takes the next leases in list order; true when the copy, with this
        // part stored, is the list as it stands now. The list then no longer records changes
        // for the copy.
        bool TakePart();
        // Outside the lock: serialises the part taken and stores it in the copy.
        void StorePart();
        // Under the lock; may be called again.
        void StopRecording();
        Snapshot Result();

    private:
        void Replay();

        const LeaseList& list;
        const std::size_t partSize;
        ChangeRecord record;
        bool recording;
        // The walk through the list goes on from here, up to the first entry appended after
        // the walk began.
        Sequence position;
        Sequence walkEnd;
        std::vector<EntryState> part;
        // The part taken begins a new walk: what was copied before is dropped.
        bool restarted;
        // Taken with the last part.
        std::deque<EntryState> changes;
        // The entries copied, in sequence order, and their records; an empty record (a lease
        // never serialises to none) for an entry erased since.
        std::vector<Sequence> sequences;
        std::vector<std::vector<unsigned char> > records;
        // The size of the list when the walk began.
        std::size_t expectedCount;
        std::uint64_t changeCount;
    };

    std::optional<Sequence> FirstOf(const IPv4Address& address) const;
    void Erase(Sequence sequence);
    void SetUnexpired(Entry& entry, bool unexpired);
    bool IsUnexpiredAt(const Lease& lease, std::uint32_t time) const;
    void Recheck(std::uint32_t from, std::uint32_t to);
    // lease: the entry as it stands after the change; nullptr when it was erased.
    void RecordChange(Sequence sequence, const Lease* lease);

    // The leases of one address, in list order, and how many of them are unexpired.
    struct AddressLeases
    {
        std::set<Sequence> sequences;
        unsigned int unexpired = 0;
    };

    AddressRuns& unexpiredAddresses;
    Entries entries;
    std::map<IPv4Address, AddressLeases> byAddress;
    std::map<HardwareAddressKey, std::set<Sequence> > byHardwareAddress;
    std::set<std::pair<std::uint32_t, Sequence> > byEndTime;
    Sequence nextSequence;
    std::uint32_t syncTime;
    std::uint64_t changeCount;
    // Of the copies under way.
    mutable std::vector<ChangeRecord*> changeRecords;
};
