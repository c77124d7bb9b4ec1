#pragma once

// Guards the program's own invariants, never input from outside. Stays active in release
// builds: prints the condition, file and line, then aborts.
#define ZORVIK_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::AssertionFailed(#condition, __FILE__, __LINE__))

[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line) noexcept;
