/*
 * Draws a glucose history as a matrix of dots. Readings pass through `columnSpans`, which gathers
 * them into a row span per time column, then `litRows`, which closes vertical jumps, and
 * `outlines`, which sorts the dots into lit, band and ghost paths. `paint` takes the unlit matrix
 * from a cached layer and inks the lit dots over it. Row 0 is the lowest value throughout, and
 * only `outlines` and `tick` turn this into downward screen coordinates.
 */
#include "CorlaDesign/LCD/LCDGraph.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/LCD/LCDInk.h"
#include "CorlaDesign/Rendering/LayerCache.h"

#include <algorithm>
#include <cmath>

namespace corla {

// The minimums hold only at construction. The fields stay public, so the methods below guard
// against zero columns or rows again.
LCDGraph::LCDGraph(std::vector<GlucoseReading> readings, TargetRange targetRange, double window,
                   std::optional<Date> now, int columns, int rows, LCDStyle style, GlucoseUnit unit)
    : readings(std::move(readings)), targetRange(targetRange), window(window), now(now),
      columns(std::max(2, columns)), rows(std::max(3, rows)), style(std::move(style)), unit(unit)
{
}

double LCDGraph::fraction(double mgdL)
{
    // 105 mg/dL gives 65 / 260 = 0.25. NaN would pass through the clamp and make the later
    // conversion to int undefined, so it becomes 0.
    const double f = (mgdL - scaleLow) / (scaleHigh - scaleLow);
    return std::isnan(f) ? 0 : std::clamp(f, 0.0, 1.0);
}

int LCDGraph::row(double mgdL, int rowCount)
{
    // With 10 rows a row covers 26 mg/dL: 105 gives 2.5 and so row 2. A value of 300 gives 10,
    // which the clamp brings back to the top row, 9.
    const int r = static_cast<int>(fraction(mgdL) * rowCount);
    return std::clamp(r, 0, std::max(0, rowCount - 1));
}

LCDGraph::Span LCDGraph::rowRange(int rowCount, double low, double high)
{
    const double fl = fraction(low);
    const double fh = fraction(high);
    // Row `r` has its centre at `(r + 0.5) / rowCount`, hence the half. For 70 to 180 in 10 rows
    // the bounds are 0.65 and 4.88, giving rows 1 to 4, with centres from 79 to 157.
    const int first = std::max(0, static_cast<int>(std::ceil(fl * rowCount - 0.5)));
    // A band too narrow to hold a centre still gets one row: 80 to 100 gives first 2 and last 1,
    // which is raised to 2.
    const int last = std::max(first, std::min(rowCount - 1, static_cast<int>(std::floor(fh * rowCount - 0.5))));
    return {first, last};
}

std::vector<std::optional<LCDGraph::Span>> LCDGraph::columnSpans(Date date, double serviceClockOffset) const
{
    std::vector<std::optional<Span>> spans(static_cast<std::size_t>(std::max(0, columns)));
    // Written as a negation so that a NaN window is refused along with zero and negative ones.
    if (spans.empty() || !(window > 0) || !std::isfinite(window) || rows < 1) {
        return spans;
    }
    const Date start = date - window;
    const double columnWidth = window / columns;
    for (const GlucoseReading& reading : readings) {
        const Date local = reading.date - serviceClockOffset;
        // Readings up to a minute ahead of the drawing time are kept and fall into the last
        // column; one exactly at the start is left out.
        if (!(local > start && local <= date + 60)) {
            continue;
        }
        // With 12 hours in 24 columns a column is 1800 seconds wide, so a reading 45 minutes old
        // lands at 22.5, in column 22. The position is capped before the cast, as a huge one would
        // not fit an int, and the clamp then moves 24 to 23.
        const double position = (local - start) / columnWidth;
        const int column = std::clamp(static_cast<int>(std::min(position, static_cast<double>(columns))), 0,
                                      columns - 1);
        const int r = row(reading.mgdL, rows);
        auto& span = spans[static_cast<std::size_t>(column)];
        // Taking the minimum and maximum makes the result independent of the order of the
        // readings.
        span = span ? Span{std::min(span->first, r), std::max(span->second, r)} : Span{r, r};
    }
    return spans;
}

std::vector<std::optional<LCDGraph::Span>> LCDGraph::litRows(const std::vector<std::optional<Span>>& spans)
{
    std::vector<std::optional<Span>> lit(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (!spans[i]) {
            continue;
        }
        Span current = *spans[i];
        if (i > 0 && spans[i - 1]) {
            // Compares with the original span of the column before, not its widened one, so
            // widening does not carry on from column to column. After row 2, a span of 6 to 6
            // becomes 3 to 6; after 6 to 7, a span of 2 to 2 becomes 2 to 5. Touching or
            // overlapping spans stay as they are.
            const Span previous = *spans[i - 1];
            if (previous.second + 1 < current.first) {
                current.first = previous.second + 1;
            } else if (current.second < previous.first - 1) {
                current.second = previous.first - 1;
            }
        }
        lit[i] = current;
    }
    return lit;
}

QString LCDGraph::accessibilitySummary(Date date, const RenderContext& context) const
{
    std::optional<double> lowest;
    std::optional<double> highest;
    for (const GlucoseReading& reading : readings) {
        if (context.localDate(reading.date) >= date - window) {
            lowest = lowest ? std::min(*lowest, reading.mgdL) : reading.mgdL;
            highest = highest ? std::max(*highest, reading.mgdL) : reading.mgdL;
        }
    }
    // Both extremes are set together, so testing one covers the other.
    if (!lowest) {
        return QStringLiteral("No readings");
    }
    const double hours = window / 3600;
    // Rounding an infinite or huge number to an integer has no defined result, hence the check and
    // the clamp. A window of 5400 seconds is spoken as 2 hours.
    const long long h = std::isfinite(hours) ? std::llround(std::clamp(hours, -1e12, 1e12)) : 0;
    // The two values are filled in by one call, so a percent sign inside the first cannot be taken
    // for a place marker.
    return QStringLiteral("Last %1 hours. Lowest %2, highest %3")
        .arg(h)
        .arg(GlucoseText::spokenValue(*lowest, unit, context.locale),
             GlucoseText::spokenValue(*highest, unit, context.locale));
}

QRectF LCDGraph::Geometry::tick(bool right, double f, int columnCount, int rowCount) const
{
    const double thickness = std::max(0.16 * rowPitch, 1.0);
    // The tick is centred on the exact height of the limit, not on a row of dots. The result is
    // relative to the graph's top left, so the caller has to translate it.
    const double y = margin + (1 - f) * rowCount * rowPitch - thickness / 2;
    const double x = right ? margin + gutter + gutterGap + columnCount * columnPitch + gutterGap : margin;
    return {x, y, gutter, thickness};
}

LCDGraph::Geometry LCDGraph::geometry(const QRectF& rect) const
{
    Geometry g;
    const double w = rect.width();
    const double h = rect.height();
    g.margin = 0.04 * std::min(w, h);
    g.gutter = std::max(0.025 * w, 2.0);
    g.gutterGap = std::max(0.012 * w, 1.0);
    // The columns share what is left after both margins, gutters and gaps. At 240 by 100 with 24
    // by 10 dots the margin is 4, the gutter 6 and the gap 2.88, which leaves pitches of about
    // 8.93 and 9.2.
    g.columnPitch = (w - 2 * g.margin - 2 * (g.gutter + g.gutterGap)) / std::max(1, columns);
    g.rowPitch = (h - 2 * g.margin) / std::max(1, rows);
    return g;
}

LCDGraph::Outlines LCDGraph::outlines(const QRectF& rect, Date date, double serviceClockOffset) const
{
    return outlines(rect, litRows(columnSpans(date, serviceClockOffset)));
}

LCDGraph::Outlines LCDGraph::outlines(const QRectF& rect, const std::vector<std::optional<Span>>& lit) const
{
    Outlines o;
    // Ticks of limits that lie close together can overlap; the winding rule keeps the overlap
    // inked where odd-even would clear it.
    o.lit.setFillRule(Qt::WindingFill);
    o.band.setFillRule(Qt::WindingFill);
    o.ghost.setFillRule(Qt::WindingFill);
    if (columns < 1 || rows < 1 || rect.width() <= 0 || rect.height() <= 0) {
        return o;
    }
    const Geometry g = geometry(rect);
    const Span band = rowRange(rows, targetRange.low, targetRange.high);
    for (int c = 0; c < columns; ++c) {
        // A list shorter than the columns counts as unlit from there on; `paint` passes an empty
        // one to get the bare matrix.
        const auto on = static_cast<std::size_t>(c) < lit.size() ? lit[static_cast<std::size_t>(c)] : std::nullopt;
        const double x = rect.left() + g.margin + g.gutter + g.gutterGap + c * g.columnPitch;
        for (int r = 0; r < rows; ++r) {
            const double y = rect.top() + g.margin + (rows - 1 - r) * g.rowPitch;
            const QRectF dot(x + 0.12 * g.columnPitch, y + 0.1 * g.rowPitch, 0.76 * g.columnPitch, 0.8 * g.rowPitch);
            // Each dot goes into exactly one path, lit before band before ghost, so no dot is
            // filled twice within one set of outlines.
            if (on && r >= on->first && r <= on->second) {
                o.lit.addRect(dot);
            } else if (r >= band.first && r <= band.second) {
                o.band.addRect(dot);
            } else {
                o.ghost.addRect(dot);
            }
        }
    }
    // The ticks join the lit path and so appear in full ink even without readings. A limit off the
    // scale is drawn at its edge, since `fraction` clamps.
    for (double limit : {targetRange.low, targetRange.high}) {
        for (bool right : {false, true}) {
            o.lit.addRect(g.tick(right, fraction(limit), columns, rows).translated(rect.topLeft()));
        }
    }
    return o;
}

Date LCDGraph::drawingDate(const RenderContext& context) const
{
    if (now) {
        return *now;
    }
    return context.now ? *context.now : systemNow();
}

QSizeF LCDGraph::sizeThatFits(const RenderContext&) const
{
    // The graph fills what it is given; alone it takes a small screen's proportions.
    return {std::max(2, columns) * 6.0, std::max(3, rows) * 6.0};
}

void LCDGraph::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const Outlines o = outlines(rect, drawingDate(context), context.serviceClockOffset);
    // The ticks keep the lit path filled in a normal drawing, so all three are empty only when
    // `outlines` gave up on the size or the counts.
    if (o.lit.isEmpty() && o.ghost.isEmpty() && o.band.isEmpty()) {
        return;
    }
    // The unlit matrix (every dot, those under lit ones too) depends on the size, the band
    // and the style alone: it is drawn once and copied, and the lit dots go over it.
    const Span band = rowRange(rows, targetRange.low, targetRange.high);
    // The key has to name everything the closure below draws from; an input left out would bring
    // back an outdated picture. The band enters as rows, so range changes that leave its rows
    // alone reuse the layer.
    const LayerKey matrix = LayerKey("lcd.graph.matrix")
                                .add(rect)
                                .add(columns)
                                .add(rows)
                                .add(band.first)
                                .add(band.second)
                                .add(style.segment)
                                .add(style.ghostOpacity);
    drawCachedLayer(painter, rect, matrix, [&](QPainter& p) {
        // These outlines contain the ticks too, in `unlit.lit`, which is deliberately not drawn
        // into the layer.
        const Outlines unlit = outlines(rect, {});
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.fillPath(unlit.band, LCDInk::withOpacity(style.segment, 2 * style.ghostOpacity));
        p.fillPath(unlit.ghost, LCDInk::withOpacity(style.segment, style.ghostOpacity));
        p.restore();
    });
    // The ghost path is empty because the cached layer has already put the unlit dots down.
    LCDInk::draw(o.lit, QPainterPath(), style, 6 * geometry(rect).rowPitch, painter);
}

AccessibleText LCDGraph::accessibility(const RenderContext& context) const
{
    return {QStringLiteral("Glucose graph"), accessibilitySummary(drawingDate(context), context),
            AccessibleRole::image};
}

std::optional<Date> LCDGraph::nextRedraw(const RenderContext& context) const
{
    // A fixed drawing time never needs another pass, and without a context time there is nothing
    // to count from.
    if (now || !context.now) {
        return std::nullopt;
    }
    // The next full minute, strictly later than now: 125 gives 180, and so does exactly 120.
    return (std::floor(*context.now / 60) + 1) * 60;
}

} // namespace corla
