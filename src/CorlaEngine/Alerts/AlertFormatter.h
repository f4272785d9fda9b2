#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/NumberSymbols.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace CorlaEngine {

// The locale- and time-zone-dependent pieces of alert texts. The engine's texts ask only this
// interface, so that what they compose can be checked with any locale and zone.
class AlertFormatter {
public:
    enum class DurationUnit { day, hour, minute };
    struct DurationPart {
        DurationUnit unit;
        std::int64_t value;
    };

    virtual ~AlertFormatter() = default;

    // The locale's symbols for glucose values.
    virtual corla::NumberSymbols numberSymbols() const = 0;
    // A number without digit grouping, with at least `minimumFractionDigits` and at most
    // `maximumFractionDigits` digits after the separator (ties rounded to even).
    virtual std::string number(double value, int minimumFractionDigits, int maximumFractionDigits) const = 0;
    // The parts, in order, with abbreviated unit names ("1 hr, 5 min" in US English).
    virtual std::string abbreviatedDuration(std::span<const DurationPart> parts) const = 0;
    // The day of `date` in the formatter's time zone as a count of days (consecutive calendar
    // days differ by one); none for a date the calendar cannot place.
    virtual std::optional<std::int64_t> dayNumber(corla::Date date) const = 0;
    // The full weekday name of `date` in the formatter's time zone ("Thursday").
    virtual std::string weekdayName(corla::Date date) const = 0;
    // Hour and minute of `date` in the locale's usual form ("9:41 AM", "09:41").
    virtual std::string clockTime(corla::Date date) const = 0;
};

} // namespace CorlaEngine
