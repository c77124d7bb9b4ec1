#pragma once

#include <string>

// A broken-down local calendar time, field for field as the C library's tm.
class DateTime
{
public:
    // All fields 0.
    DateTime();

    static DateTime Now();
    // "%Y-%m-%d %H:%M:%S", the same in every locale.
    std::string ToString() const;

private:
    int second;
    int minute;
    int hour;
    int dayOfMonth;
    int month;  // 0 to 11
    int year;   // since 1900
    int dayOfWeek;
    int dayOfYear;
    int daylightSavingTime;
};
