#pragma once

#include "Clock.h"

#include <atomic>
#include <ctime>

// Puts a clock that moves only when told in place of the system clock, for its lifetime.
class FakeClock
{
public:
    explicit FakeClock(std::time_t start)
    {
        now = start;
        Clock::SetSource(&Read);
    }
    ~FakeClock() { Clock::SetSource(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Advance(std::time_t seconds) { now += seconds; }
    void Set(std::time_t time) { now = time; }

private:
    static std::time_t Read() { return now; }
    static inline std::atomic<std::time_t> now{0};
};
