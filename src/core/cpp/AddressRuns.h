#pragma once

#include "IPv4Address.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

// A counted set of addresses, each held by one or more holders, kept as runs of consecutive
// addresses so that the lowest free address from a point is found in logarithmic time. Every
// operation holds the object's own lock, so holders on different threads may share it.
class AddressRuns
{
public:
    AddressRuns() = default;
    AddressRuns(const AddressRuns&) = delete;
    AddressRuns& operator=(const AddressRuns&) = delete;

    void Add(const IPv4Address& address);
    // Precondition: the address is held.
    void Remove(const IPv4Address& address);
    bool Contains(const IPv4Address& address) const;
    // The lowest address from `from` on that nobody holds; none when all up to 255.255.255.255 are held.
    std::optional<IPv4Address> FirstFreeFrom(const IPv4Address& from) const;

private:
    mutable std::mutex mutex;
    std::unordered_map<std::uint32_t, unsigned int> holders;
    // First address of each run -> its last address.
    std::map<std::uint32_t, std::uint32_t> runs;
};
