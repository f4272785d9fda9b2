#pragma once

#include "CorlaCore/JSONCoding.h"
#include "CorlaEngine/Alerts/GlucoseAlertKind.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace CorlaEngine {

// A closed range of numbers, lower...upper.
struct ClosedRange {
    double lower = 0;
    double upper = 0;

    bool contains(double x) const { return x >= lower && x <= upper; }
    double clamp(double x) const;
    bool operator==(const ClosedRange&) const = default;
};

// The user's settings for the eight alert rules. Glucose thresholds are mg/dL, rate thresholds
// mg/dL per minute (positive for both directions), every horizon, delay, lead time and repeat
// interval is seconds.
struct AlertConfiguration {
    struct GlucoseRule {
        bool isEnabled = false;
        double threshold = 0;
        std::optional<double> repeatInterval;
        bool operator==(const GlucoseRule&) const = default;
    };
    struct RateRule {
        bool isEnabled = false;
        double threshold = 0;
        std::optional<double> repeatInterval;
        bool operator==(const RateRule&) const = default;
    };
    struct ForecastRule {
        bool isEnabled = false;
        double horizon = 0;
        std::optional<double> repeatInterval;
        bool operator==(const ForecastRule&) const = default;
    };
    struct SignalLossRule {
        bool isEnabled = false;
        double delay = 0;
        bool operator==(const SignalLossRule&) const = default;
    };
    struct SensorEndingRule {
        bool isEnabled = false;
        double leadTime = 0;
        bool operator==(const SensorEndingRule&) const = default;
    };

    GlucoseRule urgentLow{true, 55, 300};
    ForecastRule urgentLowSoon{true, 1200, 900};
    GlucoseRule low{true, 70, 900};
    GlucoseRule high{true, 250, 3600};
    RateRule fallingFast{false, 2, std::nullopt};
    RateRule risingFast{false, 2, std::nullopt};
    SignalLossRule signalLoss{true, 1200};
    SensorEndingRule sensorEnding{true, 86400};

    static const AlertConfiguration standard;

    static constexpr ClosedRange urgentLowRange{40, 70};
    static constexpr ClosedRange lowRange{55, 100};
    static constexpr ClosedRange highRange{120, 400};
    static constexpr double minimumHighAboveLow = 20;
    static constexpr ClosedRange rateRange{1, 5};
    static constexpr ClosedRange forecastHorizonRange{600, 1800};
    static constexpr ClosedRange signalLossDelayRange{600, 3600};
    static constexpr ClosedRange sensorLeadTimeRange{3600, 172800};
    static constexpr ClosedRange repeatIntervalRange{300, 86400};
    static constexpr ClosedRange urgentLowRepeatRange{300, 1800};

    bool isEnabled(GlucoseAlertKind kind) const;

    // The configured repeat interval of a glucose, forecast or rate kind; none for the others.
    std::optional<double> repeatInterval(GlucoseAlertKind kind) const;

    // The copy brought into the allowed ranges: non-finite limits take the standard value,
    // out-of-range values are clamped, the switches stay as they are.
    AlertConfiguration validated() const;

    // The range a glucose threshold may take given its neighbours; none for other kinds.
    std::optional<ClosedRange> thresholdBounds(GlucoseAlertKind kind) const;

    // Normalises this newly edited configuration against the one it replaces: a single moved
    // glucose threshold stops at its neighbours' limits instead of pushing them along.
    AlertConfiguration validated(const AlertConfiguration& editing) const;

    nlohmann::json toJSON() const;
    // Fails only when the document is not a JSON object; every unreadable rule falls back to
    // its standard rule, and the result is validated.
    static corla::Decoded<AlertConfiguration> fromJSON(const nlohmann::json& json);
    static corla::Decoded<AlertConfiguration> fromJSONText(std::string_view text);

    bool operator==(const AlertConfiguration&) const = default;
};

std::size_t hashValue(const AlertConfiguration& configuration);

} // namespace CorlaEngine

template <>
struct std::hash<CorlaEngine::AlertConfiguration> {
    std::size_t operator()(const CorlaEngine::AlertConfiguration& c) const { return CorlaEngine::hashValue(c); }
};
