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
    return 0;
}

std::optional<GlucoseStatistics> GlucoseStatistics::compute(std::span<const GlucoseReading> readings,
                                                            const TargetRange& targetRange,
                                                            DateInterval interval,
                                                            TimeInterval expectedSpacing)
{
    const Date end = interval.end();
    std::vector<GlucoseReading> kept;
    kept.reserve(readings.size());
    for (const GlucoseReading& reading : readings) {
        if (interval.start <= reading.date && reading.date <= end) {
            kept.push_back(reading);
        }
    }
    if (kept.empty()) {
        return std::nullopt;
    }
    // Readings usually arrive in order; only sort when they do not. Dates inside the window
    // are never NaN, so the order is a strict weak one.
    const auto byDate = [](const GlucoseReading& a, const GlucoseReading& b) { return a.date < b.date; };
    if (!std::is_sorted(kept.begin(), kept.end(), byDate)) {
        std::stable_sort(kept.begin(), kept.end(), byDate);
    }

    // Each reading stands for the time until the next one, at least 1 s (also when the gap
    // is not a number) and at most three expected spacings.
    const double maximumWeight = 3 * expectedSpacing;
    std::vector<double> weights(kept.size());
    double totalWeight = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const Date next = i + 1 < kept.size() ? kept[i + 1].date : std::min(kept[i].date + expectedSpacing, end);
        const double gap = next - kept[i].date;
        double weight = (std::isnan(gap) || gap < 1) ? 1.0 : gap;
        if (maximumWeight < weight) {
            weight = maximumWeight;
        }
        weights[i] = weight;
        totalWeight += weight;
    }

    GlucoseStatistics result;
    double bands[5] = {0, 0, 0, 0, 0};
    double weightedSum = 0;
    double minimum = kept.front().mgdL;
    double maximum = kept.front().mgdL;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const double value = kept[i].mgdL;
        bands[static_cast<std::size_t>(targetRange.status(value))] += weights[i];
        weightedSum += value * weights[i];
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
    const double mean = weightedSum / totalWeight;
    double squares = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const double deviation = kept[i].mgdL - mean;
        squares += weights[i] * deviation * deviation;
    }

    result.count = static_cast<std::int64_t>(kept.size());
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
    result.coverage = interval.duration > 0 ? std::min(totalWeight / interval.duration, 1.0) : 0;
    result.interval = interval;
    return result;
}

} // namespace corla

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
    for (double value : {statistics.mean, statistics.standardDeviation, statistics.coefficientOfVariation,
                         statistics.gmi, statistics.minimum, statistics.maximum}) {
        corla::hashCombine(seed, corla::hashDouble(value));
    }
    corla::hashCombine(seed, std::hash<corla::TimeInRange>{}(statistics.timeInRange));
    corla::hashCombine(seed, corla::hashDouble(statistics.coverage));
    corla::hashCombine(seed, std::hash<corla::DateInterval>{}(statistics.interval));
    return seed;
}
