/*
 * Reads the time through one atomic function pointer, so the source can be swapped while other
 * threads read it.
 */
#include "Clock.h"

#include <atomic>

namespace
{
std::time_t SystemTime()
{
    return std::time(nullptr);
}

std::atomic<Clock::Source> source{&SystemTime};
}

std::time_t Clock::Now()
{
    return source.load(std::memory_order_relaxed)();
}

std::uint32_t Clock::Now32()
{
    return static_cast<std::uint32_t>(Now());
}

void Clock::SetSource(Source newSource)
{
    source.store(newSource ? newSource : &SystemTime, std::memory_order_relaxed);
}

std::int32_t Clock::ToSigned(std::uint32_t value)
{
    // Avoids an out-of-range cast: 0xFFFFFFFF inverts to 0 and gives -1, 0x80000000 gives
    // INT32_MIN.
    return value <= INT32_MAX ? static_cast<std::int32_t>(value) : -static_cast<std::int32_t>(~value) - 1;
}

std::int32_t Clock::Difference(std::uint32_t a, std::uint32_t b)
{
    return ToSigned(a - b);
}
