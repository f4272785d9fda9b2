#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/SensorInfo.h"

#include <cstddef>
#include <optional>
#include <string>

namespace CorlaEngine {

using corla::Date;

// A mg/dL value as the user sees it: converted to the unit and rounded to its precision
// (whole mg/dL, one decimal of mmol/L), ties to even. Limits are compared on these.
double displayedGlucose(corla::GlucoseUnit unit, double mgdL);

// The glucose store's view of the followed person for one evaluation of the alert engine.
// Reading and sensor dates are on the service's clock; every other date is local.
struct AlertContext {
    std::optional<corla::GlucoseReading> latest;
    // mg/dL per minute, negative when falling.
    std::optional<double> rateOfChange;
    std::optional<corla::SensorInfo> sensor;
    corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;
    std::optional<corla::CorlaError> connectionError;
    std::optional<Date> unconfirmedSince;
    std::optional<Date> resumedAt;
    // Service clock minus local clock, seconds; 0 when unknown.
    double clockOffset = 0;
    // Usual delay between a measurement and its availability at the service; 0 when unknown.
    double arrivalDelay = 0;
    // Local time at which the store first received `latest`.
    std::optional<Date> latestFirstSeen;
    std::optional<std::string> patientName;

    // The moment a reading dated `date` should have reached the service, on the local clock.
    Date expectedArrival(Date readingDate) const { return readingDate - clockOffset + arrivalDelay; }
    // How long a reading of this date still counts for the glucose rules: 600 s after its
    // expected arrival, or for a late one 600 s after it was first seen, at most 1200 s.
    Date usableUntil(Date readingDate) const;
    // The instant a reading of this date stops being current for the forecast and rate rules:
    // 300 s after its expected arrival. Rules and the prediction of the next evaluation both
    // compare with this one value, so that a predicted instant is never a rounding error early.
    Date currentUntil(Date readingDate) const;
    // End of the grace after losing confirmed contact or waking from sleep.
    std::optional<Date> connectionGraceEnd(bool ignoringResume) const;
    // Whether the sensor's end has passed and the last reading is not dated after it.
    bool sensorEnded(Date lastReadingDate, Date now) const;

    struct SilenceReference {
        Date date;
        bool isWarmupEnd;
        bool operator==(const SilenceReference&) const = default;
    };
    // Where a silence after a reading of this date counts from: its expected arrival, or the
    // later end of the warm-up of a sensor started after it.
    SilenceReference silenceReference(Date lastReadingDate) const;

    bool operator==(const AlertContext&) const = default;
};

std::size_t hashValue(const AlertContext& context);

} // namespace CorlaEngine

template <>
struct std::hash<CorlaEngine::AlertContext> {
    std::size_t operator()(const CorlaEngine::AlertContext& c) const { return CorlaEngine::hashValue(c); }
};
