#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/JSONCoding.h"
#include "CorlaEngine/Alerts/GlucoseAlertKind.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace CorlaEngine {

using corla::Date;
using corla::GlucoseReading;

// The limit an alert is about. Glucose values are mg/dL, rates mg/dL per minute (a positive
// magnitude for both directions), spans seconds.
struct AlertThreshold {
    struct Glucose {
        double mgdL = 0;
        bool operator==(const Glucose&) const = default;
    };
    struct Forecast {
        double mgdL = 0;
        double horizon = 0;
        bool operator==(const Forecast&) const = default;
    };
    struct Rate {
        double mgdLPerMinute = 0;
        bool operator==(const Rate&) const = default;
    };
    struct Duration {
        double seconds = 0;
        bool operator==(const Duration&) const = default;
    };

    std::variant<Glucose, Forecast, Rate, Duration> value;

    static AlertThreshold glucose(double mgdL) { return {Glucose{mgdL}}; }
    static AlertThreshold forecast(double mgdL, double horizon) { return {Forecast{mgdL, horizon}}; }
    static AlertThreshold rate(double mgdLPerMinute) { return {Rate{mgdLPerMinute}}; }
    static AlertThreshold duration(double seconds) { return {Duration{seconds}}; }

    // {"glucose": {"mgdL": 70}}, {"forecast": {"mgdL": 55, "horizon": 1200}},
    // {"rate": {"mgdLPerMinute": 2}}, {"duration": {"_0": 1200}}. Reading needs exactly one
    // member named after a case; others are ignored.
    nlohmann::json toJSON() const;
    static corla::Decoded<AlertThreshold> fromJSON(const nlohmann::json& json);

    bool operator==(const AlertThreshold&) const = default;
};

// A moment as a whole number of seconds since 1970, rounded half away from zero. Dates from
// stored or service data can be absurd: a non-number gives 0 and values beyond the 64-bit
// range stop at its ends, so the conversion is always defined.
std::int64_t wholeSeconds(Date date);

// One alert to deliver, worded in full.
struct GlucoseAlert {
    using Kind = GlucoseAlertKind;
    using InterruptionLevel = AlertInterruptionLevel;
    using Threshold = AlertThreshold;

    std::string id;
    Kind kind = Kind::urgentLow;
    std::string title;
    std::string body;
    std::optional<Threshold> threshold;
    std::optional<GlucoseReading> reading;
    InterruptionLevel interruptionLevel = InterruptionLevel::active;
    Date date = 0;
    Date episodeStart = 0;
    bool isRepeat = false;
    std::optional<std::string> patientName;
    Kind snoozeKind = Kind::urgentLow;

    GlucoseAlert() = default;
    // A missing snooze kind is the alert's own kind.
    GlucoseAlert(std::string id, Kind kind, std::string title, std::string body, std::optional<Threshold> threshold,
                 std::optional<GlucoseReading> reading, InterruptionLevel interruptionLevel, Date date,
                 Date episodeStart, bool isRepeat, std::optional<std::string> patientName = std::nullopt,
                 std::optional<Kind> snoozeKind = std::nullopt);

    // The identity of an alert episode: the kind's raw value, ".", and the episode start in
    // whole seconds since 1970, e.g. "urgentLow.1801".
    static std::string idFor(Kind kind, Date episodeStart);

    // Notification user information is written with dates counted from 2001-01-01.
    nlohmann::json toJSON(corla::JSONDateForm form = corla::JSONDateForm::secondsSinceReferenceDate) const;
    static corla::Decoded<GlucoseAlert> fromJSON(
        const nlohmann::json& json, corla::JSONDateForm form = corla::JSONDateForm::secondsSinceReferenceDate);

    bool operator==(const GlucoseAlert&) const = default;
};

std::size_t hashValue(const AlertThreshold& threshold);
std::size_t hashValue(const GlucoseAlert& alert);

} // namespace CorlaEngine

template <>
struct std::hash<CorlaEngine::AlertThreshold> {
    std::size_t operator()(const CorlaEngine::AlertThreshold& t) const { return CorlaEngine::hashValue(t); }
};
template <>
struct std::hash<CorlaEngine::GlucoseAlert> {
    std::size_t operator()(const CorlaEngine::GlucoseAlert& a) const { return CorlaEngine::hashValue(a); }
};
