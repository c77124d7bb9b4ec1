#include "AddressRuns.h"

#include "Assert.h"

void AddressRuns::Add(const IPv4Address& address)
{
    const std::lock_guard<std::mutex> lock(mutex);
    const std::uint32_t value = address.GetValue();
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
    const std::lock_guard<std::mutex> lock(mutex);
    const std::uint32_t value = address.GetValue();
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
    const std::lock_guard<std::mutex> lock(mutex);
    return holders.count(address.GetValue()) != 0;
}

std::optional<IPv4Address> AddressRuns::FirstFreeFrom(const IPv4Address& from) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    const std::uint32_t value = from.GetValue();
    const auto next = runs.upper_bound(value);
    if (next == runs.begin())
        return from;
    const auto run = std::prev(next);
    if (run->second < value)
        return from;
    if (run->second == UINT32_MAX)
        return std::nullopt;
    return IPv4Address::FromValue(run->second + 1);
}

void AddressRuns::Clear()
{
    const std::lock_guard<std::mutex> lock(mutex);
    holders.clear();
    runs.clear();
}
