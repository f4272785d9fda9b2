/*
 * Filters, sorts, merges and searches lists of readings held in date order. Both merging functions
 * drop unstorable readings first; mergedHistory then walks two sorted lists as one and collapses
 * clusters, and appendingReadings uses binary search to hand it only the end of the history that
 * the feed can affect. Slicing and estimating rest on the same two searches, so a history that is
 * out of order gives wrong results without an error.
 */
#include "CorlaEngine/History/HistoryMerging.h"

#include <algorithm>
#include <cmath>

namespace CorlaEngine {

namespace {

// 2 × trend quality + source: no trend 0, unknown 1, an arrow 2; stored 0, incoming 1.
int rank(const GlucoseReading& reading, int source)
{
    int quality = 0;
    if (reading.trend)
        quality = *reading.trend == corla::TrendArrow::unknown ? 1 : 2;
    // Doubling the quality leaves the source as a mere tie-breaker: an incoming unknown trend
    // ranks 3, below a stored arrow at 4.
    return 2 * quality + source;
}

std::vector<GlucoseReading> storableSorted(std::span<const GlucoseReading> readings, Date now)
{
    std::vector<GlucoseReading> kept;
    kept.reserve(readings.size());
    for (const auto& reading : readings)
        if (isStorableReading(reading, now))
            kept.push_back(reading);
    return sortedByDate(std::move(kept));
}

} // namespace

bool isStorableReading(const GlucoseReading& reading, Date now)
{
    // A NaN date fails these comparisons, so it never reaches the sort in storableSorted, whose
    // ordering it would break.
    return now - historyRetention <= reading.date && reading.date <= now + futureAllowance
        && std::isfinite(reading.mgdL) && storableGlucoseMinimum <= reading.mgdL
        && reading.mgdL <= storableGlucoseMaximum;
}

bool containsFutureReading(std::span<const GlucoseReading> readings, Date now)
{
    return std::any_of(readings.begin(), readings.end(),
                       [limit = now + futureAllowance](const GlucoseReading& r) { return r.date > limit; });
}

std::vector<GlucoseReading> sortedByDate(std::vector<GlucoseReading> readings)
{
    const auto byDate = [](const GlucoseReading& a, const GlucoseReading& b) { return a.date < b.date; };
    if (!std::is_sorted(readings.begin(), readings.end(), byDate))
        std::stable_sort(readings.begin(), readings.end(), byDate);
    return readings;
}

std::vector<GlucoseReading> mergedHistory(std::span<const GlucoseReading> stored,
                                          std::span<const GlucoseReading> incoming, Date now)
{
    const std::vector<GlucoseReading> s = storableSorted(stored, now);
    const std::vector<GlucoseReading> n = storableSorted(incoming, now);

    std::vector<GlucoseReading> result;
    result.reserve(s.size() + n.size());

    bool open = false;
    Date anchor = 0;
    GlucoseReading kept;
    int keptRank = 0;
    const auto take = [&](const GlucoseReading& reading, int source) {
        const int r = rank(reading, source);
        // The window is measured from the cluster's first reading, not from the one kept, so a
        // cluster cannot grow by chaining: of readings at 0, 20 and 40 s, the third starts a new
        // cluster. On equal rank the earlier reading stays.
        if (open && reading.date - anchor <= duplicateWindow) {
            if (r > keptRank) {
                kept = reading;
                keptRank = r;
            }
            return;
        }
        if (open)
            result.push_back(kept);
        open = true;
        anchor = reading.date;
        kept = reading;
        keptRank = r;
    };

    std::size_t i = 0;
    std::size_t j = 0;
    while (i < s.size() || j < n.size()) {
        // Taking the older head each time feeds take in date order, which its window test needs.
        // The size checks come first so that neither list is read past its end.
        if (j == n.size() || (i < s.size() && s[i].date <= n[j].date))
            take(s[i++], 0);
        else
            take(n[j++], 1);
    }
    // A cluster is pushed when the next one opens, so the last one has to be pushed here.
    if (open)
        result.push_back(kept);
    return result;
}

std::vector<GlucoseReading> appendingReadings(std::span<const GlucoseReading> incoming,
                                              std::span<const GlucoseReading> history, Date now)
{
    // Filtering before the minimum is taken keeps a stale or NaN date from setting the split
    // point.
    std::vector<GlucoseReading> feed;
    feed.reserve(incoming.size());
    for (const auto& reading : incoming)
        if (isStorableReading(reading, now))
            feed.push_back(reading);

    const std::size_t start = firstReadingIndexNotBefore(now - historyRetention, history);
    if (feed.empty())
        return {history.begin() + static_cast<std::ptrdiff_t>(start), history.end()};

    const Date earliest = std::min_element(feed.begin(), feed.end(), [](const auto& a, const auto& b) {
                              return a.date < b.date;
                          })->date;
    // With the earliest feed reading at 1000 s, the history is merged again from 970 s on, since a
    // stored reading there can still share a cluster with it.
    const std::size_t split = firstReadingIndexNotBefore(earliest - duplicateWindow, history);
    // The cut never lies before start, so expired readings stay out and cut - start below cannot
    // wrap around.
    const std::size_t cut = std::max(start, split);

    std::vector<GlucoseReading> merged = mergedHistory(history.subspan(cut), feed, now);
    std::vector<GlucoseReading> result;
    result.reserve(cut - start + merged.size());
    result.insert(result.end(), history.begin() + static_cast<std::ptrdiff_t>(start),
                  history.begin() + static_cast<std::ptrdiff_t>(cut));
    result.insert(result.end(), merged.begin(), merged.end());
    return result;
}

std::span<const GlucoseReading> readingsSlice(std::span<const GlucoseReading> history, corla::DateInterval interval)
{
    const std::size_t from = firstReadingIndexNotBefore(interval.start, history);
    const std::size_t to = firstReadingIndexAfter(interval.end(), history);
    // An interval whose end precedes its start gives an empty slice instead of a wrapped length.
    return history.subspan(from, std::max(from, to) - from);
}

std::optional<EstimatedGlucose> estimatedGlucose(Date target, std::span<const GlucoseReading> history, Date bound,
                                                 double maximumGap, double tolerance)
{
    const std::size_t i = firstReadingIndexNotBefore(target, history);
    const std::size_t j = firstReadingIndexNotBefore(bound, history);
    // The smaller index keeps before earlier than both target and bound, even when the target lies
    // past the bound.
    const std::size_t k = std::min(i, j);
    const GlucoseReading* after = i < j ? &history[i] : nullptr;
    const GlucoseReading* before = k > 0 ? &history[k - 1] : nullptr;

    if (after && after->date - target <= exactMatchWindow)
        return EstimatedGlucose{after->mgdL, target};
    if (before && target - before->date <= exactMatchWindow)
        return EstimatedGlucose{before->mgdL, target};
    if (after && before && after->date - before->date <= maximumGap) {
        // The gap is above zero because before is dated earlier than target and after is not. With
        // 100 at 0 s and 160 at 300 s, a target of 100 s gives 120.
        const double fraction = (target - before->date) / (after->date - before->date);
        return EstimatedGlucose{before->mgdL + fraction * (after->mgdL - before->mgdL), target};
    }
    const GlucoseReading* nearest = before;
    if (after && (!before || std::abs(after->date - target) < std::abs(target - before->date)))
        nearest = after;
    if (nearest && std::abs(nearest->date - target) <= tolerance)
        return EstimatedGlucose{nearest->mgdL, nearest->date};
    return std::nullopt;
}

std::size_t firstReadingIndexNotBefore(Date date, std::span<const GlucoseReading> history)
{
    std::size_t low = 0;
    std::size_t high = history.size();
    // Readings below low are dated before date, those from high on are not; the range shrinks
    // until the two meet.
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (history[mid].date < date)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

std::size_t firstReadingIndexAfter(Date date, std::span<const GlucoseReading> history)
{
    std::size_t low = 0;
    std::size_t high = history.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        // The <= also passes over equal dates: for 10, 20, 20, 30 and date 20 this search gives 3,
        // the one above 1.
        if (history[mid].date <= date)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

} // namespace CorlaEngine
