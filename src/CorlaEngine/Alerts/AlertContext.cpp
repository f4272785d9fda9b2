/*
 * Answers time questions about the latest reading, the connection and the sensor from the state
 * held in an AlertContext. The methods change nothing and take the reading date, and where needed
 * the current time, from the caller. Most deadlines start from expectedArrival(), and the limits
 * come from AlertEngine so that both use the same numbers.
 */
#include "CorlaEngine/Alerts/AlertContext.h"

#include "CorlaCore/Hashing.h"
#include "CorlaEngine/Alerts/AlertEngine.h"

#include <algorithm>
#include <cmath>

namespace CorlaEngine {

namespace {

constexpr double maximumReadingAge = AlertEngine::maximumReadingAge;
constexpr double lateArrivalLimit = AlertEngine::lateArrivalLimit;
// A reading first seen more than this after its expected arrival came late.
constexpr double lateArrivalThreshold = 300;
constexpr double connectionGrace = AlertEngine::connectionGrace;
constexpr double currentReadingAge = AlertEngine::currentReadingAge;

} // namespace

double displayedGlucose(corla::GlucoseUnit unit, double mgdL)
{
    // Rounds to whole numbers or to one decimal: a converted 5.54 is scaled to 55.4, rounded to 55
    // and shown as 5.5.
    const double scale = corla::fractionDigits(unit) == 0 ? 1.0 : 10.0;
    return std::nearbyint(corla::valueFromMgdL(unit, mgdL) * scale) / scale;
}

Date AlertContext::usableUntil(Date readingDate) const
{
    const Date expected = expectedArrival(readingDate);
    const Date base = expected + maximumReadingAge;
    // Only the latest reading has a known first sighting, so only it can gain time. A late one
    // counts its age from that sighting, but no further than the late limit and no less than the
    // usual end.
    if (latestFirstSeen && latest && latest->date == readingDate && *latestFirstSeen - expected > lateArrivalThreshold)
        return std::max(base, std::min(*latestFirstSeen + maximumReadingAge, expected + lateArrivalLimit));
    return base;
}

Date AlertContext::currentUntil(Date readingDate) const
{
    return expectedArrival(readingDate) + currentReadingAge;
}

std::optional<Date> AlertContext::connectionGraceEnd(bool ignoringResume) const
{
    std::optional<Date> grace;
    if (unconfirmedSince)
        grace = *unconfirmedSince + connectionGrace;
    if (ignoringResume || !resumedAt)
        return grace;
    const Date resume = *resumedAt + connectionGrace;
    // When both periods run, the one ending later decides.
    return grace ? std::max(resume, *grace) : resume;
}

bool AlertContext::sensorEnded(Date lastReadingDate, Date now) const
{
    if (!sensor || !sensor->activatedAt)
        return false;
    const Date end = *sensor->activatedAt + sensor->lifetime;
    // The offset shifts the end only for the comparison with now; the reading date is compared
    // with the unshifted end. A reading dated after the end makes the answer false.
    return end - clockOffset <= now && lastReadingDate <= end;
}

AlertContext::SilenceReference AlertContext::silenceReference(Date lastReadingDate) const
{
    const Date expected = expectedArrival(lastReadingDate);
    // A sensor activated after the last reading moves the start of silence to the end of its
    // warm-up, if that is later than the expected arrival. The flag tells the caller which of the
    // two applied.
    if (sensor && sensor->activatedAt && *sensor->activatedAt > lastReadingDate) {
        const Date warmupEnd = *sensor->activatedAt + sensor->warmup - clockOffset;
        if (warmupEnd > expected)
            return {warmupEnd, true};
    }
    return {expected, false};
}

std::size_t hashValue(const AlertContext& c)
{
    using corla::hashCombine;
    using corla::hashDouble;
    std::size_t seed = 0;
    hashCombine(seed, corla::hashOptional(c.latest, std::hash<corla::GlucoseReading>{}));
    hashCombine(seed, corla::hashOptional(c.rateOfChange, hashDouble));
    hashCombine(seed, corla::hashOptional(c.sensor, std::hash<corla::SensorInfo>{}));
    hashCombine(seed, std::size_t(c.unit));
    hashCombine(seed, corla::hashOptional(c.connectionError, std::hash<corla::CorlaError>{}));
    hashCombine(seed, corla::hashOptional(c.unconfirmedSince, hashDouble));
    hashCombine(seed, corla::hashOptional(c.resumedAt, hashDouble));
    hashCombine(seed, hashDouble(c.clockOffset));
    hashCombine(seed, hashDouble(c.arrivalDelay));
    hashCombine(seed, corla::hashOptional(c.latestFirstSeen, hashDouble));
    hashCombine(seed, corla::hashOptional(c.patientName, std::hash<std::string>{}));
    return seed;
}

} // namespace CorlaEngine
