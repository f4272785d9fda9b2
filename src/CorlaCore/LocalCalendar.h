#pragma once

#include "CorlaCore/Date.h"

#include <functional>
#include <optional>

namespace corla {

/// An instant broken down in the Gregorian calendar of some time zone.
struct CalendarComponents {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // day of the month, 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0; // 0 to 59
    int second = 0; // 0 to 60

    friend bool operator==(const CalendarComponents&, const CalendarComponents&) = default;
};

/// Breaks an instant down in a local calendar; none when the instant cannot be broken down
/// (not a number, or beyond the calendar's years). Must be callable from any thread.
using LocalCalendar = std::function<std::optional<CalendarComponents>(Date)>;

/// The system's current time zone, re-read on every call so that later changes of the time
/// zone are followed.
LocalCalendar systemLocalCalendar();
/// A zone at a fixed offset from UTC, in seconds east of Greenwich.
LocalCalendar fixedOffsetCalendar(TimeInterval secondsEastOfUTC);

} // namespace corla
