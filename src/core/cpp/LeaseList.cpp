/*
 * Keeps leases in a tree keyed by a growing sequence number, so key order is list order, and
 * points to them by that number from three indexes: address, hardware address and end time.
 * Changes go through Append, Assign, Erase and ExpireFirst, which update the tree, the indexes,
 * the per-address count of unexpired leases and the change count together. Sync moves the
 * reference time and rechecks just the leases whose state can have turned. SnapshotCopy walks the
 * tree in parts, while RecordChange notes for it what changes meanwhile, and replays those notes
 * at the end.
 */
#include "LeaseList.h"

#include "Assert.h"
#include "Clock.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace
{
// Half of the 32-bit time circle: an end less than this far ahead of a time counts as still to
// come, any other as past.
constexpr std::uint32_t halfCircle = 0x80000000u;
}

// The reference is kept, so the AddressRuns must outlive the list.
LeaseList::LeaseList(AddressRuns& unexpiredAddresses)
    : unexpiredAddresses(unexpiredAddresses), nextSequence(0), syncTime(Clock::Now32()), changeCount(0)
{
}

std::size_t LeaseList::Count() const
{
    return entries.size();
}

const Lease& LeaseList::At(std::size_t index) const
{
    ZORVIK_ASSERT(index < entries.size());
    return entries.find_by_order(index)->second.lease;
}

std::vector<Lease> LeaseList::ToVector() const
{
    std::vector<Lease> leases;
    leases.reserve(entries.size());
    ForEach([&leases](const Lease& lease) { leases.push_back(lease); });
    return leases;
}

// The entry goes in as not unexpired, and SetUnexpired then counts it; that call looks the address
// up in byAddress without a check, so the index must be filled first. The state is judged at
// syncTime, not now: a lease that ended between the two counts as unexpired until the next Sync,
// whose range covers its end.
void LeaseList::Append(const Lease& lease)
{
    ++changeCount;
    const Sequence sequence = nextSequence++;
    Entry& entry = entries.insert(std::make_pair(sequence, Entry{lease, false})).first->second;
    byAddress[lease.GetIPAddress()].sequences.insert(sequence);
    byHardwareAddress[HardwareAddressKey(lease.GetHardwareAddress())].insert(sequence);
    byEndTime.emplace(lease.GetEndTime(), sequence);
    SetUnexpired(entry, IsUnexpiredAt(lease, syncTime));
    RecordChange(sequence, &entry.lease);
}

void LeaseList::Assign(const std::vector<Lease>& newLeases)
{
    // Only this list's own addresses are taken out of the shared runs, and this must happen while
    // byAddress still tells which they are.
    for (const auto& addressLeases : byAddress)
        if (addressLeases.second.unexpired > 0)
            unexpiredAddresses.Remove(addressLeases.first);
    entries.clear();
    byAddress.clear();
    byHardwareAddress.clear();
    byEndTime.clear();
    syncTime = Clock::Now32();
    ++changeCount;
    // Marked before the appends below, so that RecordChange skips these records: the restarted
    // walk takes the new leases from the tree itself. nextSequence is not reset, so old and new
    // entries cannot share a number.
    for (ChangeRecord* record : changeRecords)
    {
        record->reassigned = true;
        record->changes.clear();
    }
    for (const Lease& lease : newLeases)
        Append(lease);
}

bool LeaseList::RemoveFirst(const IPv4Address& address)
{
    const std::optional<Sequence> first = FirstOf(address);
    if (first)
        Erase(*first);
    return first.has_value();
}

bool LeaseList::RemoveFirst(const HardwareAddress& hardwareAddress)
{
    const auto found = byHardwareAddress.find(HardwareAddressKey(hardwareAddress));
    if (found == byHardwareAddress.end())
        return false;
    // The set found here has at least one member, because Erase drops a set together with its last
    // sequence.
    Erase(*found->second.begin());
    return true;
}

bool LeaseList::ExpireFirst(const IPv4Address& address)
{
    const std::optional<Sequence> first = FirstOf(address);
    if (!first)
        return false;
    ++changeCount;
    Entry& entry = entries.find(*first)->second;
    // The end time is part of the index key, so the pair must go before Expire changes it;
    // afterwards it could not be found.
    byEndTime.erase({entry.lease.GetEndTime(), *first});
    entry.lease.Expire();
    byEndTime.emplace(entry.lease.GetEndTime(), *first);
    // With syncTime 100 and the clock at 105 the new end is 104, so the lease still counts as
    // unexpired here; the next Sync rechecks 100 to 104 and turns it.
    SetUnexpired(entry, IsUnexpiredAt(entry.lease, syncTime));
    RecordChange(*first, &entry.lease);
    return true;
}

int LeaseList::FindFirstIndex(const HardwareAddress& hardwareAddress) const
{
    const auto found = byHardwareAddress.find(HardwareAddressKey(hardwareAddress));
    if (found == byHardwareAddress.end())
        return -1;
    // The rank is the number of smaller sequences: with 4, 7 and 9 in the list, a first lease at 7
    // has index 1.
    return static_cast<int>(entries.order_of_key(*found->second.begin()));
}

// The pointer leads into the tree and is good until that entry is erased or the list assigned.
const Lease* LeaseList::FindFirst(const HardwareAddress& hardwareAddress) const
{
    const auto found = byHardwareAddress.find(HardwareAddressKey(hardwareAddress));
    if (found == byHardwareAddress.end())
        return nullptr;
    return &entries.find(*found->second.begin())->second.lease;
}

bool LeaseList::HasUnexpiredLease(const IPv4Address& address)
{
    Sync();
    const auto found = byAddress.find(address);
    return found != byAddress.end() && found->second.unexpired > 0;
}

bool LeaseList::HasUnexpiredLeaseOfAnother(const IPv4Address& address, const HardwareAddress& hardwareAddress)
{
    Sync();
    const auto found = byAddress.find(address);
    if (found == byAddress.end() || found->second.unexpired == 0)
        return false;
    for (const Sequence sequence : found->second.sequences)
    {
        const Entry& entry = entries.find(sequence)->second;
        if (entry.unexpired && entry.lease.GetHardwareAddress() != hardwareAddress)
            return true;
    }
    return false;
}

std::uint64_t LeaseList::ChangeCount() const
{
    return changeCount;
}

// Moving from 100 to 105 rechecks the ends 100 to 104, which have passed; an end of 105 is still
// valid. The second range, half a circle further, holds ends that were too far ahead to count as
// future. When the clock was set back, the old and new times swap roles and the same ranges turn
// the other way.
void LeaseList::Sync()
{
    const std::uint32_t now = Clock::Now32();
    if (now == syncTime)
        return;
    // A lease is unexpired at t when its end lies in the half circle [t, t + 2^31). Moving t
    // changes that only for the ends between the old and the new start of that half circle,
    // and between its old and new end.
    const bool forward = Clock::Difference(now, syncTime) > 0;
    const std::uint32_t from = forward ? syncTime : now;
    const std::uint32_t to = forward ? now : syncTime;
    syncTime = now;
    Recheck(from, to);
    Recheck(from + halfCircle, to + halfCircle);
}

std::optional<LeaseList::Sequence> LeaseList::FirstOf(const IPv4Address& address) const
{
    const auto found = byAddress.find(address);
    if (found == byAddress.end())
        return std::nullopt;
    return *found->second.sequences.begin();
}

void LeaseList::Erase(Sequence sequence)
{
    const auto found = entries.find(sequence);
    ZORVIK_ASSERT(found != entries.end());
    const Lease& lease = found->second.lease;
    // Needs the address's node in byAddress, which may be dropped just below.
    SetUnexpired(found->second, false);

    const auto addressLeases = byAddress.find(lease.GetIPAddress());
    addressLeases->second.sequences.erase(sequence);
    if (addressLeases->second.sequences.empty())
        byAddress.erase(addressLeases);
    const auto clientLeases = byHardwareAddress.find(HardwareAddressKey(lease.GetHardwareAddress()));
    clientLeases->second.erase(sequence);
    if (clientLeases->second.empty())
        byHardwareAddress.erase(clientLeases);
    byEndTime.erase({lease.GetEndTime(), sequence});
    // Last of the removals, since `lease` refers into this entry and supplies the keys for the
    // indexes above.
    entries.erase(found);
    ++changeCount;
    RecordChange(sequence, nullptr);
}

// The address enters the runs when its count goes from 0 to 1 and leaves when it returns to 0: of
// two unexpired leases, the first to expire leaves the address held. Precondition: byAddress has
// the entry's address.
void LeaseList::SetUnexpired(Entry& entry, bool unexpired)
{
    if (entry.unexpired == unexpired)
        return;
    entry.unexpired = unexpired;
    const IPv4Address address = entry.lease.GetIPAddress();
    unsigned int& count = byAddress.find(address)->second.unexpired;
    if (unexpired && count++ == 0)
        unexpiredAddresses.Add(address);
    if (!unexpired && --count == 0)
        unexpiredAddresses.Remove(address);
}

bool LeaseList::IsUnexpiredAt(const Lease& lease, std::uint32_t time) const
{
    return Clock::Difference(lease.GetEndTime(), time) >= 0;
}

// Brings the leases whose end lies in the circular range [from, to) up to date.
void LeaseList::Recheck(std::uint32_t from, std::uint32_t to)
{
    const auto recheck = [this](auto begin, auto end) {
        for (auto it = begin; it != end; ++it)
        {
            Entry& entry = entries.find(it->second)->second;
            SetUnexpired(entry, IsUnexpiredAt(entry.lease, syncTime));
        }
    };
    // Sequence 0 sorts first among equal end times, so all leases ending at `from` are included
    // and all ending at `to` are left out.
    const auto lower = byEndTime.lower_bound({from, 0});
    const auto upper = byEndTime.lower_bound({to, 0});
    if (from < to)
        recheck(lower, upper);
    else if (from > to)
    {
        // The range passes the top of the 32-bit numbers: from 0xFFFFFFFE to 3 covers the last two
        // values, then 0, 1 and 2.
        recheck(lower, byEndTime.end());
        recheck(byEndTime.begin(), upper);
    }
}

void LeaseList::RecordChange(Sequence sequence, const Lease* lease)
{
    for (ChangeRecord* record : changeRecords)
    {
        if (record->reassigned)
            continue;
        try
        {
            record->changes.push_back({sequence, lease ? std::optional<Lease>(*lease) : std::nullopt});
        }
        catch (const std::bad_alloc&)
        {
            // The change is made already; the copy starts again instead.
            record->reassigned = true;
            record->changes.clear();
        }
    }
}

LeaseList::SnapshotCopy::SnapshotCopy(const LeaseList& list, std::size_t partSize)
    : list(list),
      partSize(partSize),
      recording(false),
      position(0),
      walkEnd(0),
      restarted(false),
      expectedCount(0),
      changeCount(0)
{
    ZORVIK_ASSERT(partSize > 0);
    // Reserved here, outside the lock, so that filling a part under the lock does not have to grow
    // the vector.
    part.reserve(partSize);
}

bool LeaseList::SnapshotCopy::TakePart()
{
    if (!recording || record.reassigned)
    {
        // Registered before `recording` is set: if push_back throws, StopRecording finds nothing
        // to remove.
        if (!recording)
            list.changeRecords.push_back(&record);
        recording = true;
        restarted = record.reassigned;
        record.reassigned = false;
        // The entries appended from now on are recorded: the walk need not chase them.
        position = 0;
        walkEnd = list.nextSequence;
        expectedCount = list.entries.size();
    }
    part.clear();
    // Searches by number instead of keeping an iterator, as the entry at `position` may have been
    // erased between holds; the walk then goes on with the next one.
    auto entry = list.entries.lower_bound(position);
    for (; entry != list.entries.end() && entry->first < walkEnd && part.size() < partSize; ++entry)
        part.push_back({entry->first, entry->second.lease});
    if (entry != list.entries.end() && entry->first < walkEnd)
    {
        position = entry->first;
        return false;
    }
    // Every entry was taken in some hold or appended since the walk began, and every change
    // made since then is recorded.
    changes.swap(record.changes);
    changeCount = list.changeCount;
    StopRecording();
    return true;
}

void LeaseList::SnapshotCopy::StorePart()
{
    if (restarted)
    {
        sequences.clear();
        records.clear();
        restarted = false;
    }
    if (records.empty())
    {
        sequences.reserve(expectedCount);
        records.reserve(expectedCount);
    }
    // The walk goes in sequence order.
    for (const EntryState& taken : part)
    {
        // Both vectors grow in step, and the ascending order is what lets Replay use a binary
        // search.
        sequences.push_back(taken.sequence);
        records.push_back(taken.lease->Serialize());
    }
    part.clear();
    if (!changes.empty())
        Replay();
}

// Brings each entry changed during the copy to its state after its last change.
void LeaseList::SnapshotCopy::Replay()
{
    std::vector<EntryState> ordered(std::make_move_iterator(changes.begin()), std::make_move_iterator(changes.end()));
    changes.clear();
    // Stability keeps the changes of one entry in the order they were made, so the last of each
    // group is its final state. Expired 5, appended 9, erased 5 becomes 5, 5, 9: the first 5 is
    // skipped, the second empties the record, and 9 is added if walkEnd is 9 or less.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const EntryState& a, const EntryState& b) { return a.sequence < b.sequence; });
    for (std::size_t i = 0; i < ordered.size(); ++i)
    {
        const EntryState& change = ordered[i];
        if (i + 1 < ordered.size() && ordered[i + 1].sequence == change.sequence)
            continue;
        if (change.sequence >= walkEnd)
        {
            // Appended after every walked entry, in sequence order.
            if (change.lease)
            {
                sequences.push_back(change.sequence);
                records.push_back(change.lease->Serialize());
            }
            continue;
        }
        const auto at = std::lower_bound(sequences.begin(), sequences.end(), change.sequence);
        const bool walked = at != sequences.end() && *at == change.sequence;
        // The walk passed every entry that was there when it began and that the list still holds.
        ZORVIK_ASSERT(walked || !change.lease);
        // An erased entry gets an empty record instead of being cut out, which keeps the indexes
        // of `sequences` and `records` aligned. One erased before the walk reached it has no
        // record and needs nothing.
        if (walked)
            records[static_cast<std::size_t>(at - sequences.begin())] =
                change.lease ? change.lease->Serialize() : std::vector<unsigned char>();
    }
}

void LeaseList::SnapshotCopy::StopRecording()
{
    if (!recording)
        return;
    auto& underWay = list.changeRecords;
    // The list holds a plain pointer to `record`, so it must be taken out before this copy is
    // destroyed.
    underWay.erase(std::find(underWay.begin(), underWay.end(), &record));
    recording = false;
}

// Drops the records emptied by Replay in one pass and moves the rest out, so it can be called only
// once, after the last StorePart.
LeaseList::Snapshot LeaseList::SnapshotCopy::Result()
{
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const std::vector<unsigned char>& record) { return record.empty(); }),
                  records.end());
    return {std::move(records), changeCount};
}
