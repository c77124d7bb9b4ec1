#pragma once

#include "HardwareAddress.h"

#include <cstdint>

// The Ethernet address of the numbered client: 02:00 and the number's four bytes.
inline HardwareAddress BenchClient(std::uint32_t number)
{
    const unsigned char bytes[] = {0x02, 0x00, static_cast<unsigned char>(number >> 24),
                                   static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 8),
                                   static_cast<unsigned char>(number)};
    return HardwareAddress(bytes, 6, Ethernet10Mb);
}
