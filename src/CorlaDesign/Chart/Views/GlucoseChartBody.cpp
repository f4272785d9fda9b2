/*
 * Lays out and paints a chart from a prepared model whose dates, like the selection's, are already
 * local. The layout splits the rectangle into lane, plot and label margins, and hover testing,
 * hour labels and painting must all use the same one for positions to agree. Dates and values
 * become coordinates through a proxy built for the plot, relative to its top left corner. Painting
 * goes from back to front: band, hour labels, crosshair, series, guide labels, lane, and last the
 * message for a chart without a latest point.
 */
#include "CorlaDesign/Chart/Views/GlucoseChartBody.h"

#include "CorlaDesign/Chart/Views/ChartLayer.h"
#include "CorlaDesign/Chart/Views/ChartOverlay.h"
#include "CorlaDesign/Chart/Model/ChartText.h"
#include "CorlaDesign/Chart/Model/GlucoseChartAccessibility.h"
#include "CorlaDesign/Chart/Views/GlucoseSeriesCanvas.h"
#include "CorlaDesign/Chart/Views/ReadingLabel.h"
#include "CorlaDesign/Chart/Model/SeriesGeometry.h"
#include "CorlaDesign/Chart/Model/ThresholdLabelPlacement.h"
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <algorithm>
#include <cmath>

namespace corla {

namespace {

constexpr double labelGap = 5;      // between the plot and a value label beside it
constexpr double axisLabelTop = 4;  // between the plot and the hour labels below it
constexpr double axisLabelInset = 2; // an hour label starts this far right of its mark
constexpr double hoverReach = 4;

// Digits of equal width keep the labels steady as their numbers change.
CorlaFont axisFont(ChartStyle style)
{
    return font(style == ChartStyle::full ? TextStyle::caption : TextStyle::caption2).withMonospacedDigits();
}

// Axis values are in the model's display unit, while format() takes mg/dL, so the value is
// converted back first.
QString levelText(double value, const GlucoseChartModel& model, const QLocale& locale)
{
    return QString::fromStdString(format(model.unit, mgdLFrom(model.unit, value), numberSymbols(locale)));
}

} // namespace

// Dark variants get a slightly stronger band than light ones, and increased contrast a stronger
// one again.
double GlucoseChartBody::bandOpacity(PaletteVariant variant)
{
    switch (variant) {
    case PaletteVariant::light:
        return 0.08;
    case PaletteVariant::dark:
        return 0.09;
    case PaletteVariant::lightIncreasedContrast:
        return 0.13;
    case PaletteVariant::darkIncreasedContrast:
        return 0.15;
    }
    // Reached only by a variant not listed above, which gets the light opacity.
    return 0.08;
}

// Takes the lane off the top first, then the label margins off what remains. A sparkline has no
// labels, so its plot fills the chart area.
GlucoseChartBody::Layout GlucoseChartBody::layout(const QRectF& rect, const RenderContext& c) const
{
    Layout l;
    l.laneHeight = chartLaneHeight(model.style, placement);
    // The lane is capped at the available height, so a very low rectangle leaves an empty chart
    // instead of an inverted one.
    l.chart = rect.adjusted(0, std::min(l.laneHeight, rect.height()), 0, 0);
    if (model.style == ChartStyle::sparkline) {
        l.plot = l.chart;
        return l;
    }
    // The value labels of the guides are drawn beside the plot: the plot leaves room for
    // the widest of them.
    const CorlaFont f = axisFont(model.style);
    double widest = 0;
    for (double v : model.axisValues()) {
        widest = std::max(widest, TextLine::width(levelText(v, model, c.locale), f));
    }
    // With a widest label of 21.3 this is 5 + 22 + 2 = 29 points; without axis values no margin is
    // kept.
    const double trailing = widest > 0 ? labelGap + std::ceil(widest) + 2 : 0;
    const double bottom = axisLabelTop + std::ceil(TextLine::ascent(f) + TextLine::descent(f));
    // A guide at the top of the plot has its label centred on it: leave room for the upper
    // half of that label, which would otherwise be cut off by the chart's own bounds.
    const double top = widest > 0 ? std::ceil((TextLine::ascent(f) + TextLine::descent(f)) / 2) : 0;
    // Both sizes are held at 0 when the margins exceed the space, so the plot never has a negative
    // size.
    l.plot = QRectF(l.chart.left(), l.chart.top() + top, std::max(l.chart.width() - trailing, 0.0),
                    std::max(l.chart.height() - bottom - top, 0.0));
    return l;
}

// An external selection counts only while it holds a date. When the binding returns none, the
// local selection shows through.
std::optional<Date> GlucoseChartBody::selectedDate() const
{
    if (hasExternalSelection && externalSelection) {
        return externalSelection;
    }
    return localSelection;
}

// The date need not match a reading exactly: the model picks the nearest point, or none.
std::optional<GlucoseChartModel::Point> GlucoseChartBody::selectedPoint() const
{
    const auto date = selectedDate();
    return date ? model.pointNearest(*date) : std::nullopt;
}

// Tells apart three outcomes: leaving clears nothing here but is reported to the caller, unchanged
// asks for no update, and select carries the nearest point's date.
GlucoseChartBody::Hover GlucoseChartBody::hover(QPointF location, const Layout& l) const
{
    if (model.style == ChartStyle::sparkline) {
        return {Hover::Kind::unchanged, std::nullopt};
    }
    // Grown on all sides, so points at the very edge of the plot can still be reached: a plot from
    // 0 to 200 responds from -4 to 204.
    const QRectF area = l.plot.adjusted(-hoverReach, -hoverReach, hoverReach, hoverReach);
    if (!area.contains(location)) {
        return {Hover::Kind::leave, std::nullopt};
    }
    // The proxy counts x from the plot's left edge, not from the chart's.
    const auto date = ChartProxy::forModel(model, l.plot).dateAtX(location.x() - l.plot.left());
    if (!date) {
        return {Hover::Kind::unchanged, std::nullopt};
    }
    const auto point = model.pointNearest(*date);
    // A select may carry no date, when the model has no point near the pointer.
    return {Hover::Kind::select, point ? std::optional<Date>(point->date) : std::nullopt};
}

// Returns the boxes in the order they are drawn, hours first and "Now" at the end. "Now" is placed
// before the hours all the same, because they have to make way for it.
std::vector<GlucoseChartBody::AxisLabel> GlucoseChartBody::xAxisLabels(const Layout& l, const RenderContext& c) const
{
    std::vector<AxisLabel> labels;
    if (model.style == ChartStyle::sparkline) {
        return labels;
    }
    const ChartProxy proxy = ChartProxy::forModel(model, l.plot);
    const CorlaFont hourFont = axisFont(model.style);
    // Must stay the same font as the one used in paint(), or the measured width would not fit the
    // drawn text.
    const CorlaFont nowFont = axisFont(model.style).withMonospacedDigits(false).withWeight(FontWeight::semibold);
    const double height = TextLine::ascent(hourFont) + TextLine::descent(hourFont);
    const double top = l.plot.bottom() + axisLabelTop;
    std::optional<QRectF> nowBox;
    if (const auto x = proxy.positionForX(model.now)) {
        const QString now = QStringLiteral("Now");
        const double w = TextLine::width(now, nowFont);
        // Kept inside the chart on the right.
        const double left = std::min(l.plot.left() + *x + axisLabelInset, l.chart.right() - w);
        nowBox = QRectF(left, top, w, height);
    }
    // Far enough left that the first hour is never dropped for being too close to a predecessor.
    double lastRight = -1e9;
    for (Date tick : model.hourTicks) {
        const auto x = proxy.positionForX(tick);
        if (!x) {
            continue;
        }
        const QString text = ChartText::hour(tick, c.locale, c.timeZone);
        const QRectF box(l.plot.left() + *x + axisLabelInset, top, TextLine::width(text, hourFont), height);
        // Greedy: a label that would come within 4 points of the one before, or of "Now",
        // is left out.
        if (box.left() < lastRight + 4 || (nowBox && box.right() + 4 > nowBox->left()) ||
            box.right() > l.chart.right()) {
            continue;
        }
        labels.push_back({text, box, false});
        // Advances only for labels that are kept, so a dropped one does not push out the next.
        lastRight = box.right();
    }
    if (nowBox) {
        labels.push_back({QStringLiteral("Now"), *nowBox, true});
    }
    return labels;
}

void GlucoseChartBody::paint(QPainter& p, const QRectF& rect, const RenderContext& c) const
{
    const Layout l = layout(rect, c);
    const ChartProxy proxy = ChartProxy::forModel(model, l.plot);
    const PaletteVariant variant = c.variant();
    const bool sparkline = model.style == ChartStyle::sparkline;
    const QColor secondary = foregroundColor(ForegroundStyle::secondary, c);

    // Pairs with the restore() at the end, so the render hints do not leak to the caller.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The target band (transparent in a sparkline).
    if (!sparkline) {
        // The upper limit has the smaller y, as y grows downwards; that makes the height below low
        // minus high.
        const auto yHigh = proxy.positionForY(model.displayValue(model.targetRange.high));
        const auto yLow = proxy.positionForY(model.displayValue(model.targetRange.low));
        if (yHigh && yLow) {
            QColor band = GlucosePalette::color(GlucoseColorRole::fill, RangeStatus::inRange, variant);
            band.setAlphaF(static_cast<float>(bandOpacity(variant)));
            const QRectF r(l.plot.left(), l.plot.top() + *yHigh, l.plot.width(), *yLow - *yHigh);
            // Target limits outside the visible value range would stretch the band past the plot,
            // so it is cut to it.
            p.fillRect(r.intersected(l.plot), band);
        }
    }

    // The hour and "Now" labels.
    {
        const CorlaFont hourFont = axisFont(model.style);
        const CorlaFont nowFont = hourFont.withMonospacedDigits(false).withWeight(FontWeight::semibold);
        for (const AxisLabel& label : xAxisLabels(l, c)) {
            drawTextLine(p, label.box, label.text, label.isNow ? nowFont : hourFont, secondary);
        }
    }

    // The overlay.
    const PixelGrid grid{ChartLayer::deviceOrigin(p), ChartLayer::deviceScale(p)};
    const SeriesGeometry geometry(model, proxy, l.plot);
    std::optional<GlucoseSeriesCanvas::Selection> selection;
    if (const auto point = selectedPoint()) {
        // A selected point counts only if the geometry has drawn it. Otherwise crosshair and
        // callout stay away, and the lane keeps its title.
        const auto it = geometry.drawn.find(point->date);
        if (it != geometry.drawn.end()) {
            selection = GlucoseSeriesCanvas::Selection{*point, it->second};
        }
    }
    const bool hasLane = placement == ChartCalloutPlacement::lane && !sparkline;
    const CalloutMetrics metrics = CalloutMetrics::forStyle(model.style);

    if (selection && !sparkline) {
        // Painted before the series, so the line and markers lie over the rule. With a lane, the
        // rule runs 6 points above the chart area, right up to the callout's lower edge.
        CrosshairRule{selection->position.x(),
                      hasLane ? l.chart.top() - 6 : l.plot.top(),
                      l.plot.bottom(),
                      selection->position.y(),
                      7.5,
                      variant,
                      grid}
            .paint(p, c);
    }
    const QColor gridColor = color(CorlaColor::grid, variant);
    GlucoseSeriesCanvas{geometry, forMarks(variant, c.isOnGlass), gridColor, model.style, selection, grid, 12}.paint(p);

    if (!sparkline) {
        ThresholdLabels{ThresholdLabelPlacement::items(geometry, model, c.locale), l.plot, axisFont(model.style),
                        font(TextStyle::caption2).withMonospacedDigits()}
            .paint(p, c);
        if (hasLane) {
            // The lane header and the callout share the lane; the host cross-fades them.
            const double shown = std::clamp(c.animated(QStringLiteral("chart.selection"), selection ? 1.0 : 0.0), 0.0, 1.0);
            // The lane ends 6 points above the chart area: with the chart's top at 40 and a height
            // of 20, it spans 14 to 34.
            const QRectF lane(l.plot.left(), l.chart.top() - (metrics.height + 6), l.plot.width(), metrics.height);
            // Skipped once the callout is fully shown, which also saves building the summary.
            if (title && shown < 1) {
                p.save();
                p.setOpacity(1 - shown);
                LaneHeader{*title, laneSummary(model, c.locale), metrics}.paint(p, lane, c);
                p.restore();
            }
            if (selection) {
                const ChartCallout callout{selection->point, model.unit, metrics};
                // The texts are made once and used for both measuring and painting, so the width
                // fits what is drawn.
                const auto texts = callout.content().texts(c);
                const double width = callout.sizeFor(texts).width();
                const double left = ChartCallout::placedLeft(selection->position.x(), width, l.plot);
                p.save();
                p.setOpacity(shown);
                callout.paint(p, QRectF(left, lane.top(), width, metrics.height), c, texts);
                p.restore();
            }
        }
    }

    // Centred in the chart area, not the plot, and painted last so that nothing covers it.
    if (!model.latestPoint()) {
        EmptyChartMessage{model.window, model.style}.paint(p, l.chart, c);
    }
    p.restore();
}

// The spoken summary comes from the model alone, so a selection does not change it.
AccessibleText GlucoseChartBody::accessibility(const RenderContext& c) const
{
    return {model.style == ChartStyle::sparkline ? QStringLiteral("Glucose trend") : QStringLiteral("Glucose chart"),
            GlucoseChartAccessibility::summary(model, c.locale, c.timeZone), AccessibleRole::image};
}

} // namespace corla
