#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/TargetRange.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace corla {

/// Weighted shares of time, 0 to 1, in each of the five glucose bands.
struct TimeInRange {
    /// Below 54 mg/dL.
    double veryLow = 0;
    /// From 54 up to the range's low bound (excluded).
    double low = 0;
    /// From the low bound to the high bound, both included.
    double inRange = 0;
    /// Above the high bound, up to 250 mg/dL included.
    double high = 0;
    /// Above 250 mg/dL.
    double veryHigh = 0;

    /// All five shares 0.
    static const TimeInRange empty;
    /// The consensus goals: in range more than 70 %, the others under their shares.
    static const TimeInRange consensusGoals;

    /// The share of the band `status` stands for (`urgentLow` is `veryLow`).
    double fraction(RangeStatus status) const;

    friend constexpr bool operator==(const TimeInRange&, const TimeInRange&) = default;
};

inline constexpr TimeInRange TimeInRange::empty{};
inline constexpr TimeInRange TimeInRange::consensusGoals{0.01, 0.04, 0.70, 0.25, 0.05};

/// Time-weighted summary of the readings of one window. Each reading stands for the time
/// until the next one, capped at three expected spacings.
struct GlucoseStatistics {
    std::int64_t count = 0;
    /// Time-weighted mean, mg/dL.
    double mean = 0;
    /// Time-weighted standard deviation (divided by the total weight), mg/dL.
    double standardDeviation = 0;
    /// standardDeviation / mean × 100; 0 when the mean is not above 0.
    double coefficientOfVariation = 0;
    /// Glucose management indicator, percent: 3.31 + 0.02392 × mean.
    double gmi = 0;
    double minimum = 0;
    double maximum = 0;
    TimeInRange timeInRange{};
    /// Total weight over the window's duration, at most 1; 0 for an empty window.
    double coverage = 0;
    /// The window the statistics were computed for.
    DateInterval interval{};

    /// Statistics of the readings inside `interval` (both ends included), in any order;
    /// none when no reading lies inside.
    static std::optional<GlucoseStatistics> compute(std::span<const GlucoseReading> readings,
                                                    const TargetRange& targetRange,
                                                    DateInterval interval,
                                                    TimeInterval expectedSpacing);

    friend bool operator==(const GlucoseStatistics&, const GlucoseStatistics&) = default;
};

} // namespace corla

template <>
struct std::hash<corla::TimeInRange> {
    std::size_t operator()(const corla::TimeInRange& shares) const noexcept;
};

template <>
struct std::hash<corla::GlucoseStatistics> {
    std::size_t operator()(const corla::GlucoseStatistics& statistics) const noexcept;
};
