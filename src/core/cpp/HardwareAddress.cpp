/*
 * Keeps a hardware address as a type, a length and a fixed byte array, and converts it from and to
 * text and byte records. Parsed text and records end in Set, which asserts its preconditions;
 * input from outside is therefore checked beforehand and refused with an AppException. Bytes
 * beyond the length are kept at zero.
 */
#include "HardwareAddress.h"

#include "AppException.h"
#include "Assert.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr std::size_t typeSize = 4;

// Gives 0 to 15 for a digit of either case and -1 for other characters, so callers must test for a
// negative value before combining digits.
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}

HardwareAddress::HardwareAddress() : bytes{}, length(0), type(Ethernet10Mb) {}

HardwareAddress::HardwareAddress(const unsigned char* bytes, unsigned char length, int type)
    : bytes{}, length(0), type(Ethernet10Mb)
{
    Set(bytes, length, type);
}

HardwareAddress::HardwareAddress(std::string text) : bytes{}, length(0), type(Ethernet10Mb)
{
    std::string digits;
    // 00:1a:2b:3c:4d:5e and 001a2b3c4d5e both leave twelve digits. A dash is kept and so makes the
    // text fail.
    for (const char c : text)
        if (c != ':' && c != ' ')
            digits += c;
    if (digits.size() != 12)
        throw AppException(ErrorHardwareAddressText);

    unsigned char parsed[6];
    for (std::size_t i = 0; i < 6; ++i)
    {
        const int high = HexDigitValue(digits[2 * i]);
        const int low = HexDigitValue(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            throw AppException(ErrorHardwareAddressText);
        // The first digit is the high half: "1a" gives 1 * 16 + 10 = 26.
        parsed[i] = static_cast<unsigned char>(high * 16 + low);
    }
    Set(parsed, 6, Ethernet10Mb);
}

void HardwareAddress::Set(const unsigned char* newBytes, unsigned char newLength, int newType)
{
    ZORVIK_ASSERT(newLength <= MAX_LENGTH);
    ZORVIK_ASSERT(IsValidType(newType));
    ZORVIK_ASSERT(newLength == 0 || newBytes != nullptr);
    // memmove allows the source to lie within this object's own array, and the test keeps a null
    // pointer of length 0 away from it.
    if (newLength > 0)
        std::memmove(bytes, newBytes, newLength);
    // Clears what a longer earlier address left behind; a length of 6 clears ten bytes.
    std::memset(bytes + newLength, 0, MAX_LENGTH - newLength);
    length = newLength;
    type = newType;
}

unsigned char HardwareAddress::GetLength() const
{
    return length;
}

int HardwareAddress::GetType() const
{
    return type;
}

unsigned char HardwareAddress::operator[](int index) const
{
    ZORVIK_ASSERT(index >= 0 && index < length);
    return bytes[index];
}

bool HardwareAddress::operator==(const HardwareAddress& other) const
{
    // Comparing the lengths first lets memcmp look at the used bytes only.
    return length == other.length && type == other.type && std::memcmp(bytes, other.bytes, length) == 0;
}

bool HardwareAddress::operator!=(const HardwareAddress& other) const
{
    return !(*this == other);
}

char* HardwareAddress::ToCharArray() const
{
    const std::string text = ToString();
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

std::string HardwareAddress::ToString() const
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 3);
    for (unsigned char i = 0; i < length; ++i)
    {
        if (i > 0)
            text += ':';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

std::vector<unsigned char> HardwareAddress::Serialize() const
{
    std::vector<unsigned char> data;
    data.reserve(typeSize + length);
    const auto typeValue = static_cast<std::uint32_t>(type);
    // Lowest byte first, whatever the machine's byte order: type 1 is written as 1, 0, 0, 0.
    for (std::size_t i = 0; i < typeSize; ++i)
        data.push_back(static_cast<unsigned char>(typeValue >> (8 * i)));
    data.insert(data.end(), bytes, bytes + length);
    return data;
}

void HardwareAddress::Deserialize(const std::vector<unsigned char>& serializedData)
{
    // These bounds keep the length computed below between 0 and MAX_LENGTH; a record of just 4
    // bytes is an address of length 0.
    if (serializedData.size() < typeSize || serializedData.size() > typeSize + MAX_LENGTH)
        throw AppException(ErrorFileReading);
    std::uint32_t typeValue = 0;
    for (std::size_t i = 0; i < typeSize; ++i)
        typeValue |= static_cast<std::uint32_t>(serializedData[i]) << (8 * i);
    if (!IsValidType(typeValue))
        throw AppException(ErrorFileReading);
    // Reached only after both checks, so a refused record leaves the address unchanged. A record
    // of 10 bytes gives a length of 6.
    Set(serializedData.data() + typeSize, static_cast<unsigned char>(serializedData.size() - typeSize),
        static_cast<int>(typeValue));
}

bool HardwareAddress::IsValidType(long type)
{
    return type >= Ethernet10Mb && type <= ATM_3;
}
