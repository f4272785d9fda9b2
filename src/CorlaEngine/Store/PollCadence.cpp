/*
 * Learns how long after its timestamp a reading appears and aims the next poll from that. Each
 * observed poll narrows or replaces a window of lag bounds, and nextPollDate reads that window
 * without changing it. The two share the last poll and the newest reading, so a poll has to be
 * observed before the next date is asked for.
 */
#include "CorlaEngine/Store/PollCadence.h"

#include "CorlaCore/Hashing.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace CorlaEngine {

void PollCadence::observe(std::optional<Date> reading, Date pollDate, const PollingPolicy& policy)
{
    const std::optional<Date> previousPoll = lastPoll;
    lastPoll = pollDate;
    if (!reading) {
        return;
    }
    const Date r = *reading;
    if (newestReading && !(r > *newestReading)) {
        // The poll found nothing new: the next reading is later than this poll.
        const Date expected = *newestReading + policy.readingInterval;
        const double late = pollDate - expected;
        // A miss moves the lower bound only from strictly inside the window, so lower stays below
        // upper. With a reading at 1000 and an interval of 60, a poll at 1070 is 10 s late and
        // turns a window of 5 to 15 into 10 to 15.
        if (bounds && bounds->lower < late && late < bounds->upper) {
            bounds->lower = late;
            probedReading = expected;
        }
        return;
    }
    newestReading = r;
    const double lag = pollDate - r;
    if (std::isnan(lag) || lag > policy.maximumLatency) {
        return;
    }
    // The previous poll did not see this reading, so the lag is above previous poll minus r. A
    // reading of 1000 seen at 1020 after a poll at 1005 gives low = max(20 - 60, 5) = 5 and high =
    // 20.
    double low = lag - policy.readingInterval;
    if (previousPoll) {
        low = std::max(low, *previousPoll - r);
    }
    const double high = lag;
    if (!bounds) {
        bounds = Bounds{low, high};
        return;
    }
    // Old and new windows are intersected, with the old lower bound first relaxed a little. If
    // they no longer overlap, the new one replaces the old.
    const double m = std::max(bounds->lower - policy.boundDecay, low);
    const double n = std::min(high, bounds->upper);
    bounds = n > m ? Bounds{m, n} : Bounds{low, high};
}

Date PollCadence::nextPollDate(Date now, const PollingPolicy& policy) const
{
    if (!lastPoll) {
        return now + policy.interval;
    }
    Date result = *lastPoll + policy.interval;
    if (bounds && newestReading) {
        const Date expected = *newestReading + policy.readingInterval;
        const Date aligned = expected + bounds->upper + policy.margin;
        std::array<Date, 3> candidates{};
        std::size_t count = 0;
        // With 1060 expected and a window of 5 to 15, the probe is at 1070, the aimed poll at 1078
        // and the recheck at 1098. A reading already probed for gets no second probe.
        if (bounds->upper - bounds->lower > policy.alignmentPrecision && probedReading != expected) {
            candidates[count++] = expected + (bounds->lower + bounds->upper) / 2;
        }
        candidates[count++] = aligned;
        candidates[count++] = aligned + policy.recheckDelay;
        for (std::size_t i = 0; i < count; ++i) {
            // The earliest candidate more than 1 s after the last poll wins; if there is none,
            // plain spacing stays.
            if (candidates[i] > *lastPoll + 1) {
                result = candidates[i];
                break;
            }
        }
    }
    return std::clamp(result, *lastPoll + policy.minimumDelay, *lastPoll + policy.maximumDelay);
}

std::size_t hashValue(const PollCadence& cadence)
{
    std::size_t seed = 0;
    corla::hashCombine(seed, corla::hashOptional(cadence.bounds, [](const PollCadence::Bounds& b) {
                           std::size_t s = corla::hashDouble(b.lower);
                           corla::hashCombine(s, corla::hashDouble(b.upper));
                           return s;
                       }));
    corla::hashCombine(seed, corla::hashOptional(cadence.newestReading, corla::hashDouble));
    corla::hashCombine(seed, corla::hashOptional(cadence.probedReading, corla::hashDouble));
    corla::hashCombine(seed, corla::hashOptional(cadence.lastPoll, corla::hashDouble));
    return seed;
}

} // namespace CorlaEngine
