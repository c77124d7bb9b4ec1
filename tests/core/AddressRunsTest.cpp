#include "AddressRuns.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

// Against a counted map and a plain walk for the lowest free address, while runs grow, join,
// split and shrink at both ends; the top of the address space included.
TEST(AddressRunsTest, FindsTheLowestFreeAddressLikeAPlainWalk)
{
    // The second window ends at 0xffffffff, where a held tail leaves no free address.
    const std::uint32_t bases[] = {0x0a000000, 0xffffffe0};
    for (const std::uint32_t base : bases)
    {
        std::mt19937 random(base);
        AddressRuns runs;
        std::map<std::uint32_t, int> holders;
        for (int step = 0; step < 4000; ++step)
        {
            const std::uint32_t value = base + std::uniform_int_distribution<std::uint32_t>(0, 31)(random);
            if (std::uniform_int_distribution<int>(0, 99)(random) < 55)
            {
                runs.Add(IPv4Address::FromValue(value));
                ++holders[value];
            }
            else if (holders.count(value) != 0)
            {
                runs.Remove(IPv4Address::FromValue(value));
                if (--holders[value] == 0)
                    holders.erase(value);
            }
            // The test is for inequality because 0xffffffe0 + 32 wraps to 0; a less-than would
            // skip that window entirely.
            for (std::uint32_t from = base; from != base + 32; ++from)
            {
                std::uint32_t free = from;
                // The walk stops at the top address instead of wrapping to 0; the map then tells
                // whether that one is free.
                while (holders.count(free) != 0 && free != 0xffffffff)
                    ++free;
                const std::optional<IPv4Address> found = runs.FirstFreeFrom(IPv4Address::FromValue(from));
                if (holders.count(free) != 0)
                    ASSERT_FALSE(found.has_value()) << step;
                else
                    ASSERT_EQ(found, IPv4Address::FromValue(free)) << step << " from " << from;
                ASSERT_EQ(runs.Contains(IPv4Address::FromValue(from)), holders.count(from) != 0);
            }
        }
    }
}

// Freeing the last address of a run that ends at 255.255.255.255 leaves nothing beyond it.
TEST(AddressRunsTest, ARunSplitAtTheTopOfTheAddressSpace)
{
    AddressRuns runs;
    runs.Add(IPv4Address(255, 255, 255, 254));
    runs.Add(IPv4Address(255, 255, 255, 255));
    runs.Remove(IPv4Address(255, 255, 255, 255));
    EXPECT_FALSE(runs.Contains(IPv4Address(255, 255, 255, 255)));
    const struct
    {
        const char* from;
        const char* free;
    } cases[] = {
        {"10.0.0.0", "10.0.0.0"},
        {"255.255.255.224", "255.255.255.224"},
        {"255.255.255.254", "255.255.255.255"},
        {"255.255.255.255", "255.255.255.255"},
    };
    for (const auto& query : cases)
    {
        const std::optional<IPv4Address> found = runs.FirstFreeFrom(IPv4Address(query.from));
        EXPECT_EQ(found ? found->ToString() : "none", query.free) << "from " << query.from;
    }
}
