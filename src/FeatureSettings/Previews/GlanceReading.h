#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaCore/TrendArrow.h"

#include <optional>
#include <string>

namespace FeatureSettings {

class OnboardingStore;

/// The reading every surface miniature shows, taken from the store at one moment; the
/// steady demo reading, flagged as an example, when the store has none yet.
struct GlanceReading {
    double mgdL = 0;
    corla::TrendArrow trend = corla::TrendArrow::unknown;
    corla::RangeStatus status = corla::RangeStatus::inRange;
    corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;
    corla::Date readingDate = 0;
    corla::Date now = 0;
    std::string personName;
    bool isDemo = false;
    bool isExample = false;

    static GlanceReading make(const OnboardingStore& store);

    friend bool operator==(const GlanceReading&, const GlanceReading&) = default;
};

} // namespace FeatureSettings
