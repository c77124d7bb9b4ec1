/*
 * Holds an address as four octets and does comparisons, arithmetic and mask work on the 32-bit
 * number GetValue makes of them; FromValue leads back. With the first octet most significant, the
 * order of the numbers is the order of the addresses. Text and byte records work on the octets
 * directly, and bad input is refused with an AppException.
 */
#include "IPv4Address.h"

#include "AppException.h"
#include "Assert.h"
#include "Tools.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr std::size_t maxTextLength = 15;
}

IPv4Address::IPv4Address() : octets{0, 0, 0, 0} {}

IPv4Address::IPv4Address(unsigned char octet0, unsigned char octet1, unsigned char octet2, unsigned char octet3)
    : octets{octet0, octet1, octet2, octet3}
{
}

IPv4Address::IPv4Address(std::string text) : octets{0, 0, 0, 0}
{
    // Trimming comes before the length test, so surrounding blanks don't count towards the 15
    // characters.
    Tools::Trim(text);
    if (text.empty())
        return;
    if (text.size() > maxTextLength)
        throw AppException(ErrorAddressText);
    // With only digits and dots let through, no piece can carry a sign, and the value needs only
    // an upper limit below.
    for (const char c : text)
        if (c != '.' && (c < '0' || c > '9'))
            throw AppException(ErrorAddressText);

    const std::vector<std::string> pieces = Tools::Split(text, '.');
    if (pieces.size() != 4)
        throw AppException(ErrorAddressText);
    // Four non-empty pieces in 15 characters hold at most 9 digits each: no overflow.
    for (const std::string& piece : pieces)
        if (piece.empty())
            throw AppException(ErrorAddressText);
    for (std::size_t i = 0; i < 4; ++i)
    {
        const int value = Tools::StringToInt(pieces[i]);
        if (value > 255)
            throw AppException(ErrorAddressText);
        octets[i] = static_cast<unsigned char>(value);
    }
}

unsigned char IPv4Address::operator[](unsigned int index) const
{
    ZORVIK_ASSERT(index < 4);
    return octets[index];
}

bool IPv4Address::operator==(const IPv4Address& other) const
{
    return GetValue() == other.GetValue();
}

bool IPv4Address::operator!=(const IPv4Address& other) const
{
    return !(*this == other);
}

bool IPv4Address::operator<(const IPv4Address& other) const
{
    return GetValue() < other.GetValue();
}

bool IPv4Address::operator<=(const IPv4Address& other) const
{
    return GetValue() <= other.GetValue();
}

bool IPv4Address::operator>(const IPv4Address& other) const
{
    return GetValue() > other.GetValue();
}

bool IPv4Address::operator>=(const IPv4Address& other) const
{
    return GetValue() >= other.GetValue();
}

bool IPv4Address::IsZero() const
{
    return GetValue() == 0;
}

IPv4Address IPv4Address::operator+(const int& n) const
{
    const std::int64_t sum = static_cast<std::int64_t>(GetValue()) + n;
    if (sum < 0 || sum > static_cast<std::int64_t>(UINT32_MAX))
        throw AppException(ErrorAddressOverflow);
    return FromValue(static_cast<std::uint32_t>(sum));
}

// An overflow is thrown before the assignment, so the address then keeps its value.
IPv4Address& IPv4Address::operator+=(const int& n)
{
    *this = *this + n;
    return *this;
}

bool IPv4Address::IsSubnetMask() const
{
    const std::uint32_t value = GetValue();
    return value != 0 && Tools::IsPowerOfTwo(0u - value);
}

unsigned char IPv4Address::GetMaskLength() const
{
    if (!IsSubnetMask())
        throw AppException(ErrorNotSubnetMask);
    unsigned char length = 0;
    // A mask's one bits are contiguous from the top, so the shifts needed to reach zero equal
    // their number: 24 for 255.255.255.0.
    for (std::uint32_t value = GetValue(); value != 0; value <<= 1)
        ++length;
    return length;
}

std::uint32_t IPv4Address::GetMaskValue(unsigned char subnetMask)
{
    ZORVIK_ASSERT(subnetMask <= 32);
    // Shifting a 32-bit value by 32 is undefined, so length 0 is handled apart. Length 24 shifts
    // by 8 and gives 0xFFFFFF00.
    return subnetMask == 0 ? 0 : UINT32_MAX << (32 - subnetMask);
}

IPv4Address IPv4Address::FromMaskLength(unsigned char subnetMask)
{
    return FromValue(GetMaskValue(subnetMask));
}

IPv4Address IPv4Address::GetBroadcastAddress(unsigned char subnetMask) const
{
    return FromValue(GetValue() | ~GetMaskValue(subnetMask));
}

char* IPv4Address::ToCharArray() const
{
    const std::string text = ToString();
    char* copy = new char[16];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

std::string IPv4Address::ToString() const
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
    return text;
}

std::vector<unsigned char> IPv4Address::Serialize() const
{
    return std::vector<unsigned char>(octets, octets + 4);
}

void IPv4Address::Deserialize(const std::vector<unsigned char>& serializedData)
{
    // A longer record is accepted; the bytes after the fourth are ignored.
    if (serializedData.size() < 4)
        throw AppException(ErrorFileReading);
    std::memcpy(octets, serializedData.data(), 4);
}

IPv4Address IPv4Address::FromValue(std::uint32_t value)
{
    return IPv4Address(static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                       static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value));
}

std::uint32_t IPv4Address::GetValue() const
{
    // Each octet is widened before its shift: it would otherwise be promoted to int, where 192 <<
    // 24 does not fit.
    return static_cast<std::uint32_t>(octets[0]) << 24 | static_cast<std::uint32_t>(octets[1]) << 16 |
           static_cast<std::uint32_t>(octets[2]) << 8 | octets[3];
}
