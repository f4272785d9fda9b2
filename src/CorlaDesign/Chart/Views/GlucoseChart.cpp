/*
 * Turns the chart's plain settings into a drawable body for one render context. Readings and
 * selections enter with service dates and are shifted to local ones before the model is built, so
 * that everything handed to the body shares one clock. Painting, accessibility and animation each
 * build a fresh body, which keeps no state between renders. The redraw time is worked out directly
 * from the readings, without a model.
 */
#include "CorlaDesign/Chart/Views/GlucoseChart.h"

#include "CorlaDesign/Chart/Model/ChartText.h"
#include "CorlaDesign/Foundation/ReadingClock.h"

#include <algorithm>
#include <cmath>

namespace corla {

GlucoseChart GlucoseChart::sparkline(std::vector<GlucoseReading> readings, const TargetRange& targetRange,
                                     GlucoseUnit unit, TimeInterval window, Date now)
{
    GlucoseChart chart;
    chart.readings = std::move(readings);
    chart.targetRange = targetRange;
    chart.unit = unit;
    chart.window = window;
    chart.style = ChartStyle::sparkline;
    chart.now = now;
    chart.callout = ChartCalloutPlacement::lane;
    chart.latestIsCurrent = true;
    return chart;
}

// A fixed instant wins over the context's moment, and the system clock is the last resort.
Date GlucoseChart::instant(const RenderContext& c) const
{
    if (now) {
        return *now;
    }
    return c.now ? *c.now : systemNow();
}

std::optional<Date> GlucoseChart::toLocal(std::optional<Date> date, const RenderContext& c)
{
    return date ? std::optional<Date>(c.localDate(*date)) : std::nullopt;
}

// The inverse of toLocal(): with an offset of 30, a service date of 1000 is drawn at 970 and comes
// back as 1000. An absent date stays absent both ways.
std::optional<Date> GlucoseChart::toService(std::optional<Date> date, const RenderContext& c)
{
    return date ? std::optional<Date>(*date + c.serviceClockOffset) : std::nullopt;
}

GlucoseChartModel GlucoseChart::model(const RenderContext& c) const
{
    // Works on a copy, so the chart's own readings keep their service dates.
    std::vector<GlucoseReading> local = readings;
    for (GlucoseReading& r : local) {
        r.date = c.localDate(r.date);
    }
    return GlucoseChartModel::build(local, targetRange, unit, window, instant(c), style, ChartText::calendar(c.timeZone),
                                    latestIsCurrent, status);
}

GlucoseChartBody GlucoseChart::body(const RenderContext& c, std::optional<Date> localSelection) const
{
    GlucoseChartBody b;
    b.model = model(c);
    b.title = title;
    b.highlightedDate = toLocal(highlightedDate, c);
    b.hasExternalSelection = selection.has_value();
    // A binding may come without a getter; it still counts as external, just with no date.
    if (selection && selection->get) {
        b.externalSelection = toLocal(selection->get(), c);
    }
    b.placement = callout;
    b.localSelection = toLocal(localSelection, c);
    return b;
}

QSizeF GlucoseChart::sizeThatFits(const RenderContext&) const
{
    // The surfaces frame the chart; these are its sizes where nothing else is said.
    switch (style) {
    case Style::full:
        return {640, 240 + laneHeight(style, callout)};
    case Style::compact:
        return {300, 116 + laneHeight(style, callout)};
    case Style::sparkline:
        // No lane height is added here, unlike in the two larger styles.
        return {120, 36};
    }
    return {300, 116};
}

void GlucoseChart::paint(QPainter& painter, const QRectF& rect, const RenderContext& c) const
{
    // The highlighted date stands in for the local selection, so a date from the binding takes
    // precedence over it.
    body(c, highlightedDate).paint(painter, rect, c);
}

AccessibleText GlucoseChart::accessibility(const RenderContext& c) const
{
    return body(c, highlightedDate).accessibility(c);
}

std::optional<Date> GlucoseChart::nextRedraw(const RenderContext& c) const
{
    // A chart with a fixed instant never ages, and without a context moment there is nothing to
    // count from.
    if (now || !c.now) {
        return std::nullopt;
    }
    std::optional<Date> newest;
    // Looks at every reading, so their order does not matter, and skips dates that are not finite.
    for (const GlucoseReading& r : readings) {
        if (std::isfinite(r.date) && (!newest || r.date > *newest)) {
            newest = r.date;
        }
    }
    if (!newest) {
        // The next full minute, strictly later than now: 125 gives 180, and exactly 120 gives 180
        // too.
        return std::floor(*c.now / 60) * 60 + 60;
    }
    // The age is counted from the local date, the one the reading is drawn at.
    return ReadingAgeSchedule(c.localDate(*newest)).next(*c.now);
}

std::vector<AnimationChannel> GlucoseChart::animationChannels(const RenderContext& c) const
{
    if (style == Style::sparkline || callout == CalloutPlacement::hidden) {
        return {};
    }
    const bool selected = body(c, highlightedDate).selectedPoint().has_value();
    // The body looks this channel up by the same name when it fades the lane, so the two strings
    // must stay equal.
    return {AnimationChannel{QStringLiteral("chart.selection"), selected ? 1.0 : 0.0, Corla::Motion::snappy()}};
}

} // namespace corla
