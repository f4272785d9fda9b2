#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/Freshness.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaCore/TrendArrow.h"
#include "CorlaEngine/Store/ConnectionPhase.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace FeatureWidget {

using corla::Date;

/// The reading a widget shows, with everything its value, trend and graph faces draw.
struct WidgetReading {
    /// How much history the state carries: 12 hours 15 minutes, so the graph's left edge is
    /// drawn with a neighbour outside it.
    static constexpr double historySpan = 44'100;
    /// The span the graph (and its spoken summary) covers.
    static constexpr double graphSpan = 43'200;

    double mgdL = 0;
    std::optional<corla::TrendArrow> trend;
    /// The reading's date on the local clock.
    Date measuredAt = 0;
    /// Seconds from `measuredAt` to the state's `now`, never negative.
    double age = 0;
    corla::Freshness freshness = corla::Freshness::fresh();
    corla::RangeStatus status = corla::RangeStatus::inRange;
    corla::TargetRange targetRange = corla::TargetRange::standard;
    std::optional<double> fiveMinuteDelta;
    /// Present only while the reading is fresh.
    std::optional<double> fifteenMinuteDelta;
    std::optional<double> thirtyMinuteDelta;
    /// The readings of the last `historySpan` seconds up to now on the service's clock,
    /// oldest first; their dates are the service's.
    std::vector<corla::GlucoseReading> history;
    /// The notice to show beside the reading.
    std::optional<CorlaEngine::ConnectionNotice> note;

    /// The trend, an absent one counting as `unknown`.
    corla::TrendArrow trendOrUnknown() const { return trend.value_or(corla::TrendArrow::unknown); }

    /// The sentence a screen reader speaks for the reading.
    QString spokenDescription(corla::GlucoseUnit unit, const QLocale& locale,
                              const QTimeZone& timeZone = QTimeZone::systemTimeZone()) const;
    /// The glass skin's caption: the trend, "Delayed" (or the notice), "No signal for 25m".
    QString statusCaption() const;
    /// The trend face's headline: "Falling", "Was falling", "No signal for 25m".
    QString trendTitle() const;
    /// The trend face's second line: the rate, or what is awaited.
    std::optional<QString> trendDetail(corla::GlucoseUnit unit, const QLocale& locale,
                                       const QTimeZone& timeZone = QTimeZone::systemTimeZone()) const;
    /// The same with the rate's numbers in `rateSymbols` (the LCD's ASCII digits).
    std::optional<QString> trendDetail(corla::GlucoseUnit unit, const corla::NumberSymbols& rateSymbols,
                                       const QLocale& locale, const QTimeZone& timeZone) const;

    friend bool operator==(const WidgetReading&, const WidgetReading&) = default;
};

} // namespace FeatureWidget
