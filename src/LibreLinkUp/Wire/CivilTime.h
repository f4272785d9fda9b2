#pragma once

#include <cstdint>
#include <string_view>

// Calendar arithmetic on the proleptic Gregorian calendar, for reading the service's
// date texts without a locale-dependent formatter. Inline: it runs for every entry of a
// graph.
namespace LibreLinkUp::Civil {

/// Days from 1970-01-01 to the given date (month 1-12, day 1-31, not checked).
inline std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    // Howard Hinnant's days_from_civil.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

/// Whether the day exists in that month of that year.
inline bool isValidDate(std::int64_t year, unsigned month, unsigned day)
{
    if (month < 1 || month > 12 || day < 1)
        return false;
    constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const unsigned length = month == 2 && leap ? 29 : lengths[month - 1];
    return day <= length;
}

/// Seconds since 1970 of the given civil time read as UTC.
inline double secondsSince1970(std::int64_t year, unsigned month, unsigned day, unsigned hour,
    unsigned minute, unsigned second)
{
    const std::int64_t days = daysFromCivil(year, month, day);
    return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second);
}

/// A fixed-width run of ASCII digits as a number; false when any character is not a digit
/// or the run is empty.
bool readDigits(std::string_view text, unsigned& value);

} // namespace LibreLinkUp::Civil
