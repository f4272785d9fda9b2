#pragma once

#include "CorlaCore/GlucoseReading.h"
#include "CorlaEngine/History/HistoryFormatError.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace CorlaEngine {

// The readings of one UTC calendar day, as one day file holds them.
struct HistoryDayFile {
    // The day's name, yyyy-MM-dd in UTC.
    std::string day;
    // Oldest first.
    std::vector<corla::GlucoseReading> readings;

    static constexpr std::string_view formatIdentifier = "app.quarnel.brenlowe.readings";
    static constexpr std::int64_t currentVersion = 3;
    // Far above a real day (1,440 one-minute rows, about 35 KB); a larger file is set aside.
    static constexpr std::int64_t sizeLimit = 4 * 1024 * 1024;
    // The current form, and the day files of the former layout (read, never written).
    static constexpr std::array<AcceptedFormat, 2> acceptedFormats{{
        {"app.quarnel.brenlowe.readings", 3},
        {"Tremvik.readings", 2},
    }};

    // The file's text, compact with sorted keys; fails for a number that is not finite.
    std::expected<std::string, std::string> encoded() const;
    static std::expected<HistoryDayFile, HistoryReadError> decoded(std::string_view text);

    bool operator==(const HistoryDayFile&) const = default;
};

// The UTC day number of a date: floor(seconds since 1970 / 86400). None for a date that is not
// finite or lies too far from now to name.
std::optional<std::int64_t> utcDayNumber(double date);
// The yyyy-MM-dd name of a UTC day number.
std::string dayName(std::int64_t dayNumber);
// The name of the UTC day of a date; empty when the date cannot be named.
std::string dayName(double date);

// One day's group of readings.
struct HistoryDay {
    std::string day;
    std::vector<corla::GlucoseReading> readings;
    bool operator==(const HistoryDay&) const = default;
};

// Splits readings (oldest first) into days: a reading whose UTC day equals the previous
// reading's joins its group, any other starts a new one. Readings whose date cannot be named
// are left out.
std::vector<HistoryDay> groupedByDay(std::span<const corla::GlucoseReading> readings);

} // namespace CorlaEngine
