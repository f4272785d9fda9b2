/*
 * Sorts glucose values in mg/dL into five bands and gives each band a stored name and a title.
 * TargetRange::status picks the band from two shared thresholds and the person's own bounds, while
 * isLow, isInRange and isHigh fold the five bands into three groups. The functions keep no state.
 */
#include "CorlaCore/TargetRange.h"

#include "CorlaCore/EnumCases.h"
#include "CorlaCore/Hashing.h"

namespace corla {

std::string_view rawValue(RangeStatus status)
{
    switch (status) {
    case RangeStatus::urgentLow:
        return "urgentLow";
    case RangeStatus::low:
        return "low";
    case RangeStatus::inRange:
        return "inRange";
    case RangeStatus::high:
        return "high";
    case RangeStatus::veryHigh:
        return "veryHigh";
    }
    return "inRange";
}

std::optional<RangeStatus> rangeStatusFromRawValue(std::string_view text)
{
    return caseWithRawValue(allRangeStatuses, text);
}

std::string_view title(RangeStatus status)
{
    switch (status) {
    case RangeStatus::urgentLow:
        return "Urgent low";
    case RangeStatus::low:
        return "Low";
    case RangeStatus::inRange:
        return "In range";
    case RangeStatus::high:
        return "High";
    case RangeStatus::veryHigh:
        return "Very high";
    }
    return "In range";
}

bool isLow(RangeStatus status)
{
    return status == RangeStatus::urgentLow || status == RangeStatus::low;
}

bool isInRange(RangeStatus status)
{
    return status == RangeStatus::inRange;
}

bool isHigh(RangeStatus status)
{
    return status == RangeStatus::high || status == RangeStatus::veryHigh;
}

// Each test is strict, so with the standard range 54 is low, 70 and 180 are in range and 250 is
// high. Not a number fails all four tests and ends as inRange.
RangeStatus TargetRange::status(double mgdL) const
{
    // The shared thresholds are tested before the person's bounds, so they always win.
    if (mgdL < urgentLowThreshold) {
        return RangeStatus::urgentLow;
    }
    if (mgdL < low) {
        return RangeStatus::low;
    }
    if (mgdL > veryHighThreshold) {
        return RangeStatus::veryHigh;
    }
    if (mgdL > high) {
        return RangeStatus::high;
    }
    return RangeStatus::inRange;
}

// Looks at the person's bounds alone: with a low of 50, a value of 52 is contained although status
// calls it urgentLow. Not a number is never contained.
bool TargetRange::contains(double mgdL) const
{
    return low <= mgdL && mgdL <= high;
}

} // namespace corla

std::size_t std::hash<corla::TargetRange>::operator()(const corla::TargetRange& range) const noexcept
{
    std::size_t seed = corla::hashDouble(range.low);
    corla::hashCombine(seed, corla::hashDouble(range.high));
    return seed;
}
