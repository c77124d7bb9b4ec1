#include "ClientIdentifierIndex.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace
{
// Lengths 0 (no hardware address, no option 61), 2 and up to 255.
ClientIdentifier Identifier(int number)
{
    static const unsigned char lengths[] = {2, 7, 16, 17, 255};
    if (number == 0)
        return ClientIdentifier();
    std::vector<unsigned char> bytes(lengths[number % 5], 0x5a);
    bytes[0] = static_cast<unsigned char>(number);
    bytes[1] = static_cast<unsigned char>(number >> 8);
    return ClientIdentifier(static_cast<unsigned char>(bytes.size()), bytes.data());
}
}

// Against a counted map, through growth and many removals that close gaps in the probe runs.
TEST(ClientIdentifierIndexTest, CountsLikeAPlainMap)
{
    std::mt19937 random(7);
    constexpr int identifierCount = 600;
    ClientIdentifierIndex index;
    std::map<int, int> counts;
    for (int step = 0; step < 6000; ++step)
    {
        const int number = std::uniform_int_distribution<int>(0, identifierCount - 1)(random);
        // Adds win early, removals later, so the table fills and then empties again.
        const bool add = std::uniform_int_distribution<int>(0, 99)(random) < (step < 3000 ? 70 : 30);
        if (add)
        {
            index.Add(Identifier(number));
            ++counts[number];
        }
        else if (counts.count(number) != 0)
        {
            index.Remove(Identifier(number));
            if (--counts[number] == 0)
                counts.erase(number);
        }
        if (step % 50 != 0)
            continue;
        for (int other = 0; other < identifierCount; ++other)
            ASSERT_EQ(index.Contains(Identifier(other)), counts.count(other) != 0) << step << " " << other;
    }
}
