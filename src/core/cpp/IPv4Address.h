#pragma once

#include "Serializable.h"

#include <cstdint>
#include <string>

// An IPv4 address, first octet most significant; 0.0.0.0 means "not set". Subnet masks are
// held elsewhere as prefix lengths (0 to 32) and become addresses through FromMaskLength.
class IPv4Address final : public Serializable
{
public:
    IPv4Address();
    IPv4Address(unsigned char octet0, unsigned char octet1, unsigned char octet2, unsigned char octet3);
    // Dotted text, blanks around it allowed; the empty text gives 0.0.0.0. Raises 17.
    explicit IPv4Address(std::string text);

    unsigned char operator[](unsigned int index) const;

    bool operator==(const IPv4Address& other) const;
    bool operator!=(const IPv4Address& other) const;
    bool operator<(const IPv4Address& other) const;
    bool operator<=(const IPv4Address& other) const;
    bool operator>(const IPv4Address& other) const;
    bool operator>=(const IPv4Address& other) const;

    bool IsZero() const;

    // The address n places further; raises 9 when the result leaves the address range.
    IPv4Address operator+(const int& n) const;
    IPv4Address& operator+=(const int& n);

    bool IsSubnetMask() const;
    // Raises 18 when the address is not a mask.
    unsigned char GetMaskLength() const;
    static std::uint32_t GetMaskValue(unsigned char subnetMask);
    static IPv4Address FromMaskLength(unsigned char subnetMask);
    IPv4Address GetBroadcastAddress(unsigned char subnetMask) const;

    // A new array of 16 characters; the caller releases it with delete[].
    char* ToCharArray() const;
    std::string ToString() const;

    std::vector<unsigned char> Serialize() const override;
    // Raises 40 for fewer than 4 bytes.
    void Deserialize(const std::vector<unsigned char>& serializedData) override;

    // The address as one number, first octet most significant, and back.
    static IPv4Address FromValue(std::uint32_t value);
    std::uint32_t GetValue() const;

private:
    unsigned char octets[4];
};
