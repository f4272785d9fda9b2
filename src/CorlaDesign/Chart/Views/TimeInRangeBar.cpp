/*
 * Paints how a period's time splits over the glucose bands: a segmented bar and, below it, either
 * a legend with an optional note or one line of text. TimeInRangeBar relies on summary() for the
 * no-readings text, the legend's goal verdicts and the coverage note. The style sets the bar's
 * thickness and ticks through bar(), and picks the branch taken in sizeFor and paint. Those two
 * step through the same heights and gaps, so they must be changed together.
 */
#include "CorlaDesign/Chart/Views/TimeInRangeBar.h"

#include "CorlaDesign/Chart/Views/ChartSymbols.h"
#include "CorlaDesign/Chart/Views/TimeInRangeLegend.h"
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corla {

namespace {


/// A rectangle whose left and right corners have their own radii.
QPainterPath segmentShape(const QRectF& r, double left, double right)
{
    // A radius is held to half the width and half the height, or the corner arcs would overlap: a
    // first segment 4 wide in a 14-point bar asks for 7 and gets 2.
    const double l = std::min({left, r.width() / 2, r.height() / 2});
    const double rr = std::min({right, r.width() / 2, r.height() / 2});
    QPainterPath path;
    path.moveTo(r.left() + l, r.top());
    path.lineTo(r.right() - rr, r.top());
    // Qt measures angles counter-clockwise from three o'clock, so a start of 90 with a sweep of
    // -90 runs clockwise from the top to the right side. The other corners continue the same way
    // round.
    path.arcTo(QRectF(r.right() - 2 * rr, r.top(), 2 * rr, 2 * rr), 90, -90);
    path.lineTo(r.right(), r.bottom() - rr);
    path.arcTo(QRectF(r.right() - 2 * rr, r.bottom() - 2 * rr, 2 * rr, 2 * rr), 0, -90);
    path.lineTo(r.left() + l, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * l, 2 * l, 2 * l), 270, -90);
    path.lineTo(r.left(), r.top() + l);
    path.arcTo(QRectF(r.left(), r.top(), 2 * l, 2 * l), 180, -90);
    path.closeSubpath();
    return path;
}

CorlaFont noteFont() { return font(TextStyle::caption); }
CorlaFont compactValueFont() { return font(TextStyle::subheadline, FontWeight::semibold).withMonospacedDigits(); }
CorlaFont compactTextFont() { return font(TextStyle::subheadline); }
CorlaFont compactCaptionFont() { return font(TextStyle::caption).withMonospacedDigits(); }

constexpr double noteSymbolGap = 4;

} // namespace

QString StackedBar::tooltip(const QLocale& locale) const
{
    if (!showsGoalTicks) {
        return {};
    }
    // The goals here restate goalBoundaries: 0.04 directly, and 0.25 as the part to the right of
    // 0.75. A changed goal needs both places.
    return QStringLiteral("Consensus goals: under ") + GlucoseText::percent(0.04, locale) +
           QStringLiteral(" of the time below range, under ") + GlucoseText::percent(0.25, locale) +
           QStringLiteral(" above it. The in-range segment should reach past both ticks.");
}

void StackedBar::paint(QPainter& p, const QRectF& rect, const RenderContext& c) const
{
    const BarLayout l = layout(rect.width());
    // Ticks reach 3 points past the bar above and below, so the bar starts that much lower when
    // they are shown: a 14-point bar sits in the middle of a 20-point total.
    const QRectF bar(rect.left(), rect.top() + (showsGoalTicks ? tickOverhang : 0), rect.width(), height);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (l.segments.empty()) {
        p.fillPath(capsule(bar), color(CorlaColor::inset, c.variant()));
        p.restore();
        return;
    }
    for (const BarLayout::Segment& s : l.segments) {
        // Written as a negation so that a NaN width is skipped along with zero and negative ones.
        if (!(s.width > 0)) {
            continue;
        }
        const QRectF r(bar.left() + s.x, bar.top(), s.width, height);
        // The outer ends ask for half the bar's height and inner edges for a radius of 2; a lone
        // segment that is both first and last is rounded fully at both ends.
        p.fillPath(segmentShape(r, s.isFirst ? height / 2 : 2, s.isLast ? height / 2 : 2),
                   GlucosePalette::color(GlucoseColorRole::fill, s.status, c.statusVariant()));
    }
    if (showsGoalTicks) {
        QColor tick = c.isDark() ? QColor(Qt::white) : QColor(Qt::black);
        tick.setAlphaF(c.isIncreasedContrast() ? 0.9f : 0.7f);
        for (double b : goalBoundaries) {
            // The layout turns the goal's fraction into a position along the bar; half the tick's
            // width comes off to centre the tick there.
            const QRectF r(rect.left() + l.position(b) - tickWidth / 2, rect.top(), tickWidth, totalHeight());
            p.fillPath(capsule(r), tick);
        }
    }
    p.restore();
}

TimeInRangeBar::TimeInRangeBar(const TimeInRange& t, const TargetRange& range, GlucoseUnit u, Style s,
                               std::optional<double> cov)
    : timeInRange(t), targetRange(range), unit(u), style(s), coverage(cov)
{
}

// Missing statistics give empty shares and a coverage of 0, not none, which would mean that
// coverage was not measured.
TimeInRangeBar::TimeInRangeBar(const std::optional<GlucoseStatistics>& statistics, const TargetRange& range,
                               GlucoseUnit u, Style s)
    : timeInRange(statistics ? statistics->timeInRange : TimeInRange::empty), targetRange(range), unit(u), style(s),
      coverage(statistics ? statistics->coverage : 0.0)
{
}

StackedBar TimeInRangeBar::bar() const
{
    const bool full = style == Style::full;
    return {timeInRange, full ? 14.0 : 8.0, full};
}

namespace {

TimeInRangeLegend legendOf(const TimeInRangeBar& b)
{
    const TimeInRangeSummary s = b.summary();
    return {b.timeInRange, b.targetRange, b.unit, s.hasReadings(), s.goalsJudged()};
}

// The floor of 1 keeps the wrapping width positive when the bar is narrower than the symbol and
// its gap. paint repeats this arithmetic.
QSizeF noteSize(const QString& note, double width)
{
    const CorlaFont f = noteFont();
    const double side = f.pointSize * 1.2;
    const QSizeF text = WrappedText{note, f}.sizeFor(std::max(width - side - noteSymbolGap, 1.0));
    return {side + noteSymbolGap + text.width(), std::max(side, text.height())};
}

} // namespace

QSizeF TimeInRangeBar::sizeFor(double width, const RenderContext& c) const
{
    const StackedBar b = bar();
    const TimeInRangeSummary s = summary();
    if (style == Style::compact) {
        const double line = s.hasReadings() ? std::max(TextLine::height(compactValueFont()), TextLine::height(compactCaptionFont()))
                                            : TextLine::height(compactTextFont());
        return {width, b.totalHeight() + 8 + line};
    }
    const QSizeF legend = legendOf(*this).sizeFor(width, c);
    double h = b.totalHeight() + 16 + legend.height();
    if (const auto note = s.coverageNote(c.locale)) {
        h += 16 + noteSize(*note, width).height();
    }
    // The legend's grid keeps its natural width, which may exceed the offered one, so the result
    // can be wider than asked.
    return {std::max(width, legend.width()), h};
}

QSizeF TimeInRangeBar::sizeThatFits(const RenderContext& c) const
{
    // At least the width the legend's columns need, so that the full style's preferred size shows
    // columns, not the grid.
    const double width = style == Style::full ? std::max(legendOf(*this).columnsIdealWidth(c), 300.0) : 300.0;
    return sizeFor(width, c);
}

void TimeInRangeBar::paint(QPainter& p, const QRectF& rect, const RenderContext& c) const
{
    const StackedBar b = bar();
    const TimeInRangeSummary s = summary();
    const QColor primary = foregroundColor(ForegroundStyle::primary, c);
    const QColor secondary = foregroundColor(ForegroundStyle::secondary, c);
    b.paint(p, QRectF(rect.left(), rect.top(), rect.width(), b.totalHeight()), c);
    double y = rect.top() + b.totalHeight();
    if (style == Style::compact) {
        y += 8;
        if (!s.hasReadings()) {
            drawTextLine(p, QRectF(rect.left(), y, rect.width(), TextLine::height(compactTextFont())),
                         QStringLiteral("No readings in this period yet"), compactTextFont(), secondary);
            return;
        }
        const double ascent = std::max(TextLine::ascent(compactValueFont()), TextLine::ascent(compactCaptionFont()));
        const double baseline = y + ascent;
        const QString value = GlucoseText::percent(timeInRange.inRange, c.locale);
        p.save();
        p.setPen(primary);
        TextLine::draw(p, QPointF(rect.left(), baseline), value, compactValueFont());
        p.setPen(secondary);
        const double x = rect.left() + TextLine::width(value, compactValueFont()) + 4;
        TextLine::draw(p, QPointF(x, baseline), QStringLiteral("in range"), compactTextFont());
        const QString caption = s.belowAndAbove(c.locale);
        const double captionWidth = TextLine::width(caption, compactCaptionFont());
        // The caption sits at the right edge but starts no closer than 16 points after "in range".
        // With the right edge at 300 and a caption 120 wide it starts at 180, or at 206 if "in
        // range" ends at 190.
        const double minLeft = x + TextLine::width(QStringLiteral("in range"), compactTextFont()) + 4 + 8 + 4;
        TextLine::draw(p, QPointF(std::max(rect.right() - captionWidth, minLeft), baseline), caption,
                       compactCaptionFont());
        p.restore();
        return;
    }
    y += 16;
    const TimeInRangeLegend legend = legendOf(*this);
    const QSizeF legendSize = legend.sizeFor(rect.width(), c);
    legend.paint(p, QRectF(rect.left(), y, rect.width(), legendSize.height()), c);
    y += legendSize.height();
    if (const auto note = s.coverageNote(c.locale)) {
        y += 16;
        const CorlaFont f = noteFont();
        const double side = f.pointSize * 1.2;
        const WrappedText text{*note, f};
        const double textWidth = std::max(rect.width() - side - noteSymbolGap, 1.0);
        const QSizeF textSize = text.sizeFor(textWidth);
        // The symbol is centred on the note's first line, not on the whole text, so it stays at
        // the top when the note wraps.
        ChartSymbols::paint(p, "info.circle", QRectF(rect.left(), y + (text.lineHeight() - side) / 2, side, side), secondary);
        text.paint(p, QRectF(rect.left() + side + noteSymbolGap, y, textWidth, textSize.height()), secondary);
    }
}

AccessibleText TimeInRangeBar::accessibility(const RenderContext& c) const
{
    // The whole view speaks as one element; its stacked bar and legend return empty texts.
    return {QStringLiteral("Time in range"), summary().spokenSummary(c.locale), AccessibleRole::staticText};
}

} // namespace corla
