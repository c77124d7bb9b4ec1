/*
 * Checks HardwareAddress and the ClientIdentifier built from it: text parsing, comparison, copying
 * and the serialized form. Bad text or bytes must throw an AppException with a fixed code, while
 * out-of-range arguments from calling code trip an assertion. The identifier tests pin down that
 * the same client seen through its hardware address and through option 61 yields two different
 * values.
 */
#include "ClientIdentifier.h"
#include "ErrorCodes.h"
#include "HardwareAddress.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
const unsigned char ethernetBytes[] = {0x00, 0x1a, 0x2b, 0x4d, 0x5e, 0x6f};
}

TEST(HardwareAddressTest, ParsesText)
{
    const HardwareAddress expected(ethernetBytes, 6, Ethernet10Mb);
    // Colons and spaces are ignored wherever they stand, and the twelve hex digits left are
    // paired: "0:01a:2b4d:5e6f" becomes 001a2b4d5e6f. Output is in lower case with colons.
    for (const char* text : {"00:1A:2b:4D:5e:6F", "001a2b4d5e6f", "00 1a 2b 4d 5e 6f", "0:01a:2b4d:5e6f", " :001a2b4d5e6f:: "})
    {
        const HardwareAddress address{std::string(text)};
        EXPECT_EQ(address, expected) << text;
        EXPECT_EQ(address.GetType(), Ethernet10Mb);
        EXPECT_EQ(address.GetLength(), 6);
        EXPECT_EQ(address.ToString(), "00:1a:2b:4d:5e:6f");
    }
    // Hyphens and tabs do not count as separators, and the digits must make exactly six bytes, so
    // five, seven or none are refused.
    for (const char* text : {"00-1a-2b-4d-5e-6f", "00:1a:2b:4d:5e", "00:1a:2b:4d:5e:6g", "00:1a:2b:4d:5e:6f:00", "",
                             "00\t1a2b4d5e6f"})
        EXPECT_APP_ERROR(HardwareAddress{std::string(text)}, 20);
}

TEST(HardwareAddressTest, DefaultAndComparison)
{
    const HardwareAddress empty;
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty.GetType(), Ethernet10Mb);
    EXPECT_EQ(empty.ToString(), "");
    // The caller owns the array and must release it with delete[]; an empty address still yields a
    // terminated string.
    const std::unique_ptr<char[]> emptyText(empty.ToCharArray());
    EXPECT_STREQ(emptyText.get(), "");

    const HardwareAddress ethernet(ethernetBytes, 6, Ethernet10Mb);
    // Equality covers type and length as well as the bytes.
    EXPECT_NE(ethernet, HardwareAddress(ethernetBytes, 6, 6));
    EXPECT_NE(ethernet, HardwareAddress(ethernetBytes, 5, Ethernet10Mb));
    EXPECT_EQ(ethernet[5], 0x6f);
    const std::unique_ptr<char[]> text(ethernet.ToCharArray());
    EXPECT_STREQ(text.get(), "00:1a:2b:4d:5e:6f");
}

TEST(HardwareAddressTest, AssignmentReplacesTheValue)
{
    HardwareAddress address(ethernetBytes, 6, Ethernet10Mb);
    address = HardwareAddress();
    EXPECT_EQ(address.GetLength(), 0);
    EXPECT_EQ(address, HardwareAddress());

    HardwareAddress copy(address);
    // Changing the copy must leave the source empty.
    copy.Set(ethernetBytes, 6, ATM_3);
    EXPECT_EQ(address.GetLength(), 0);
    EXPECT_EQ(copy.GetType(), ATM_3);
    const HardwareAddress& self = copy;
    // Self-assignment must keep the bytes; an assignment that cleared its target first would lose
    // them.
    copy = self;
    EXPECT_EQ(copy, HardwareAddress(ethernetBytes, 6, ATM_3));
}

TEST(HardwareAddressTest, SerializedForm)
{
    // The type comes first as four bytes, lowest first, followed by the address bytes without a
    // length; the length follows from the total size.
    EXPECT_EQ(HardwareAddress(ethernetBytes, 6, Ethernet10Mb).Serialize(),
              (std::vector<unsigned char>{1, 0, 0, 0, 0x00, 0x1a, 0x2b, 0x4d, 0x5e, 0x6f}));

    unsigned char sixteen[16];
    for (unsigned char i = 0; i < 16; ++i)
        sixteen[i] = static_cast<unsigned char>(0xF0 + i);
    for (const HardwareAddress& original : {HardwareAddress(), HardwareAddress(sixteen, 16, ATM_3),
                                            HardwareAddress(sixteen, 1, 6)})
    {
        // Starts from a different six-byte value, so bytes, length or type left over from it would
        // show up in the comparison.
        HardwareAddress read(ethernetBytes, 6, Ethernet10Mb);
        read.Deserialize(original.Serialize());
        EXPECT_EQ(read, original) << original.ToString();
    }
}

TEST(HardwareAddressTest, RefusesDamagedBytes)
{
    // In turn: too short for the type, type 0, type 22, a type whose highest byte is set (so all
    // four bytes count), and 21 bytes, which would mean 17 address bytes where 16 is the limit.
    const std::vector<unsigned char> damaged[] = {
        {1, 0, 0},
        {0, 0, 0, 0, 1, 2},
        {22, 0, 0, 0, 1, 2},
        {1, 0, 0, 1, 1, 2},
        std::vector<unsigned char>(21, 1),
    };
    for (const auto& bytes : damaged)
    {
        HardwareAddress address(ethernetBytes, 6, Ethernet10Mb);
        EXPECT_APP_ERROR(address.Deserialize(bytes), 40);
        // A refused Deserialize leaves the old value untouched.
        EXPECT_EQ(address, HardwareAddress(ethernetBytes, 6, Ethernet10Mb));
    }
}

TEST(HardwareAddressDeathTest, PreconditionsAreAsserted)
{
    HardwareAddress address(ethernetBytes, 6, Ethernet10Mb);
    unsigned char seventeen[17] = {};
    EXPECT_DEATH(address.Set(seventeen, 17, Ethernet10Mb), "Assertion failed");
    EXPECT_DEATH(address.Set(ethernetBytes, 6, 22), "Assertion failed");
    EXPECT_DEATH(address[6], "Assertion failed");
}

TEST(ClientIdentifierTest, FormsOfOneClientDiffer)
{
    const HardwareAddress ethernet(ethernetBytes, 6, Ethernet10Mb);
    // Built from a hardware address, the identifier holds just the six address bytes. Option 61
    // data keeps its leading type byte and has seven, so the two never match for one client.
    const ClientIdentifier fromHardware(ethernet);
    const unsigned char option61[] = {0x01, 0x00, 0x1a, 0x2b, 0x4d, 0x5e, 0x6f};
    const ClientIdentifier fromOption(7, option61);

    EXPECT_EQ(fromHardware.GetLength(), 6);
    EXPECT_EQ(fromHardware[0], 0x00);
    EXPECT_EQ(fromOption.GetLength(), 7);
    EXPECT_EQ(fromOption[0], 0x01);
    EXPECT_NE(fromHardware, fromOption);
    EXPECT_EQ(fromOption, ClientIdentifier(7, option61));
    EXPECT_NE(fromOption, ClientIdentifier(6, option61));
}

TEST(ClientIdentifierTest, EmptyEqualsOnlyEmpty)
{
    const ClientIdentifier empty;
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty, ClientIdentifier(HardwareAddress()));
    EXPECT_NE(empty, ClientIdentifier(HardwareAddress(ethernetBytes, 6, Ethernet10Mb)));
    EXPECT_FALSE(empty != ClientIdentifier());
}

TEST(ClientIdentifierTest, CopiesAreDeep)
{
    unsigned char bytes[] = {0x01, 0x02, 0x03};
    ClientIdentifier original(3, bytes);
    // Changing the source buffer after construction must not reach the identifier.
    bytes[1] = 0xFF;
    ClientIdentifier copy = original;
    EXPECT_EQ(copy[1], 0x02);
    copy = ClientIdentifier(3, bytes);
    EXPECT_EQ(original[1], 0x02);
    EXPECT_NE(copy, original);
}

TEST(ClientIdentifierDeathTest, PreconditionsAreAsserted)
{
    const unsigned char one[] = {0x01};
    // A length of 1 is refused, though 0 is a valid empty identifier.
    EXPECT_DEATH(ClientIdentifier(1, one), "Assertion failed");
    EXPECT_DEATH(ClientIdentifier()[0], "Assertion failed");
}
