#include "AddressRuns.h"

#include "Assert.h"

namespace
{
std::uint32_t ValueOf(const IPv4Address& address)
{
    return static_cast<std::uint32_t>(address[0]) << 24 | static_cast<std::uint32_t>(address[1]) << 16 |
           static_cast<std::uint32_t>(address[2]) << 8 | address[3];
}

IPv4Address AddressOf(std::uint32_t value)
{
    return IPv4Address(static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                       static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value));
}
}

void AddressRuns::Add(const IPv4Address& address)
{
    const std::uint32_t value = ValueOf(address);
    if (holders[value]++ > 0)
        return;

    std::uint32_t first = value;
    std::uint32_t last = value;
    const auto next = runs.upper_bound(value);
    if (next != runs.begin())
    {
        const auto previous = std::prev(next);
        if (static_cast<std::uint64_t>(previous->second) + 1 == value)
        {
            first = previous->first;
            runs.erase(previous);
        }
    }
    if (next != runs.end() && static_cast<std::uint64_t>(value) + 1 == next->first)
    {
        last = next->second;
        runs.erase(next);
    }
    runs.emplace(first, last);
}

void AddressRuns::Remove(const IPv4Address& address)
{
    const std::uint32_t value = ValueOf(address);
    const auto holder = holders.find(value);
    ZORVIK_ASSERT(holder != holders.end());
    if (--holder->second > 0)
        return;
    holders.erase(holder);

    const auto run = std::prev(runs.upper_bound(value));
    const std::uint32_t first = run->first;
    const std::uint32_t last = run->second;
    ZORVIK_ASSERT(first <= value && value <= last);
    runs.erase(run);
    if (first < value)
        runs.emplace(first, value - 1);
    if (value < last)
        runs.emplace(value + 1, last);
}

bool AddressRuns::Contains(const IPv4Address& address) const
{
    return holders.count(ValueOf(address)) != 0;
}

std::optional<IPv4Address> AddressRuns::FirstFreeFrom(const IPv4Address& from) const
{
    const std::uint32_t value = ValueOf(from);
    const auto next = runs.upper_bound(value);
    if (next == runs.begin())
        return from;
    const auto run = std::prev(next);
    if (run->second < value)
        return from;
    if (run->second == UINT32_MAX)
        return std::nullopt;
    return AddressOf(run->second + 1);
}

void AddressRuns::Clear()
{
    holders.clear();
    runs.clear();
}
