#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/Freshness.h"
#include "CorlaCore/GlucoseFeed.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/LocalCalendar.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaCore/TrendArrow.h"

#include <optional>
#include <string>
#include <vector>

namespace CorlaEngine {

class GlucoseStore;

/// What every surface would show at one moment, taken from the store in one go: the menu bar
/// item, the live icon and the widget previews of the settings and onboarding windows all
/// draw this one value. When the store holds no reading yet (signed out, connecting) it is
/// the steady demo reading, flagged `isExample`, so a preview is never empty. Main thread.
struct GlanceReading {
    /// In mg/dL; `make` always fills it.
    std::optional<double> mgdL;
    std::optional<corla::TrendArrow> trend;
    /// The value's band; `make` always fills it.
    std::optional<corla::RangeStatus> status;
    /// The unit every preview displays: the store's display unit.
    corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;
    corla::Freshness freshness = corla::Freshness::fresh();
    /// When the reading was taken, on the local clock.
    std::optional<corla::Date> date;
    /// The moment of the snapshot, on the store's clock: every age shown is measured to it.
    corla::Date now = 0;
    /// Change over about five minutes, mg/dL.
    std::optional<double> delta;
    /// The followed person's first name, as the service gives it (possibly empty).
    std::optional<std::string> patientName;
    /// The last 3 h 15 min of readings, oldest first, dated on the service's clock.
    std::vector<corla::GlucoseReading> history;
    /// The service's clock minus the local clock; `history` dates minus this are local.
    double serviceClockOffset = 0;
    corla::TargetRange targetRange = corla::TargetRange::standard;
    /// The store runs on demo data.
    bool isDemo = false;
    /// The value is the steady scenario's example, not one of the person's readings.
    bool isExample = false;

    /// How much history a snapshot carries, seconds.
    static constexpr double historySpan = 11'700;
    /// The example's change is taken against the reading at least this much older.
    static constexpr double deltaSpan = 300;

    static GlanceReading make(const GlucoseStore& store);
    /// The steady scenario's reading at `now`, shown in `unit`.
    static GlanceReading example(corla::Date now, corla::GlucoseUnit unit, bool isDemo,
                                 const corla::LocalCalendar& calendar = corla::systemLocalCalendar());
    /// The example taken from a demo feed: its current reading (112 mg/dL, stable, dated
    /// `now` when it has none), always fresh, banded against the feed's person's range.
    static GlanceReading example(const corla::GlucoseFeed& feed, corla::Date now, corla::GlucoseUnit unit,
                                 bool isDemo);

    /// A value that is fresh.
    bool isCurrent() const { return mgdL.has_value() && freshness.isFresh(); }
};

} // namespace CorlaEngine
