#include "AddressRuns.h"

#include "Assert.h"

#include <iterator>
#include <utility>

void AddressRuns::Add(const IPv4Address& address)
{
    const std::lock_guard<std::mutex> lock(mutex);
    const std::uint32_t value = address.GetValue();
    if (holders[value]++ > 0)
        return;

    // Runs are widened or moved in place where they can be, so that most changes allocate nothing.
    const auto next = runs.upper_bound(value);
    // The address is in no run yet, so only the run after it and the one before it can touch it.
    const bool joinsNext = next != runs.end() && static_cast<std::uint64_t>(value) + 1 == next->first;
    if (next != runs.begin())
    {
        const auto previous = std::prev(next);
        if (static_cast<std::uint64_t>(previous->second) + 1 == value)
        {
            // Adding 13 to runs 10-12 and 14-20 closes the gap and leaves the single run 10-20.
            previous->second = joinsNext ? next->second : value;
            if (joinsNext)
                runs.erase(next);
            return;
        }
    }
    if (joinsNext)
    {
        // A map key cannot be changed in place, so the node is taken out, given its new start and
        // put back.
        auto node = runs.extract(next);
        node.key() = value;
        runs.insert(std::move(node));
        return;
    }
    runs.emplace(value, value);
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
    if (first < value)
    {
        run->second = value - 1;
        // Removing 15 from 10-20 leaves 10-14 and adds 16-20.
        if (value < last)
            runs.emplace_hint(std::next(run), value + 1, last);
    }
    else if (value < last)
    {
        auto node = runs.extract(run);
        node.key() = value + 1;
        runs.insert(std::move(node));
    }
    else
    {
        runs.erase(run);
    }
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
    // Runs do not touch, so the address after one is free: from 12 in run 10-20 the answer is 21.
    return IPv4Address::FromValue(run->second + 1);
}
