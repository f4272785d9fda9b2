#pragma once

#include <cstdint>
#include <string_view>

// Calendar arithmetic on the proleptic Gregorian calendar, for reading the service's
// date texts without a locale-dependent formatter.
namespace LibreLinkUp::Civil {

/// Days from 1970-01-01 to the given date (month 1-12, day 1-31, not checked).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day);

/// Whether the day exists in that month of that year.
bool isValidDate(std::int64_t year, unsigned month, unsigned day);

/// Seconds since 1970 of the given civil time read as UTC.
double secondsSince1970(std::int64_t year, unsigned month, unsigned day, unsigned hour,
    unsigned minute, unsigned second);

/// A fixed-width run of ASCII digits as a number; false when any character is not a digit
/// or the run is empty.
bool readDigits(std::string_view text, unsigned& value);

} // namespace LibreLinkUp::Civil
