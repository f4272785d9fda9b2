/*
 * Builds lists of named views with their sizes, filled with computed glucose values. Curves give a
 * value for a date, dayWithGap and recent sample them into readings in ascending order, and chart
 * puts these into a configured GlucoseChart; scenes and statisticScenes then pair each view with a
 * size. Dates count back from one fixed moment and nothing here reads the clock, so the input
 * stays the same from run to run. The highlighted dates are worked out from the sampling step of
 * recent, so the two must change together.
 */
#pragma once

#include "CorlaDesign/Chart/Views/GlucoseChart.h"
#include "CorlaDesign/Chart/Views/StatTile.h"
#include "CorlaDesign/Chart/Views/TimeInRangeBar.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include "ChartTestSupport.h"

#include <cmath>
#include <vector>

// The charts, bars and tiles in the states people meet them in, for pictures and the
// benchmark. The moment drawn for is fixed: 2026-01-19 10:00 UTC.
namespace corla::ChartScenes {

inline constexpr Date moment = 1'768'816'800;

/// A day of readings every minute, as a sensor reports them, gently rising and falling
/// around a target-range day with one high after lunch and one low in the night.
inline double dayCurve(Date d)
{
    // The 10 is the hour of day at `moment`. The 48 keeps the sum positive for dates up to 58
    // hours back, since fmod keeps the sign of its first argument and would give a negative hour.
    const double h = std::fmod((d - moment) / 3600 + 10 + 48, 24.0); // hour of day
    double v = 118 + 22 * std::sin(h / 24 * 2 * M_PI * 3) + 9 * std::sin(h * 2.1);
    v += 110 * std::exp(-std::pow((h - 13.5) / 1.1, 2));  // after lunch
    v -= 62 * std::exp(-std::pow((h - 3.2) / 0.7, 2));    // in the night
    return v;
}

/// About 1,455 readings of the last 24 hours (one a minute), with a 2-hour gap at dawn.
inline std::vector<GlucoseReading> dayWithGap()
{
    std::vector<GlucoseReading> readings;
    // Starts ten minutes before the 24-hour window, so that readings lie on both sides of its left
    // edge. The newest one lands 60 seconds before `moment`.
    for (Date d = moment - 86'400 - 600; d <= moment - 45; d += 60) {
        const double hoursAgo = (moment - d) / 3600;
        // Both bounds are exclusive: the readings at exactly 3.5 and 5.5 hours ago stay, which
        // leaves a hole from 04:30 to 06:30 UTC.
        if (hoursAgo > 3.5 && hoursAgo < 5.5) {
            continue;
        }
        readings.push_back({d, std::round(dayCurve(d)), std::nullopt}); // sensors report whole mg/dL
    }
    return readings;
}

/// The last `hours` of readings every five minutes (whole mg/dL), the newest `age` seconds
/// old.
template <typename F>
std::vector<GlucoseReading> recent(double hours, F value, double age = 60)
{
    std::vector<GlucoseReading> readings;
    // Walks back from the newest reading so that `age` is met exactly, and reaches up to ten
    // minutes past the window. For 3 hours and an age of 60 that gives 38 readings, the oldest
    // 11,160 seconds old.
    for (Date d = moment - age; d >= moment - hours * 3600 - 600; d -= 300) {
        // Inserting at the front turns the backward walk into ascending dates. It shifts the whole
        // vector each time, which is fine for the few readings used here.
        readings.insert(readings.begin(), GlucoseReading{d, std::round(value(d)), std::nullopt});
    }
    return readings;
}

// AnyView lets charts, bars and tiles share one list; `size` is the area meant for the view.
struct Scene {
    QString name;
    AnyView view;
    QSizeF size;
};

inline GlucoseChart chart(std::vector<GlucoseReading> readings, GlucoseChart::Style style, TimeInterval window,
                          std::optional<QString> title = std::nullopt)
{
    GlucoseChart c;
    c.readings = std::move(readings);
    c.targetRange = TargetRange{70, 180};
    c.unit = GlucoseUnit::mgdL;
    c.window = window;
    c.style = style;
    c.now = moment;
    c.title = std::move(title);
    // A sparkline hides the callout, while the other styles give it a lane.
    c.callout = style == GlucoseChart::Style::sparkline ? GlucoseChart::CalloutPlacement::hidden
                                                       : GlucoseChart::CalloutPlacement::lane;
    c.latestIsCurrent = true;
    return c;
}

inline QSizeF sizeOf(GlucoseChart::Style style)
{
    switch (style) {
    case GlucoseChart::Style::full:
        return {640, 292};
    case GlucoseChart::Style::compact:
        return {300, 146};
    case GlucoseChart::Style::sparkline:
        return {160, 40};
    }
    // Reached only by a value outside the enumerators above; it falls back to the compact size.
    return {300, 146};
}

inline std::vector<Scene> scenes()
{
    using S = GlucoseChart::Style;
    std::vector<Scene> s;
    const auto add = [&s](QString name, GlucoseChart c) {
        // Read before `c` is moved into the view on the next line.
        const QSizeF size = sizeOf(c.style);
        s.push_back({std::move(name), AnyView(std::move(c)), size});
    };
    // Swings between 98 and 158 mg/dL, so it stays inside the 70 to 180 target.
    const auto steady = [](Date d) { return 128 + 30 * std::sin((d - moment) / 2400); };

    add("chart-24h-gap-full", chart(dayWithGap(), S::full, 86'400, "Glucose"));
    add("chart-24h-gap-compact", chart(dayWithGap(), S::compact, 86'400, "Last 24 hours"));
    add("chart-3h-full", chart(recent(3, steady), S::full, 3 * 3600, "Glucose"));
    add("chart-3h-compact", chart(recent(3, steady), S::compact, 3 * 3600, "Last 3 hours"));
    // The newest reading is 1,200 seconds old here, against 60 in the scenes above.
    add("chart-3h-stale-compact", chart(recent(3, steady, 1200), S::compact, 3 * 3600, "Last 3 hours"));
    add("chart-empty-full", chart({}, S::full, 3 * 3600, "Glucose"));
    add("chart-empty-compact", chart({}, S::compact, 3 * 3600, "Last 3 hours"));
    add("chart-one-reading-compact", chart({{moment - 120, 132, std::nullopt}}, S::compact, 3 * 3600, "Last 3 hours"));
    add("chart-one-reading-full", chart({{moment - 120, 132, std::nullopt}}, S::full, 3 * 3600, "Glucose"));
    {
        GlucoseChart c = chart(recent(3, steady), S::full, 3 * 3600, "Glucose");
        // Matches a reading exactly: recent places them at 60 + 300 × k seconds ago, so k = 17 is
        // 86 minutes back.
        c.highlightedDate = moment - 60 - 300 * 17;
        add("chart-selection-full", c);
        GlucoseChart compact = chart(recent(3, steady), S::compact, 3 * 3600, "Last 3 hours");
        // With k = 30 the selection is 151 minutes back, towards the left edge of the 3-hour
        // window.
        compact.highlightedDate = moment - 60 - 300 * 30;
        add("chart-selection-compact", compact);
        GlucoseChart edge = chart(recent(3, steady), S::compact, 3 * 3600, "Last 3 hours");
        edge.highlightedDate = moment - 60;
        add("chart-selection-latest-compact", edge);
    }
    // Peaks at about 310 mg/dL 4.5 hours ago and dips to about 35 at 1.6 hours ago, so a 6-hour
    // window shows both sides of the target range.
    const auto excursions = [](Date d) {
        const double t = (moment - d) / 3600; // hours ago
        return 120 + 190 * std::exp(-std::pow((t - 4.5) / 0.8, 2)) - 85 * std::exp(-std::pow((t - 1.6) / 0.5, 2));
    };
    add("chart-excursions-full", chart(recent(6, excursions), S::full, 6 * 3600, "Glucose"));
    add("chart-excursions-compact", chart(recent(6, excursions), S::compact, 6 * 3600, "Last 6 hours"));
    {
        GlucoseChart c = chart(recent(6, excursions), S::full, 6 * 3600, "Glucose");
        c.unit = GlucoseUnit::mmolL;
        // 60 + 300 × 19 is 5,760 seconds, or 1.6 hours: the selection sits on the very bottom of
        // the dip.
        c.highlightedDate = moment - 60 - 300 * 19;
        add("chart-mmol-full", c);
        GlucoseChart compact = chart(recent(6, excursions), S::compact, 6 * 3600, "Last 6 hours");
        compact.unit = GlucoseUnit::mmolL;
        add("chart-mmol-compact", compact);
    }
    add("sparkline-3h", chart(recent(3, steady), S::sparkline, 3 * 3600));
    add("sparkline-12h", chart(recent(12, excursions), S::sparkline, 12 * 3600));
    add("sparkline-empty", chart({}, S::sparkline, 12 * 3600));
    return s;
}

inline std::vector<Scene> statisticScenes()
{
    std::vector<Scene> s;
    const RenderContext measure;
    const TargetRange range{70, 180};
    // The five shares add up to 1, as do those written out in the bars below.
    const TimeInRange day{0.006, 0.031, 0.742, 0.178, 0.043};
    using BS = TimeInRangeBar::Style;
    const auto bar = [&](QString name, TimeInRangeBar b, double width) {
        // The width is given and the bar works out its size from it; this must happen before `b`
        // is moved away.
        const QSizeF size = b.sizeFor(width, measure);
        s.push_back({std::move(name), AnyView(std::move(b)), size});
    };
    bar("tir-full", TimeInRangeBar(day, range, GlucoseUnit::mgdL, BS::full, 0.96), 560);
    bar("tir-full-missed",
        TimeInRangeBar({0.02, 0.05, 0.61, 0.22, 0.10}, range, GlucoseUnit::mgdL, BS::full, std::nullopt), 560);
    bar("tir-full-sparse", TimeInRangeBar(day, range, GlucoseUnit::mgdL, BS::full, 0.62), 560);
    bar("tir-full-empty", TimeInRangeBar(std::nullopt, range, GlucoseUnit::mgdL, BS::full), 560);
    bar("tir-full-narrow-grid", TimeInRangeBar(day, range, GlucoseUnit::mmolL, BS::full, 0.96), 300);
    bar("tir-compact",
        TimeInRangeBar({0.01, 0.03, 0.80, 0.12, 0.04}, range, GlucoseUnit::mgdL, BS::compact, std::nullopt), 300);
    bar("tir-compact-empty", TimeInRangeBar(std::nullopt, range, GlucoseUnit::mgdL, BS::compact), 300);

    GlucoseStatistics stats;
    stats.mean = 142;
    stats.minimum = 62;
    stats.maximum = 245;
    // Derived from the mean of 142, so the two tiles agree: 3.31 + 3.397 is about 6.71.
    stats.gmi = 3.31 + 0.02392 * 142;
    stats.coefficientOfVariation = 32.4;
    stats.timeInRange = day;
    // A start and a length: 14 days ending at `moment`.
    stats.interval = {moment - 14 * 86'400, 14 * 86'400};
    // A fixed locale keeps the number format independent of the machine's settings.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const auto tile = [&](QString name, StatTile t) {
        const QSizeF natural = t.sizeThatFits(measure);
        s.push_back({std::move(name), AnyView(std::move(t)), natural});
    };
    tile("tile-average", StatTile::average(stats, GlucoseUnit::mgdL, CorlaColor::card, english));
    tile("tile-gmi", StatTile::gmi(stats, CorlaColor::card, english));
    tile("tile-variability", StatTile::variability(stats, CorlaColor::card, english));
    tile("tile-time-in-range", StatTile::timeInRange(stats, range, GlucoseUnit::mgdL, CorlaColor::card, english));
    // Changed only after the tiles above were made. The other figures stay, so the two GMI tiles
    // differ just in the length of their interval.
    stats.interval = {moment - 7 * 86'400, 7 * 86'400};
    tile("tile-gmi-short", StatTile::gmi(stats, CorlaColor::card, english));
    return s;
}

} // namespace corla::ChartScenes
