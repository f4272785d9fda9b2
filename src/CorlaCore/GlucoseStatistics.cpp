/*
 * Turns glucose readings into a time-weighted summary of one window and hashes the result types.
 * The computation first selects the readings by date, then runs over them twice: the first pass
 * gathers weights, band totals, the sum and the extremes, and the second needs the finished mean
 * to measure deviations. Both passes take their weights from the same function, so every average
 * and share is divided by the same total. The hashes follow the field-by-field equality of the two
 * structs.
 */
#include "CorlaCore/GlucoseStatistics.h"

#include "CorlaCore/Hashing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace corla {

double TimeInRange::fraction(RangeStatus status) const
{
    switch (status) {
    case RangeStatus::urgentLow:
        return veryLow;
    case RangeStatus::low:
        return low;
    case RangeStatus::inRange:
        return inRange;
    case RangeStatus::high:
        return high;
    case RangeStatus::veryHigh:
        return veryHigh;
    }
    // Reached only by a value outside the five cases, such as one cast from an integer.
    return 0;
}

namespace {

/// The band index of a value, by the rule of `TargetRange::status`, inlined for the hot loop.
inline std::size_t bandIndex(const TargetRange& range, double value)
{
    // The order of the tests matters: the fixed thresholds are checked before the range's own
    // bound on the same side. With bounds 70 and 180, a value of 54 is low, 70 and 180 are in
    // range, 250 is high and 250.5 is very high.
    if (value < TargetRange::urgentLowThreshold) {
        return static_cast<std::size_t>(RangeStatus::urgentLow);
    }
    if (value < range.low) {
        return static_cast<std::size_t>(RangeStatus::low);
    }
    if (value > TargetRange::veryHighThreshold) {
        return static_cast<std::size_t>(RangeStatus::veryHigh);
    }
    if (value > range.high) {
        return static_cast<std::size_t>(RangeStatus::high);
    }
    return static_cast<std::size_t>(RangeStatus::inRange);
}

// Strictly earlier, as the sort requires: readings with equal dates are equivalent, so a series
// with duplicate dates still counts as ordered.
bool earlier(const GlucoseReading& a, const GlucoseReading& b)
{
    return a.date < b.date;
}

} // namespace

std::optional<GlucoseStatistics> GlucoseStatistics::compute(std::span<const GlucoseReading> readings,
                                                            const TargetRange& targetRange,
                                                            DateInterval interval,
                                                            TimeInterval expectedSpacing)
{
    const Date end = interval.end();
    const auto inside = [&](const GlucoseReading& reading) {
        return interval.start <= reading.date && reading.date <= end;
    };

    // Readings usually arrive oldest first: then the window is one slice of them, found by
    // bisection, and nothing is copied. Otherwise the kept readings are copied and sorted
    // stably, so that readings with the same date keep their input order.
    std::span<const GlucoseReading> kept;
    // Declared outside the branch because kept may point into it and is read until the function
    // returns.
    std::vector<GlucoseReading> sorted;
    // A comparison with NaN is false, so a NaN date could pass the order test and mislead the
    // bisection. Such input takes the copying path, where the window test drops the NaN dates
    // before the sort.
    const bool ordered = std::all_of(readings.begin(), readings.end(),
                                     [](const GlucoseReading& r) { return !std::isnan(r.date); }) &&
                         std::is_sorted(readings.begin(), readings.end(), earlier);
    if (ordered) {
        // For dates 10, 20, 30, 40 and a window from 15 to 30, the first search stops at 20 and
        // the second at 40, which leaves the slice 20, 30. The second search begins at first, so
        // last cannot lie before it.
        const auto first = std::partition_point(readings.begin(), readings.end(),
                                                [&](const GlucoseReading& r) { return r.date < interval.start; });
        const auto last = std::partition_point(first, readings.end(),
                                               [&](const GlucoseReading& r) { return r.date <= end; });
        kept = std::span<const GlucoseReading>(first, last);
        if (!kept.empty() && !(inside(kept.front()) && inside(kept.back()))) {
            kept = {}; // a window whose end lies before its start
        }
    } else {
        sorted.reserve(readings.size());
        for (const GlucoseReading& reading : readings) {
            if (inside(reading)) {
                sorted.push_back(reading);
            }
        }
        std::stable_sort(sorted.begin(), sorted.end(), earlier);
        kept = sorted;
    }
    // The code below relies on at least one reading, both for front() and for a total weight to
    // divide by.
    if (kept.empty()) {
        return std::nullopt;
    }

    // Each reading stands for the time until the next one, at least 1 s (also when the gap
    // is not a number) and at most three expected spacings.
    const double maximumWeight = 3 * expectedSpacing;
    const std::size_t n = kept.size();
    // The last reading has no successor, so it stands for one expected spacing, cut off at the
    // window's end. With a spacing of 300 s, an end of 2100 and readings at 0, 300 and 2000, the
    // weights are 300, 900 (capped from 1700) and 100.
    const auto weightOf = [&](std::size_t i) {
        const Date next = i + 1 < n ? kept[i + 1].date : std::min(kept[i].date + expectedSpacing, end);
        const double gap = next - kept[i].date;
        double weight = (std::isnan(gap) || gap < 1) ? 1.0 : gap;
        // The cap comes after the 1 s floor and therefore wins when three spacings are shorter
        // than a second.
        if (maximumWeight < weight) {
            weight = maximumWeight;
        }
        return weight;
    };

    // Indexed by the numeric value of RangeStatus, so its five cases must keep the values 0 to 4.
    double bands[5] = {0, 0, 0, 0, 0};
    double totalWeight = 0;
    double weightedSum = 0;
    // The extremes start from a real reading; starting at 0 would report a minimum of 0 that was
    // not measured.
    double minimum = kept.front().mgdL;
    double maximum = kept.front().mgdL;
    for (std::size_t i = 0; i < n; ++i) {
        const double value = kept[i].mgdL;
        const double weight = weightOf(i);
        totalWeight += weight;
        bands[bandIndex(targetRange, value)] += weight;
        weightedSum += value * weight;
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
    // A value of 100 held for 300 s and one of 200 held for 900 s give (30000 + 180000) / 1200 =
    // 175, where a plain average would give 150.
    const double mean = weightedSum / totalWeight;
    double squares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double deviation = kept[i].mgdL - mean;
        // The same two readings give 300 × 75² + 900 × 25² = 2250000. Divided by 1200 that is
        // 1875, a standard deviation of about 43.3.
        squares += weightOf(i) * deviation * deviation;
    }

    GlucoseStatistics result;
    result.count = static_cast<std::int64_t>(n);
    result.mean = mean;
    result.standardDeviation = std::sqrt(squares / totalWeight);
    result.coefficientOfVariation = mean > 0 ? result.standardDeviation / mean * 100 : 0;
    result.gmi = mean * 0.02392 + 3.31;
    result.minimum = minimum;
    result.maximum = maximum;
    result.timeInRange = TimeInRange{
        .veryLow = bands[static_cast<std::size_t>(RangeStatus::urgentLow)] / totalWeight,
        .low = bands[static_cast<std::size_t>(RangeStatus::low)] / totalWeight,
        .inRange = bands[static_cast<std::size_t>(RangeStatus::inRange)] / totalWeight,
        .high = bands[static_cast<std::size_t>(RangeStatus::high)] / totalWeight,
        .veryHigh = bands[static_cast<std::size_t>(RangeStatus::veryHigh)] / totalWeight,
    };
    // The 1 s floor can push the total past the window's length, for example for a reading exactly
    // at its end, hence the limit of 1. A window without length would otherwise divide by zero.
    result.coverage = interval.duration > 0 ? std::min(totalWeight / interval.duration, 1.0) : 0;
    result.interval = interval;
    return result;
}

} // namespace corla

// Going through hashDouble matters because == treats +0 and -0 as equal, and equal shares must
// hash alike. The combine depends on order, so swapping two shares normally changes the hash.
std::size_t std::hash<corla::TimeInRange>::operator()(const corla::TimeInRange& shares) const noexcept
{
    std::size_t seed = corla::hashDouble(shares.veryLow);
    corla::hashCombine(seed, corla::hashDouble(shares.low));
    corla::hashCombine(seed, corla::hashDouble(shares.inRange));
    corla::hashCombine(seed, corla::hashDouble(shares.high));
    corla::hashCombine(seed, corla::hashDouble(shares.veryHigh));
    return seed;
}

std::size_t std::hash<corla::GlucoseStatistics>::operator()(const corla::GlucoseStatistics& statistics) const noexcept
{
    std::size_t seed = std::hash<std::int64_t>{}(statistics.count);
    // Covers the fields that the defaulted == compares. A new field can be added here too, to keep
    // collisions low, but a field excluded from == must stay out.
    for (double value : {statistics.mean, statistics.standardDeviation, statistics.coefficientOfVariation,
                         statistics.gmi, statistics.minimum, statistics.maximum}) {
        corla::hashCombine(seed, corla::hashDouble(value));
    }
    corla::hashCombine(seed, std::hash<corla::TimeInRange>{}(statistics.timeInRange));
    corla::hashCombine(seed, corla::hashDouble(statistics.coverage));
    corla::hashCombine(seed, std::hash<corla::DateInterval>{}(statistics.interval));
    return seed;
}
