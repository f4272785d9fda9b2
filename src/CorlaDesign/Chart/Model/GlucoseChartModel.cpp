/*
 * Builds the chart's data in one pass and answers questions about it afterwards. The build
 * filters, sorts and deduplicates the readings into points, cuts these into segments, and derives
 * the domains, guide lines, hour marks and statistics. The order matters: the value domain needs
 * the points, and the top reference needs both the domain and the finished guides. The lookups
 * rely on the points being sorted by date, and since some points may lie before the period, they
 * check against its start.
 */
#include "CorlaDesign/Chart/Model/GlucoseChartModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corla {

namespace {

// The room to the right of now, as a share of the window: a full chart of 3 hours gets 378
// seconds.
double xMargin(ChartStyle style) { return style == ChartStyle::full ? 0.035 : 0.05; }

// Spans the period's readings and the whole target range, pads that, and snaps it outwards to
// round steps. For a full chart in mg/dL with a target of 70 to 180 and readings from 90 to 150,
// padding gives 56 to 194 and snapping 40 to 200. A highest reading of 190 lifts the top to 264,
// which snaps to 280.
GlucoseChartModel::ValueDomain yDomainFor(const std::vector<GlucoseChartModel::Point>& points, Date start,
                                          const TargetRange& range, GlucoseUnit unit, ChartStyle style)
{
    const double lo = range.low;
    const double hi = range.high;
    double mn = std::numeric_limits<double>::infinity();
    double mx = -std::numeric_limits<double>::infinity();
    for (const auto& p : points) {
        // Lead-in points must not stretch the axis, since they lie left of the plot.
        if (p.date < start) {
            continue;
        }
        // The clamped reading, back in mg/dL.
        const double v = mgdLFrom(unit, p.value);
        mn = std::min(mn, v);
        mx = std::max(mx, v);
    }
    // The minimum is still infinite when no reading lies in the period; the target range then sets
    // the axis alone.
    if (!std::isfinite(mn)) {
        mn = lo;
        mx = hi;
    }
    double lower = 0;
    double upper = 0;
    if (style == ChartStyle::sparkline) {
        const double bottom = std::min(mn, lo);
        const double top = std::max(mx, hi);
        // A tenth of the spread, but at least 8 mg/dL: a range of 70 to 180 is padded by 11.
        const double pad = std::max(0.1 * (top - bottom), 8.0);
        lower = bottom - pad;
        upper = top + pad;
    } else {
        lower = std::min(mn, lo) - 14;
        if (mn < lo) {
            lower = std::min(lower, 40.0);
        }
        upper = std::max(mx, hi) + 14;
        if (mx > hi) {
            upper = std::max(upper, 264.0);
        }
    }
    const double step = unit == GlucoseUnit::mgdL ? (style == ChartStyle::sparkline ? 10.0 : 20.0)
                                                  : (style == ChartStyle::sparkline ? 0.5 : 1.0);
    // Padding was done in mg/dL, snapping is done in the display unit. Rounding down here and up
    // at the top means the axis can only grow: 40 mg/dL is 2.22 mmol/L and snaps to 2.
    double snappedLower = std::floor(valueFromMgdL(unit, lower) / step) * step;
    if (snappedLower < 0) {
        snappedLower = 0;
    }
    const double snappedUpper = std::ceil(valueFromMgdL(unit, upper) / step) * step;
    return {snappedLower, snappedUpper};
}

std::vector<Date> hourTicksFor(Date start, Date now, TimeInterval window, ChartStyle style,
                               const LocalCalendar& calendar)
{
    std::vector<Date> ticks;
    if (style == ChartStyle::sparkline || !calendar) {
        return ticks;
    }
    const int step = hourTickStep(window, style);
    // Marks this close to now are dropped: in a full chart of 3 hours, those in the last 540
    // seconds.
    const double trailing = window * (style == ChartStyle::full ? 0.05 : 0.08);
    const std::optional<CalendarComponents> first = calendar(start);
    if (!first) {
        return ticks;
    }
    // Goes back to the full clock hour: a start at 9:41:30 loses 41 minutes and 30 seconds and
    // gives 9:00. That first date may lie before the period; the check in the loop then leaves it
    // out.
    Date t = std::floor(start) - (first->minute * 60.0 + first->second);
    while (t <= now) {
        // The clock is asked again for each mark, because a daylight-saving change makes the hour
        // number jump while the dates advance evenly.
        const std::optional<CalendarComponents> c = calendar(t);
        if (!c) {
            break;
        }
        if (t >= start + 0.02 * window && now - t >= trailing && c->hour % step == 0) {
            ticks.push_back(t);
        }
        t += 3600;
    }
    return ticks;
}

} // namespace

// Marks fall where the clock hour is a multiple of the step, so a step of 6 gives 0, 6, 12 and 18.
// The limits are inclusive: a window of exactly 6 hours still gets hourly marks in the full style.
int hourTickStep(TimeInterval window, ChartStyle style)
{
    const double h = window / 3600;
    const bool full = style == ChartStyle::full;
    if (h <= 3) {
        return 1;
    }
    if (h <= 6) {
        return full ? 1 : 2;
    }
    if (h <= 12) {
        return full ? 2 : 3;
    }
    if (h <= 24) {
        return full ? 3 : 6;
    }
    return 6;
}

GlucoseChartModel GlucoseChartModel::build(std::span<const GlucoseReading> readings, const TargetRange& targetRange,
                                           GlucoseUnit unit, TimeInterval window, Date now, ChartStyle style,
                                           const LocalCalendar& calendar, bool latestIsCurrent,
                                           const StatusFunction& status)
{
    GlucoseChartModel m;
    m.targetRange = targetRange;
    m.unit = unit;
    // Callers pass positive windows; anything else would turn the period inside out.
    m.window = std::isfinite(window) && window > 0 ? window : 0;
    m.now = now;
    m.style = style;
    m.latestIsCurrent = latestIsCurrent;
    const Date start = m.start();

    // Holds each finite reading whatever its date, for the statistics; the list below holds only
    // those near the period, for drawing.
    std::vector<GlucoseReading> finite;
    finite.reserve(readings.size());
    // These point into the caller's readings, so they must not be kept beyond this call.
    std::vector<const GlucoseReading*> kept;
    kept.reserve(readings.size());
    for (const GlucoseReading& r : readings) {
        if (!std::isfinite(r.date) || !std::isfinite(r.mgdL)) {
            continue;
        }
        finite.push_back(r);
        if (r.date >= start - leadIn && r.date <= now + leadOut) {
            kept.push_back(&r);
        }
    }
    // Stable, so that of several readings with one date the first in the input is the one that
    // survives the loop below.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const GlucoseReading* a, const GlucoseReading* b) { return a->date < b->date; });

    // The fallback refers to the caller's target range, which is fine only because it is not
    // stored in the model.
    const StatusFunction classify =
        status ? status : StatusFunction([&targetRange](double v) { return targetRange.status(v); });
    m.points.reserve(kept.size());
    for (const GlucoseReading* r : kept) {
        // Sorted, so a date seen before is the last point's date.
        if (!m.points.empty() && m.points.back().date == r->date) {
            continue;
        }
        // Only the drawn value is clamped. The level and its band come from the raw reading, so
        // 450 mg/dL is drawn at 400 but classified as 450.
        const double clamped = std::clamp(r->mgdL, clampLow, clampHigh);
        m.points.push_back({r->date, r->mgdL, valueFromMgdL(unit, clamped), classify(r->mgdL)});
    }

    for (const Point& p : m.points) {
        // A distance of exactly 900 seconds stays in the run. The test for no segments must come
        // first, as there is no last point to compare with yet.
        if (m.segments.empty() || p.date - m.segments.back().back().date > gapThreshold) {
            m.segments.emplace_back();
        }
        m.segments.back().push_back(p);
    }

    m.xDomain = {start, now + m.window * xMargin(style)};
    m.yDomain = yDomainFor(m.points, start, targetRange, unit, style);

    // The order in which guides are added is the order axisValues returns.
    m.guides.push_back({Guide::Kind::targetLow, targetRange.low, valueFromMgdL(unit, targetRange.low)});
    m.guides.push_back({Guide::Kind::targetHigh, targetRange.high, valueFromMgdL(unit, targetRange.high)});
    // A threshold line is drawn when the axis holds the threshold as its label reads: both
    // sides in the chart's unit, rounded alike to the unit's digits. 54 mg/dL reads "3.0"
    // mmol/L, and an axis from 3.0 holds it, though 54 ÷ 18.0182 is 2.997.
    const auto shown = [unit](double value) {
        const double scale = std::pow(10.0, fractionDigits(unit));
        return std::round(value * scale) / scale;
    };
    const double veryLow = valueFromMgdL(unit, TargetRange::urgentLowThreshold);
    const double veryHigh = valueFromMgdL(unit, TargetRange::veryHighThreshold);
    if (shown(m.yDomain.lower) <= shown(veryLow)) {
        m.guides.push_back({Guide::Kind::veryLow, TargetRange::urgentLowThreshold, veryLow});
    }
    if (shown(m.yDomain.upper) >= shown(veryHigh)) {
        m.guides.push_back({Guide::Kind::veryHigh, TargetRange::veryHighThreshold, veryHigh});
    }

    if (style == ChartStyle::full) {
        const double span = m.yDomain.upper - m.yDomain.lower;
        if (span > 0) {
            const double step = unit == GlucoseUnit::mgdL ? 50.0 : 1.0;
            // The highest multiple of the step inside the axis is kept only when it is at least 12
            // % of the axis away from each guide. On an axis from 40 to 200 with a target high of
            // 180, 200 is 20 away, or 12.5 %, and is kept. With a target high of 200 the candidate
            // falls on the guide and is dropped.
            const double candidate = std::floor(m.yDomain.upper / step) * step;
            double d = std::numeric_limits<double>::infinity();
            for (const Guide& g : m.guides) {
                d = std::min(d, std::abs(g.value - candidate));
            }
            if (candidate > m.yDomain.lower && d / span >= 0.12) {
                m.topReference = candidate;
            }
        }
    }

    m.hourTicks = hourTicksFor(start, now, m.window, style, calendar);
    // Receives the finite readings unclamped, unsorted and with repeated dates, not the points,
    // and is limited to the period by the interval.
    m.statistics = GlucoseStatistics::compute(finite, targetRange, DateInterval{start, m.window}, expectedSpacing);
    return m;
}

std::optional<GlucoseChartModel::Point> GlucoseChartModel::latestPoint() const
{
    // The last point is the newest, so if it precedes the period, the others do too. It may lie up
    // to 60 seconds after now.
    if (points.empty() || points.back().date < start()) {
        return std::nullopt;
    }
    return points.back();
}

std::optional<GlucoseChartModel::Point> GlucoseChartModel::pointNearest(Date date) const
{
    const Date from = start();
    // Points are sorted: start at the first one of the period.
    auto it = std::lower_bound(points.begin(), points.end(), from,
                               [](const Point& p, Date d) { return p.date < d; });
    const Point* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (; it != points.end(); ++it) {
        const double distance = std::abs(it->date - date);
        // The strict comparison keeps the earlier point on a tie: with points at 0 and 300
        // seconds, 150 selects the one at 0.
        if (distance < bestDistance) {
            best = &*it;
            bestDistance = distance;
        } else if (it->date > date) {
            break; // every later point is farther still
        }
    }
    // A date that is not finite never sets a best point and so ends here as well.
    if (!best || !(bestDistance <= nearestReach)) {
        return std::nullopt;
    }
    return *best;
}

// Finds the point by comparing all its fields, so it has to come from a model with the same unit
// and classification; otherwise there is no neighbour.
std::optional<GlucoseChartModel::Point> GlucoseChartModel::neighbour(const Point& point, bool forward) const
{
    const auto it = std::find(points.begin(), points.end(), point);
    if (it == points.end()) {
        return std::nullopt;
    }
    const auto index = it - points.begin();
    const auto next = forward ? index + 1 : index - 1;
    // The index is signed, so a step back from the first point gives −1 and is caught here.
    if (next < 0 || next >= static_cast<std::ptrdiff_t>(points.size())) {
        return std::nullopt;
    }
    const Point& candidate = points[static_cast<std::size_t>(next)];
    // Stepping back from the first point of the period can reach a lead-in point, which must not
    // become selected.
    if (candidate.date < start()) {
        return std::nullopt;
    }
    return candidate;
}

bool GlucoseChartModel::latestIsFresh() const
{
    if (!latestIsCurrent) {
        return false;
    }
    const auto latest = latestPoint();
    // The age must be strictly under the limit; a latest point slightly after now has a negative
    // age and counts as fresh.
    return latest && now - latest->date < freshAge;
}

std::vector<double> GlucoseChartModel::axisValues() const
{
    std::vector<double> values;
    // The extra place is for the top reference.
    values.reserve(guides.size() + 1);
    for (const Guide& g : guides) {
        values.push_back(g.value);
    }
    if (topReference) {
        values.push_back(*topReference);
    }
    return values;
}

} // namespace corla
