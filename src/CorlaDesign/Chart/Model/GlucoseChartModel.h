#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/GlucoseStatistics.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/LocalCalendar.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaDesign/Chart/Model/ChartStyle.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace corla {

/// Everything about one glucose chart at one instant that depends on the data and not on
/// pixels: the readings drawn and their unbroken runs, the dates and values the plot spans,
/// the guide lines, the hour marks, a round reference value near the top, and the
/// statistics of the period. A plain value, built whole on every render and only read.
///
/// A display value is a level in the model's unit: mg/dL as is, mmol/L as mg/dL ÷ 18.0182.
/// Fields named `mgdL` always hold mg/dL.
struct GlucoseChartModel {
    /// One drawn reading.
    struct Point {
        Date date = 0;
        /// As measured, not clamped.
        double mgdL = 0;
        /// Display value of the reading clamped to 40 … 400 mg/dL.
        double value = 0;
        /// Band of the unclamped value.
        RangeStatus status = RangeStatus::inRange;

        friend bool operator==(const Point&, const Point&) = default;
    };

    /// One horizontal guide line.
    struct Guide {
        enum class Kind { targetLow, targetHigh, veryLow, veryHigh };
        Kind kind = Kind::targetLow;
        double mgdL = 0;
        double value = 0;

        friend bool operator==(const Guide&, const Guide&) = default;
    };

    /// One vertex of the drawn line of a segment: a fractional position among the segment's
    /// points and the display value drawn there.
    struct LineSample {
        double index = 0;
        double value = 0;

        friend bool operator==(const LineSample&, const LineSample&) = default;
    };

    struct DateDomain {
        Date lower = 0;
        Date upper = 0;
        friend bool operator==(const DateDomain&, const DateDomain&) = default;
    };
    struct ValueDomain {
        double lower = 0;
        double upper = 0;
        friend bool operator==(const ValueDomain&, const ValueDomain&) = default;
    };

    using StatusFunction = std::function<RangeStatus(double mgdL)>;

    // Readings kept before the period starts, and after `now`.
    static constexpr TimeInterval leadIn = 900;
    static constexpr TimeInterval leadOut = 60;
    /// More than this between neighbouring points starts a new segment.
    static constexpr TimeInterval gapThreshold = 900;
    static constexpr double clampLow = 40;
    static constexpr double clampHigh = 400;
    static constexpr TimeInterval expectedSpacing = 300;
    /// How far `pointNearest` reaches.
    static constexpr TimeInterval nearestReach = 450;
    /// Under this age the latest point is fresh.
    static constexpr TimeInterval freshAge = 300;

    TargetRange targetRange;
    GlucoseUnit unit = GlucoseUnit::mgdL;
    TimeInterval window = 0;
    Date now = 0;
    ChartStyle style = ChartStyle::full;
    /// Kept readings, ascending by date, no two with the same date.
    std::vector<Point> points;
    /// `points` cut into runs at gaps; no run is empty.
    std::vector<std::vector<Point>> segments;
    DateDomain xDomain;
    ValueDomain yDomain;
    std::vector<Guide> guides;
    std::vector<Date> hourTicks;
    /// A round display value near the top of the plot (full style only).
    std::optional<double> topReference;
    std::optional<GlucoseStatistics> statistics;
    bool latestIsCurrent = false;

    /// Builds the model. `readings` may be in any order, with repeated dates and with
    /// readings outside the period; readings whose date or value is not a finite number are
    /// ignored. A negative `window` counts as 0. `calendar` counts the clock hours of the
    /// time axis; `status` classifies values (the target range's own when empty).
    static GlucoseChartModel build(std::span<const GlucoseReading> readings, const TargetRange& targetRange,
                                   GlucoseUnit unit, TimeInterval window, Date now, ChartStyle style,
                                   const LocalCalendar& calendar, bool latestIsCurrent,
                                   const StatusFunction& status = {});

    /// The start of the period: `now` − `window`.
    Date start() const { return now - window; }

    /// The newest point when it lies inside the period. The chart is empty exactly when this
    /// is none.
    std::optional<Point> latestPoint() const;
    /// The point of the period closest in time to `date` (the earlier on a tie); none when
    /// it lies more than 450 s away.
    std::optional<Point> pointNearest(Date date) const;
    /// The point after (`forward`) or before `point` when it lies inside the period.
    std::optional<Point> neighbour(const Point& point, bool forward) const;
    /// Whether the latest point is drawn as a live reading.
    bool latestIsFresh() const;
    /// The guide values in order, then the top reference.
    std::vector<double> axisValues() const;

    /// A level in mg/dL as a display value.
    double displayValue(double mgdL) const { return valueFromMgdL(unit, mgdL); }
};

/// The step of the chart's hour marks, in hours, for a window and style.
int hourTickStep(TimeInterval window, ChartStyle style);

} // namespace corla
