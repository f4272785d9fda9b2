#pragma once

#include "CorlaCore/Date.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace corla {

/// The sensor that produced the readings.
struct SensorInfo {
    /// The serial number as the source reports it.
    std::optional<std::string> serialNumber = std::nullopt;
    /// When the sensor was started; absent when the source did not say.
    std::optional<Date> activatedAt = std::nullopt;
    /// How long the sensor runs from activation, in seconds. Whoever builds the value decides
    /// (no default: leaving it out of a designated initializer draws a warning).
    TimeInterval lifetime;
    /// How long after activation the sensor gives no readings, in seconds.
    TimeInterval warmup;

    /// Activation plus lifetime; absent without an activation.
    std::optional<Date> expiresAt() const;
    /// Seconds left at `at`, never below 0; absent without an activation.
    std::optional<TimeInterval> remaining(Date at) const;
    /// True while `at` is less than `warmup` after the activation (also before it).
    bool isWarmingUp(Date at) const;
    /// Share of the lifetime used at `at`, from 0 to 1; absent without an activation or
    /// without a positive lifetime.
    std::optional<double> progress(Date at) const;

    friend bool operator==(const SensorInfo&, const SensorInfo&) = default;
};

} // namespace corla

template <>
struct std::hash<corla::SensorInfo> {
    std::size_t operator()(const corla::SensorInfo& sensor) const noexcept;
};
