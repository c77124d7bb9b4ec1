/*
 * Checks IPv4Address as text, number, mask and bytes. Bad text, overflow, a non-mask and short
 * input each throw an AppException with its own code. Several tests go out and back, such as
 * length to mask to length, and a failed read must leave the old value in place.
 */
#include "ErrorCodes.h"
#include "IPv4Address.h"

#include <gtest/gtest.h>

#include <memory>

TEST(IPv4AddressTest, ParsesText)
{
    const struct
    {
        const char* text;
        IPv4Address expected;
    } cases[] = {
        {" 192.168.1.1 ", IPv4Address(192, 168, 1, 1)},
        {"", IPv4Address()},
        {"   ", IPv4Address()},
        {"192..168.1.1", IPv4Address(192, 168, 1, 1)},
        {"192.168.001.010", IPv4Address(192, 168, 1, 10)},
        {"000000001.2.3.4", IPv4Address(1, 2, 3, 4)},
        {"255.255.255.255", IPv4Address(255, 255, 255, 255)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IPv4Address(c.text), c.expected) << c.text;
}

TEST(IPv4AddressTest, RefusesBadText)
{
    // Dots at either end, signs, tabs, inner spaces and non-ASCII bytes are refused, as are too
    // few or too many parts.
    for (const char* text : {".192.168.1", "192.168.1.1.", "1.2.3", "1.2.3.4.5", "256.1.1.1", "+1.2.3.4", "1.2.3.4\t",
                             "0000000001.2.3.4", "1.2.3.4 5", "1.2.3.a", "1.2.3.\xC4\x85", "....",
                             "5.3764241184.7.", ".1234567890.1.1"})
        EXPECT_APP_ERROR(IPv4Address{std::string(text)}, 17);
}

TEST(IPv4AddressTest, ArithmeticCarriesAndRefusesOverflow)
{
    // The address acts as one 32-bit number, so a carry crosses octets: 1.255 + 1 becomes 2.0.
    EXPECT_EQ(IPv4Address(192, 168, 1, 255) + 1, IPv4Address(192, 168, 2, 0));
    EXPECT_EQ(IPv4Address(200, 0, 255, 255) + 1, IPv4Address(200, 1, 0, 0));
    EXPECT_EQ(IPv4Address(10, 0, 0, 0) + (-1), IPv4Address(9, 255, 255, 255));
    EXPECT_EQ(IPv4Address(0, 0, 0, 0) + 2147483647, IPv4Address(127, 255, 255, 255));
    // Stepping past either end throws 9 and does not wrap around to the other.
    EXPECT_APP_ERROR(IPv4Address(255, 255, 255, 255) + 1, 9);
    EXPECT_APP_ERROR(IPv4Address() + (-1), 9);

    IPv4Address address(10, 0, 0, 254);
    address += 1;
    EXPECT_EQ(address, IPv4Address(10, 0, 0, 255));
    EXPECT_APP_ERROR(IPv4Address(255, 255, 255, 255) += 1, 9);
}

TEST(IPv4AddressTest, OrdersOctetByOctet)
{
    EXPECT_LT(IPv4Address(9, 255, 255, 255), IPv4Address(10, 0, 0, 0));
    EXPECT_LE(IPv4Address(10, 0, 0, 0), IPv4Address(10, 0, 0, 0));
    EXPECT_GT(IPv4Address(200, 0, 0, 0), IPv4Address(100, 255, 255, 255));
    EXPECT_GE(IPv4Address(1, 0, 0, 1), IPv4Address(1, 0, 0, 0));
    EXPECT_NE(IPv4Address(1, 2, 3, 4), IPv4Address(4, 3, 2, 1));
    EXPECT_TRUE(IPv4Address().IsZero());
    EXPECT_FALSE(IPv4Address(0, 0, 0, 1).IsZero());
}

TEST(IPv4AddressTest, MaskLengths)
{
    const struct
    {
        IPv4Address mask;
        int length;
    } cases[] = {
        {IPv4Address(255, 255, 255, 0), 24}, {IPv4Address(255, 255, 255, 248), 29},
        {IPv4Address(255, 255, 255, 254), 31}, {IPv4Address(255, 255, 255, 255), 32},
        {IPv4Address(128, 0, 0, 0), 1},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(c.mask.IsSubnetMask()) << c.mask.ToString();
        EXPECT_EQ(c.mask.GetMaskLength(), c.length) << c.mask.ToString();
    }
    for (const IPv4Address& notMask : {IPv4Address(), IPv4Address(255, 0, 255, 0), IPv4Address(0, 0, 0, 255)})
    {
        EXPECT_FALSE(notMask.IsSubnetMask()) << notMask.ToString();
        EXPECT_APP_ERROR(notMask.GetMaskLength(), 18);
    }
}

TEST(IPv4AddressTest, MasksFromLengthsRoundTrip)
{
    // Length 0 is an edge case: shifting a 32-bit value by 32 is undefined in C++, so it cannot
    // come from a plain shift.
    EXPECT_EQ(IPv4Address::GetMaskValue(0), 0u);
    EXPECT_EQ(IPv4Address::GetMaskValue(31), 0xFFFFFFFEu);
    EXPECT_EQ(IPv4Address::GetMaskValue(32), 0xFFFFFFFFu);
    EXPECT_EQ(IPv4Address::FromMaskLength(31), IPv4Address(255, 255, 255, 254));
    EXPECT_EQ(IPv4Address::FromMaskLength(0), IPv4Address());
    for (unsigned char k = 1; k <= 32; ++k)
    {
        const IPv4Address mask = IPv4Address::FromMaskLength(k);
        EXPECT_EQ(mask.GetMaskLength(), k);
        EXPECT_EQ(IPv4Address::FromMaskLength(mask.GetMaskLength()), mask);
    }
}

TEST(IPv4AddressTest, BroadcastAddress)
{
    const IPv4Address address(192, 168, 1, 17);
    // Sets the host bits: with 24 the last octet 17 becomes 255, with 32 there are none to set,
    // and with 0 all bits are host bits.
    EXPECT_EQ(address.GetBroadcastAddress(24), IPv4Address(192, 168, 1, 255));
    EXPECT_EQ(address.GetBroadcastAddress(32), address);
    EXPECT_EQ(address.GetBroadcastAddress(0), IPv4Address(255, 255, 255, 255));
}

TEST(IPv4AddressTest, TextAndBytes)
{
    const IPv4Address address(192, 168, 0, 254);
    EXPECT_EQ(address.ToString(), "192.168.0.254");
    const std::unique_ptr<char[]> text(IPv4Address(255, 255, 255, 255).ToCharArray());
    EXPECT_STREQ(text.get(), "255.255.255.255");
    EXPECT_EQ(address[0], 192);
    EXPECT_EQ(address[3], 254);

    EXPECT_EQ(address.Serialize(), (std::vector<unsigned char>{192, 168, 0, 254}));
    IPv4Address read;
    // The first four bytes are used and the fifth is ignored. Fewer than four throw 40 and keep
    // the old address.
    read.Deserialize({10, 1, 2, 3, 99});
    EXPECT_EQ(read, IPv4Address(10, 1, 2, 3));
    EXPECT_APP_ERROR(read.Deserialize({1, 2, 3}), 40);
    EXPECT_EQ(read, IPv4Address(10, 1, 2, 3));
}
