/*
 * Builds fixed inputs for the skin tests, so that pictures drawn from them can be compared between
 * runs. A reading is placed `age` seconds before one constant moment, wrapped in a state whose
 * clock is that moment, and drawn in a context with the same clock in UTC. Nothing here reads the
 * real time.
 */
#pragma once

#include "CorlaDesign/Rendering/RenderContext.h"
#include "FeatureWidget/State/WidgetState.h"

#include <QTimeZone>

#include <cmath>

namespace FeatureWidget::SkinFixtures {

inline constexpr corla::Date moment = 1'768'816'800; // 2026-01-19 10:00 UTC

/// Twelve and a quarter hours of readings every five minutes ending at `end` (service
/// clock), a gentle wave with a gap.
inline std::vector<corla::GlucoseReading> history(corla::Date end, double last)
{
    std::vector<corla::GlucoseReading> readings;
    for (int i = 147; i >= 0; --i) {
        // Leaves out steps 61 to 67, so the readings on either side lie 8 × 300 = 2400 seconds
        // apart.
        if (i > 60 && i < 68) {
            continue;
        }
        const double t = i / 147.0;
        // The newest reading is exactly `last`, so the graph ends on the value the widget shows.
        const double value = i == 0 ? last : 130 + 70 * std::sin(t * 8) + 30 * std::sin(t * 21);
        readings.push_back({end - i * 300.0, value, corla::TrendArrow::stable});
    }
    return readings;
}

/// A reading of `mgdL` measured `age` seconds before the moment.
inline WidgetReading widgetReading(double mgdL, double age, std::optional<corla::TrendArrow> trend = corla::TrendArrow::rising)
{
    WidgetReading r;
    r.mgdL = mgdL;
    r.trend = trend;
    r.measuredAt = moment - age;
    r.age = age;
    // The older limit is tested first: 60 is fresh, 420 stale and 1560 signal loss. Exactly 300 is
    // already stale.
    r.freshness = age >= 1200 ? corla::Freshness::signalLoss(age)
                  : age >= 300 ? corla::Freshness::stale(age)
                               : corla::Freshness::fresh();
    r.status = corla::TargetRange::standard.status(mgdL);
    // Only fresh readings carry deltas.
    if (r.freshness.isFresh()) {
        r.fiveMinuteDelta = 3;
        r.fifteenMinuteDelta = 9;
        r.thirtyMinuteDelta = 14;
    }
    r.history = history(moment - age, mgdL);
    return r;
}

inline WidgetState state(WidgetState::Content content, bool demo = false)
{
    WidgetState s;
    s.content = std::move(content);
    s.isDemo = demo;
    s.patientName = QStringLiteral("Amelia");
    s.now = moment;
    return s;
}

inline corla::RenderContext context(bool dark)
{
    corla::RenderContext c;
    c.colorScheme = dark ? Platform::ColorScheme::dark : Platform::ColorScheme::light;
    c.now = moment;
    c.isSnapshotRendering = true;
    c.timeZone = QTimeZone::utc();
    return c;
}

} // namespace FeatureWidget::SkinFixtures
