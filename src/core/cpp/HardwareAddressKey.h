#pragma once

#include "HardwareAddress.h"

#include <array>

// A hardware address as plain bytes (type, length, address bytes) for ordered indexes: two keys
// are equal exactly when their addresses are.
class HardwareAddressKey
{
public:
    explicit HardwareAddressKey(const HardwareAddress& address) : bytes{}
    {
        bytes[0] = static_cast<unsigned char>(address.GetType());
        bytes[1] = address.GetLength();
        for (int i = 0; i < address.GetLength(); ++i)
            bytes[2 + i] = address[i];
    }

    bool operator<(const HardwareAddressKey& other) const { return bytes < other.bytes; }

private:
    std::array<unsigned char, 2 + HardwareAddress::MAX_LENGTH> bytes;
};
