#pragma once

#include <cstdint>
#include <ctime>

// The clock of transactions and leases: whole seconds since 1970. Tests may put another source
// in place of the system clock.
class Clock
{
public:
    using Source = std::time_t (*)();

    static std::time_t Now();
    // The low 32 bits of Now(), for the wrap-around arithmetic of lease and transaction times.
    static std::uint32_t Now32();
    // nullptr puts the system clock back.
    static void SetSource(Source source);

    // The 32 bits read as a two's-complement number.
    static std::int32_t ToSigned(std::uint32_t value);
    // a - b modulo 2^32, read as a signed number.
    static std::int32_t Difference(std::uint32_t a, std::uint32_t b);
};
