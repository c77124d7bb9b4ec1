#pragma once

#include "AddressRuns.h"
#include "HardwareAddressKey.h"
#include "Lease.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <cstdint>
#include <map>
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

    // Calls function for at most count leases in list order, from the position given (0: the
    // first lease); the position to go on from, none after the last lease. A position stays
    // valid while the list changes: leases only ever join at the end.
    template <typename Function>
    std::optional<std::uint64_t> ForEachFrom(std::uint64_t position, std::size_t count, Function function) const
    {
        auto entry = entries.lower_bound(position);
        for (; entry != entries.end() && count > 0; ++entry, --count)
            function(entry->second.lease);
        return entry == entries.end() ? std::nullopt : std::optional<std::uint64_t>(entry->first);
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

    std::optional<Sequence> FirstOf(const IPv4Address& address) const;
    void Erase(Sequence sequence);
    void SetUnexpired(Entry& entry, bool unexpired);
    bool IsUnexpiredAt(const Lease& lease, std::uint32_t time) const;
    void Recheck(std::uint32_t from, std::uint32_t to);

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
};
