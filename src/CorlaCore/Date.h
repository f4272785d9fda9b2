#pragma once

#include <cstddef>
#include <functional>

// Time as the whole system counts it: an instant is a double count of seconds since
// 1970-01-01T00:00:00Z, a duration is a double count of seconds.
namespace corla {

using Date = double;
using TimeInterval = double;

/// Seconds from 1970-01-01T00:00:00Z to 2001-01-01T00:00:00Z, the reference date that some
/// stored forms count from.
inline constexpr TimeInterval referenceDateOffset = 978'307'200.0;

/// Seconds since 2001-01-01T00:00:00Z of an instant, and back.
constexpr double referenceSeconds(Date date) { return date - referenceDateOffset; }
constexpr Date dateFromReferenceSeconds(double seconds) { return seconds + referenceDateOffset; }

/// A stretch of time: a start and a duration in seconds.
struct DateInterval {
    Date start = 0;
    TimeInterval duration = 0;

    constexpr Date end() const { return start + duration; }
    /// True when `date` lies between start and end, both included.
    constexpr bool contains(Date date) const { return start <= date && date <= end(); }

    friend constexpr bool operator==(const DateInterval&, const DateInterval&) = default;
};

} // namespace corla

template <>
struct std::hash<corla::DateInterval> {
    std::size_t operator()(const corla::DateInterval& interval) const noexcept;
};
