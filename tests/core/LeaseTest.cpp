/*
 * Checks how a lease counts down and ends, and how it is turned into its binary record and back.
 * Where time matters, a FakeClock is set up before the lease is built, because Lease takes no
 * clock argument and reads the current time by itself. A record is a group of four items (start,
 * duration, hardware address, IP address), each led by its size in four bytes, lowest first.
 * Records are compared with literal bytes, read back, or damaged on purpose to see that reading
 * fails with code 40.
 */
#include "AddressReservation.h"
#include "ErrorCodes.h"
#include "FakeClock.h"
#include "Lease.h"

#include <gtest/gtest.h>

using Bytes = std::vector<unsigned char>;

namespace
{
const HardwareAddress mac("00:11:22:33:44:55");
const IPv4Address address(192, 168, 1, 240);

// A record built field by field: start, duration, hardware address item, address item.
Bytes Record(const Bytes& start, const Bytes& duration, const Bytes& hardware, const Bytes& ip)
{
    return Serializable::SerializeGroup({start, duration, hardware, ip});
}

const Bytes int8(8, 0);
// The type comes first in four bytes, lowest first, and the address fills the rest, so its length
// follows from the item size: 10 - 4 = 6.
const Bytes ethernet = {1, 0, 0, 0, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const Bytes ip = {192, 168, 1, 240};
}

TEST(LeaseTest, RemainingTimeAndExpiry)
{
    FakeClock clock(1300000000);
    Lease lease(mac, address, 3600);
    EXPECT_EQ(lease.GetRemainingTime(), 3600);
    EXPECT_FALSE(lease.IsExpired());
    // The last second still belongs to the lease: with 0 s left it has not expired, at -1 it has.
    clock.Advance(3600);
    EXPECT_EQ(lease.GetRemainingTime(), 0);
    EXPECT_FALSE(lease.IsExpired());
    clock.Advance(1);
    EXPECT_TRUE(lease.IsExpired());

    Lease ended(mac, address, 3600);
    ended.Expire();
    EXPECT_EQ(ended.GetRemainingTime(), -1);
    EXPECT_TRUE(ended.IsExpired());
    EXPECT_EQ(ended.GetDuration(), 3600);
    EXPECT_EQ(ended.GetHardwareAddress(), mac);
    EXPECT_EQ(ended.GetIPAddress(), address);
}

TEST(LeaseTest, ZeroDurationExpiresOneSecondLater)
{
    FakeClock clock(1300000000);
    Lease lease(mac, address, 0);
    EXPECT_FALSE(lease.IsExpired());
    clock.Advance(1);
    EXPECT_TRUE(lease.IsExpired());
}

TEST(LeaseTest, TimesWrapAtThirtyTwoBits)
{
    FakeClock clock(0x7FFFFFF0);
    Lease lease(mac, address, 3600);
    clock.Advance(100);  // the clock passes 2^31 - 1
    EXPECT_EQ(lease.GetRemainingTime(), 3500);
    lease.Expire();
    EXPECT_EQ(lease.GetRemainingTime(), -1);

    // The end of this lease lies beyond 2^32 as well: 2147483732 + 2147483647 = 4294967379. The
    // full duration must still be reported as left.
    Lease longest(mac, address, 0x7FFFFFFF);
    EXPECT_EQ(longest.GetRemainingTime(), 0x7FFFFFFF);
}

TEST(LeaseTest, SerializesToTheFortySixByteRecord)
{
    FakeClock clock(1300000000);
    // Four sizes of 4 bytes plus 8 + 8 + 10 + 4 bytes of data make 46. The start 1300000000 is
    // 0x4D7C6D00 and the duration 3600 is 0x0E10.
    const Bytes expected = {0x08, 0x00, 0x00, 0x00, 0x00, 0x6D, 0x7C, 0x4D, 0x00, 0x00, 0x00, 0x00,
                            0x08, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x0A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x11, 0x22, 0x33,
                            0x44, 0x55, 0x04, 0x00, 0x00, 0x00, 0xC0, 0xA8, 0x01, 0xF0};
    EXPECT_EQ(Lease(mac, address, 3600).Serialize(), expected);

    const Lease read(expected);
    EXPECT_EQ(read.GetRemainingTime(), 3600);
    EXPECT_EQ(read.GetDuration(), 3600);
    EXPECT_EQ(read.GetHardwareAddress(), mac);
    EXPECT_EQ(read.GetIPAddress(), address);
}

TEST(LeaseTest, NegativeDurationsAreSignExtended)
{
    const Bytes minusOne = Lease(mac, address, -1).Serialize();
    // The duration's data begins at byte 16, after the start item (4 + 8) and the duration's own
    // size (4).
    EXPECT_EQ(Bytes(minusOne.begin() + 16, minusOne.begin() + 24), Bytes(8, 0xFF));
    EXPECT_EQ(Lease(minusOne).GetDuration(), -1);

    const Bytes minusHour = Lease(mac, address, -3600).Serialize();
    EXPECT_EQ(Bytes(minusHour.begin() + 16, minusHour.begin() + 24),
              (Bytes{0xF0, 0xF1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(LeaseTest, RoundTripsHardwareAddressesOfEveryLength)
{
    FakeClock clock(1300000000);
    for (unsigned char length = 0; length <= HardwareAddress::MAX_LENGTH; ++length)
    {
        Bytes bytes(length);
        for (unsigned char i = 0; i < length; ++i)
            bytes[i] = static_cast<unsigned char>(0xA0 + i);
        const HardwareAddress hardware(bytes.data(), length, ATM_3);
        const Lease original(hardware, address, 77);
        // A second passes between building and reading, so a reader that took the current time as
        // the start would find 77 s left instead of 76.
        clock.Advance(1);
        const Lease read(original.Serialize());
        EXPECT_EQ(read.GetHardwareAddress(), hardware);
        EXPECT_EQ(read.GetIPAddress(), address);
        EXPECT_EQ(read.GetDuration(), 77);
        EXPECT_EQ(read.GetRemainingTime(), original.GetRemainingTime());
    }
}

TEST(LeaseTest, DamagedRecordsRaiseFileReadingError)
{
    // In order: an item too few, an item too many, wrong sizes for the two times, a hardware item
    // shorter than its type, one with 17 address bytes, types 0 and 22, a short IP address, and a
    // group that ends inside its first size.
    const Bytes damaged[] = {
        Serializable::SerializeGroup({int8, int8, ethernet}),
        Serializable::SerializeGroup({int8, int8, ethernet, ip, ip}),
        Record(Bytes(7), int8, ethernet, ip),
        Record(int8, Bytes(9), ethernet, ip),
        Record(int8, int8, {1, 0, 0}, ip),
        Record(int8, int8, Bytes(21, 1), ip),
        Record(int8, int8, {0, 0, 0, 0, 1, 2}, ip),
        Record(int8, int8, {22, 0, 0, 0, 1, 2}, ip),
        Record(int8, int8, ethernet, {192, 168, 1}),
        Bytes{8, 0, 0},
    };
    for (const Bytes& record : damaged)
        EXPECT_APP_ERROR(Lease{record}, 40);

    Lease lease(mac, address, 3600);
    // The record's items would give a duration of 0, so 3600 shows that nothing was taken over
    // before the error.
    EXPECT_APP_ERROR(lease.Deserialize(damaged[0]), 40);
    EXPECT_EQ(lease.GetDuration(), 3600);
}

TEST(LeaseTest, AddressItemBeyondFourBytesIsIgnored)
{
    EXPECT_EQ(Lease(Record(int8, int8, ethernet, {10, 0, 0, 5, 9, 9})).GetIPAddress(), IPv4Address(10, 0, 0, 5));
}

TEST(AddressReservationTest, KeepsBothValues)
{
    const AddressReservation reservation(mac, IPv4Address(192, 168, 1, 10));
    EXPECT_EQ(reservation.GetHardwareAddress(), mac);
    EXPECT_EQ(reservation.GetIPAddress(), IPv4Address(192, 168, 1, 10));
}
