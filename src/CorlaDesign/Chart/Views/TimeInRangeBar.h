#pragma once

#include "CorlaCore/GlucoseStatistics.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaDesign/Chart/Model/BarLayout.h"
#include "CorlaDesign/Chart/Model/TimeInRangeSummary.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QLocale>
#include <QString>

#include <array>
#include <optional>

namespace corla {

/// The stacked bar of time in range with its goal ticks.
struct StackedBar {
    TimeInRange timeInRange;
    double height = 14;
    bool showsGoalTicks = true;

    static constexpr double minimumSegment = 4;
    static constexpr double gap = 2;
    static constexpr double tickOverhang = 3;
    static constexpr double tickWidth = 1.5;
    /// The below-range goal and 1 − the above-range goal, from the left end.
    static constexpr std::array<double, 2> goalBoundaries{0.04, 0.75};

    double totalHeight() const { return showsGoalTicks ? height + 2 * tickOverhang : height; }
    BarLayout layout(double width) const { return BarLayout(timeInRange, width, minimumSegment, gap); }
    /// The tooltip that explains the ticks (empty without ticks).
    QString tooltip(const QLocale& locale) const;

    QSizeF sizeThatFits(const RenderContext&) const { return {300, totalHeight()}; }
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext&) const { return {}; }
};

/// How the time of a period divides over the five bands: a stacked bar, and in the full
/// style goal ticks, a legend of every band's share, range and goal, and a note when goals
/// cannot be judged yet; in the compact style a thinner bar and one summary line.
struct TimeInRangeBar {
    enum class Style { full, compact };

    TimeInRange timeInRange;
    TargetRange targetRange;
    GlucoseUnit unit = GlucoseUnit::mgdL;
    Style style = Style::full;
    /// The fraction of the period the readings cover; none when not measured.
    std::optional<double> coverage;

    static constexpr double minimumCoverage = TimeInRangeSummary::minimumCoverage;

    TimeInRangeBar(const TimeInRange& timeInRange, const TargetRange& targetRange, GlucoseUnit unit, Style style,
                   std::optional<double> coverage);
    /// From a period's statistics; without any, the no-readings state.
    TimeInRangeBar(const std::optional<GlucoseStatistics>& statistics, const TargetRange& targetRange,
                   GlucoseUnit unit, Style style);

    TimeInRangeSummary summary() const { return {timeInRange, coverage}; }
    StackedBar bar() const;

    QSizeF sizeFor(double width, const RenderContext& context) const;
    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    /// "Time in range" and the spoken summary.
    AccessibleText accessibility(const RenderContext& context) const;
};

} // namespace corla
