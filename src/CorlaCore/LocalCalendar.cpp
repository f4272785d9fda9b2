#include "CorlaCore/LocalCalendar.h"

#include <cmath>
#include <ctime>

namespace corla {

namespace {

// Instants beyond ±10,000 years are not broken down: the calendar arithmetic of the C library
// only promises years that fit an int, and no reading lies that far.
constexpr double calendarLimit = 10'000.0 * 366 * 86'400;

std::optional<std::time_t> wholeSeconds(Date date)
{
    if (!std::isfinite(date) || std::fabs(date) > calendarLimit) {
        return std::nullopt;
    }
    return static_cast<std::time_t>(std::floor(date));
}

CalendarComponents components(const std::tm& tm)
{
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace

LocalCalendar systemLocalCalendar()
{
    return [](Date date) -> std::optional<CalendarComponents> {
        const std::optional<std::time_t> seconds = wholeSeconds(date);
        if (!seconds) {
            return std::nullopt;
        }
        // Re-reads TZ, so a change of the time zone is followed from the next call on.
        tzset();
        std::tm tm{};
        if (localtime_r(&*seconds, &tm) == nullptr) {
            return std::nullopt;
        }
        return components(tm);
    };
}

LocalCalendar fixedOffsetCalendar(TimeInterval secondsEastOfUTC)
{
    return [secondsEastOfUTC](Date date) -> std::optional<CalendarComponents> {
        const std::optional<std::time_t> seconds = wholeSeconds(date + secondsEastOfUTC);
        if (!seconds) {
            return std::nullopt;
        }
        std::tm tm{};
        if (gmtime_r(&*seconds, &tm) == nullptr) {
            return std::nullopt;
        }
        return components(tm);
    };
}

} // namespace corla
