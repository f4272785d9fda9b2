#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace corla {

/// The five glucose bands a value falls into.
enum class RangeStatus : std::uint8_t {
    urgentLow,
    low,
    inRange,
    high,
    veryHigh,
};

inline constexpr std::array<RangeStatus, 5> allRangeStatuses{
    RangeStatus::urgentLow, RangeStatus::low, RangeStatus::inRange, RangeStatus::high,
    RangeStatus::veryHigh};

/// "urgentLow", "low", "inRange", "high", "veryHigh".
std::string_view rawValue(RangeStatus status);
inline std::string_view id(RangeStatus status) { return rawValue(status); }
/// Exactly the five raw values (case-sensitive); none otherwise.
std::optional<RangeStatus> rangeStatusFromRawValue(std::string_view text);
/// "Urgent low", "Low", "In range", "High", "Very high".
std::string_view title(RangeStatus status);
bool isLow(RangeStatus status);
bool isInRange(RangeStatus status);
bool isHigh(RangeStatus status);

/// A person's target range in mg/dL.
struct TargetRange {
    /// Below this every value is urgent low, whatever the person's range.
    static constexpr double urgentLowThreshold = 54;
    /// Above this every value is very high, whatever the person's range.
    static constexpr double veryHighThreshold = 250;
    /// 70 to 180 mg/dL.
    static const TargetRange standard;

    /// Lowest value still in range.
    double low = 70;
    /// Highest value still in range.
    double high = 180;

    /// The standard range.
    constexpr TargetRange() = default;
    /// A range from two values in either order: `low` becomes the smaller.
    constexpr TargetRange(double a, double b) : low(a < b ? a : b), high(a < b ? b : a) {}
    /// A range that keeps both values as given, unordered (as stored forms are read).
    static constexpr TargetRange asGiven(double low, double high)
    {
        TargetRange range;
        range.low = low;
        range.high = high;
        return range;
    }

    /// The band of a value in mg/dL; a value that is not a number is `inRange`.
    RangeStatus status(double mgdL) const;
    /// True when low <= value <= high.
    bool contains(double mgdL) const;

    friend constexpr bool operator==(const TargetRange&, const TargetRange&) = default;
};

inline constexpr TargetRange TargetRange::standard{70, 180};

} // namespace corla

template <>
struct std::hash<corla::TargetRange> {
    std::size_t operator()(const corla::TargetRange& range) const noexcept;
};
