/*
 * Stores a lease as a start second and a duration, and derives its end and remaining time from
 * them whenever asked, so no timer has to count down. Serialize and Deserialize share one fixed
 * order of four items, which must change in both together.
 */
#include "Lease.h"

#include "AppException.h"
#include "Clock.h"
#include "Tools.h"

namespace
{
constexpr std::size_t integerSize = 8;
constexpr std::size_t itemCount = 4;

std::vector<unsigned char> SerializeInt32(std::int32_t value)
{
    // Widening through the signed type keeps the sign: -1 becomes eight 0xFF bytes, and the low 32
    // bits read back as -1.
    return Tools::SerializeUInt64(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

std::int32_t DeserializeInt32(const std::vector<unsigned char>& item)
{
    if (item.size() != integerSize)
        throw AppException(ErrorFileReading);
    return Clock::ToSigned(static_cast<std::uint32_t>(Tools::DeserializeUInt64(item)));
}
}

Lease::Lease(const HardwareAddress& hardwareAddress, const IPv4Address& address, const int& duration)
    : startTime(Clock::ToSigned(Clock::Now32())),
      duration(duration),
      hardwareAddress(hardwareAddress),
      leasedAddress(address)
{
}

Lease::Lease(const std::vector<unsigned char>& serializedData) : startTime(0), duration(0)
{
    Deserialize(serializedData);
}

IPv4Address Lease::GetIPAddress() const
{
    return leasedAddress;
}

HardwareAddress Lease::GetHardwareAddress() const
{
    return hardwareAddress;
}

int Lease::GetDuration() const
{
    return duration;
}

int Lease::GetRemainingTime() const
{
    return Clock::Difference(GetEndTime(), Clock::Now32());
}

bool Lease::IsExpired() const
{
    // The end second itself still counts: with an end of 1000, the lease is valid at 1000 and
    // expired at 1001.
    return GetRemainingTime() < 0;
}

void Lease::Expire()
{
    // Moves the start and keeps the duration: at 1000 with a duration of 600 the start becomes 399
    // and the end 999.
    startTime = Clock::ToSigned(Clock::Now32() - static_cast<std::uint32_t>(duration) - 1u);
}

std::uint32_t Lease::GetEndTime() const
{
    // Unsigned addition wraps where signed addition would be undefined.
    return static_cast<std::uint32_t>(startTime) + static_cast<std::uint32_t>(duration);
}

std::vector<unsigned char> Lease::Serialize() const
{
    return SerializeGroup({SerializeInt32(startTime), SerializeInt32(duration), hardwareAddress.Serialize(),
                           leasedAddress.Serialize()});
}

void Lease::Deserialize(const std::vector<unsigned char>& serializedData)
{
    const std::vector<std::vector<unsigned char> > items = DeserializeGroup(serializedData);
    if (items.size() != itemCount)
        throw AppException(ErrorFileReading);
    const std::int32_t newStartTime = DeserializeInt32(items[0]);
    const std::int32_t newDuration = DeserializeInt32(items[1]);
    HardwareAddress newHardwareAddress;
    newHardwareAddress.Deserialize(items[2]);
    IPv4Address newAddress;
    newAddress.Deserialize(items[3]);

    // Decoding may throw at each item, so the members change only once all four are read.
    startTime = newStartTime;
    duration = newDuration;
    hardwareAddress = newHardwareAddress;
    leasedAddress = newAddress;
}
