/*
 * Packs byte strings into one group, each behind a four-byte length, and unpacks them again; a
 * group whose lengths don't match its bytes must raise error 40.
 */
#include "ErrorCodes.h"
#include "Serializable.h"

#include <gtest/gtest.h>

using Bytes = std::vector<unsigned char>;

TEST(SerializableTest, GroupEncoding)
{
    const Bytes group = Serializable::SerializeGroup({{0x01, 0x02}, {}, {0x03}});
    EXPECT_EQ(group, (Bytes{2, 0, 0, 0, 1, 2, 0, 0, 0, 0, 1, 0, 0, 0, 3}));
    // The empty item is written as four zero bytes but dropped on reading, so three items come
    // back as two.
    EXPECT_EQ(Serializable::DeserializeGroup(group), (std::vector<Bytes>{{0x01, 0x02}, {0x03}}));
    EXPECT_TRUE(Serializable::SerializeGroup({}).empty());
    EXPECT_TRUE(Serializable::DeserializeGroup({}).empty());
}

TEST(SerializableTest, LengthIsLittleEndian)
{
    // 0x0102 is 258, a length that needs two bytes and so shows their order.
    const Bytes item(0x0102, 0xAB);
    const Bytes group = Serializable::SerializeGroup({item});
    ASSERT_EQ(group.size(), 4u + 0x0102);
    EXPECT_EQ(Bytes(group.begin(), group.begin() + 4), (Bytes{0x02, 0x01, 0, 0}));
    EXPECT_EQ(Serializable::DeserializeGroup(group), std::vector<Bytes>{item});
}

TEST(SerializableTest, RefusesDamagedGroups)
{
    // Cut-off lengths, lengths beyond the remaining bytes, and a huge length after an empty item.
    const Bytes damaged[] = {
        {1},
        {1, 0, 0},
        {5, 0, 0, 0, 1},
        {1, 0, 0, 0, 7, 0, 0},
        {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const Bytes& bytes : damaged)
        EXPECT_APP_ERROR(Serializable::DeserializeGroup(bytes), 40);
}
