#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/TrendArrow.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace corla {

/// One measured glucose value.
struct GlucoseReading {
    /// When the sensor measured the value.
    Date date = 0;
    /// Glucose concentration, always in mg/dL whatever unit the user sees.
    double mgdL = 0;
    /// Direction and speed of change; absent when the source gave none (not the same as
    /// `TrendArrow::unknown`).
    std::optional<TrendArrow> trend = std::nullopt;

    /// Identity: two readings with the same date are the same reading in keyed lists.
    constexpr Date id() const { return date; }

    friend constexpr bool operator==(const GlucoseReading&, const GlucoseReading&) = default;
};

} // namespace corla

template <>
struct std::hash<corla::GlucoseReading> {
    std::size_t operator()(const corla::GlucoseReading& reading) const noexcept;
};
