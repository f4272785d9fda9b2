/*
 * Holds the time arithmetic of a sensor, the display name of a patient and the hashes of the value
 * types. The sensor methods take the moment to judge as an argument and never read a clock, so the
 * same input gives the same answer. The hashes build on each other: a feed hashes its patient and
 * readings, and a patient hashes its range and sensor.
 */
#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseFeed.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/Hashing.h"
#include "CorlaCore/Patient.h"
#include "CorlaCore/SensorInfo.h"

#include <algorithm>
#include <cmath>

namespace corla {

std::optional<Date> SensorInfo::expiresAt() const
{
    if (!activatedAt) {
        return std::nullopt;
    }
    return *activatedAt + lifetime;
}

std::optional<TimeInterval> SensorInfo::remaining(Date at) const
{
    const std::optional<Date> expiry = expiresAt();
    if (!expiry) {
        return std::nullopt;
    }
    // Started at 1000 with a lifetime of 200, the sensor has 50 seconds left at 1150 and 0 at
    // 1300, where the difference is -100.
    const TimeInterval left = *expiry - at;
    // A result that is not a number counts as nothing left.
    return (std::isnan(left) || left < 0) ? 0.0 : left;
}

bool SensorInfo::isWarmingUp(Date at) const
{
    // Before the activation the difference is negative and so still below a warmup of 0 or more.
    // Without an activation, or with an instant that is not a number, the answer is false.
    return activatedAt && (at - *activatedAt) < warmup;
}

std::optional<double> SensorInfo::progress(Date at) const
{
    // Written as a negated comparison so that a lifetime that is not a number is refused along
    // with zero and negative ones; the division below then has a positive divisor.
    if (!activatedAt || !(lifetime > 0)) {
        return std::nullopt;
    }
    // Started at 1000 with a lifetime of 200, 1050 gives 0.25, while 1300 gives 1.5 and is cut to
    // 1.
    double fraction = (at - *activatedAt) / lifetime;
    // Not a number (an instant that is not one) counts as not started, so that the share
    // always lies between 0 and 1.
    if (!(fraction > 0)) {
        fraction = 0;
    }
    if (fraction > 1) {
        fraction = 1;
    }
    return fraction;
}

std::string Patient::displayName() const
{
    if (firstName.empty()) {
        return lastName;
    }
    if (lastName.empty()) {
        return firstName;
    }
    return firstName + " " + lastName;
}

} // namespace corla

using corla::hashCombine;
using corla::hashDouble;

std::size_t std::hash<corla::DateInterval>::operator()(const corla::DateInterval& interval) const noexcept
{
    std::size_t seed = hashDouble(interval.start);
    hashCombine(seed, hashDouble(interval.duration));
    return seed;
}

std::size_t std::hash<corla::GlucoseReading>::operator()(const corla::GlucoseReading& reading) const noexcept
{
    std::size_t seed = hashDouble(reading.date);
    hashCombine(seed, hashDouble(reading.mgdL));
    hashCombine(seed, corla::hashOptional(reading.trend, std::hash<corla::TrendArrow>{}));
    return seed;
}

std::size_t std::hash<corla::SensorInfo>::operator()(const corla::SensorInfo& sensor) const noexcept
{
    std::size_t seed = corla::hashOptional(sensor.serialNumber, std::hash<std::string>{});
    hashCombine(seed, corla::hashOptional(sensor.activatedAt, hashDouble));
    hashCombine(seed, hashDouble(sensor.lifetime));
    hashCombine(seed, hashDouble(sensor.warmup));
    return seed;
}

std::size_t std::hash<corla::Patient>::operator()(const corla::Patient& patient) const noexcept
{
    std::size_t seed = std::hash<std::string>{}(patient.id);
    hashCombine(seed, std::hash<std::string>{}(patient.firstName));
    hashCombine(seed, std::hash<std::string>{}(patient.lastName));
    hashCombine(seed, std::hash<corla::TargetRange>{}(patient.targetRange));
    hashCombine(seed, corla::hashOptional(patient.accountUnit, std::hash<corla::GlucoseUnit>{}));
    hashCombine(seed, corla::hashOptional(patient.sensor, std::hash<corla::SensorInfo>{}));
    return seed;
}

std::size_t std::hash<corla::GlucoseFeed>::operator()(const corla::GlucoseFeed& feed) const noexcept
{
    std::size_t seed = std::hash<corla::Patient>{}(feed.patient);
    hashCombine(seed, corla::hashOptional(feed.current, std::hash<corla::GlucoseReading>{}));
    // The length goes in before the readings, so that the number of readings counts as well as
    // their contents.
    hashCombine(seed, feed.history.size());
    for (const corla::GlucoseReading& reading : feed.history) {
        hashCombine(seed, std::hash<corla::GlucoseReading>{}(reading));
    }
    // The fetch time takes part, so equal readings fetched at different moments are different
    // keys.
    hashCombine(seed, hashDouble(feed.fetchedAt));
    hashCombine(seed, corla::hashOptional(feed.serverClockOffset, hashDouble));
    return seed;
}
