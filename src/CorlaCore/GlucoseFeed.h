#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/Patient.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace corla {

/// What one fetch from a data source returns. Never stored or sent: it has no JSON form.
struct GlucoseFeed {
    /// The person the feed belongs to.
    Patient patient{};
    /// The latest reading the source calls current; absent when it has none.
    std::optional<GlucoseReading> current = std::nullopt;
    /// Earlier readings, in the order the source produced them.
    std::vector<GlucoseReading> history = {};
    /// When the source produced the feed, by the local clock.
    Date fetchedAt = 0;
    /// Service clock minus local clock in seconds, when the source measured it.
    std::optional<TimeInterval> serverClockOffset = std::nullopt;

    friend bool operator==(const GlucoseFeed&, const GlucoseFeed&) = default;
};

} // namespace corla

template <>
struct std::hash<corla::GlucoseFeed> {
    std::size_t operator()(const corla::GlucoseFeed& feed) const noexcept;
};
