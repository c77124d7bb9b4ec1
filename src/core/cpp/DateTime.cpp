/*
 * Takes the local wall-clock time apart into calendar fields and formats them through strftime.
 * Now and ToString copy the same fields in opposite directions without adjusting them, so a stored
 * year of 124 prints as 2024.
 */
#include "DateTime.h"

#include <ctime>

DateTime::DateTime()
    : second(0), minute(0), hour(0), dayOfMonth(0), month(0), year(0), dayOfWeek(0), dayOfYear(0), daylightSavingTime(0)
{
}

DateTime DateTime::Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills this local struct; localtime would use a static buffer shared between
    // threads.
    localtime_r(&now, &local);
    DateTime result;
    result.second = local.tm_sec;
    result.minute = local.tm_min;
    result.hour = local.tm_hour;
    result.dayOfMonth = local.tm_mday;
    result.month = local.tm_mon;
    result.year = local.tm_year;
    result.dayOfWeek = local.tm_wday;
    result.dayOfYear = local.tm_yday;
    result.daylightSavingTime = local.tm_isdst;
    return result;
}

std::string DateTime::ToString() const
{
    std::tm fields{};
    fields.tm_sec = second;
    fields.tm_min = minute;
    fields.tm_hour = hour;
    fields.tm_mday = dayOfMonth;
    fields.tm_mon = month;
    fields.tm_year = year;
    fields.tm_wday = dayOfWeek;
    fields.tm_yday = dayOfYear;
    fields.tm_isdst = daylightSavingTime;
    char buffer[64];
    // A four-digit year gives 19 characters, well within the buffer.
    const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &fields);
    return std::string(buffer, length);
}
