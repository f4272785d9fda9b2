/*
 * Measures and paints the short text about one reading, in one row or two, and the callout box
 * that can surround it. `ReadingLabelContent` does the layout; the chart label and the callout
 * each build one from their own data and pass sizing, painting and speech on to it. Strings are
 * made once as `Texts` and can be handed to both measuring and painting, so the two agree. The
 * offsets used in painting repeat the sums in `sizeFor`, and a change to one needs the same change
 * in the other.
 */
#include "CorlaDesign/Chart/Views/ReadingLabel.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <algorithm>

namespace corla {

namespace {

// The gap between neighbours in a row, used both after the dot and between two texts.
constexpr double spacing = 4;

// Digits of equal width keep the label from shifting sideways when one value replaces another with
// the same number of digits.
CorlaFont roundedBold(TextStyle style)
{
    CorlaFont f = font(style, FontWeight::bold).withMonospacedDigits();
    f.design = FontDesign::rounded;
    return f;
}

struct Fonts {
    CorlaFont value;
    CorlaFont unit;
    CorlaFont detail;
};

// Measuring and painting both take their fonts from here. The one-row layout uses only the value
// and detail fonts; its unit font just completes the struct.
Fonts fonts(bool singleLine)
{
    if (singleLine) {
        return {roundedBold(TextStyle::subheadline), font(TextStyle::caption2).withMonospacedDigits(),
                font(TextStyle::caption2).withMonospacedDigits()};
    }
    return {roundedBold(TextStyle::title3), font(TextStyle::caption, FontWeight::semibold).withMonospacedDigits(),
            font(TextStyle::caption).withMonospacedDigits()};
}


void fillDot(QPainter& p, QPointF centre, double diameter, const QColor& colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, diameter / 2, diameter / 2);
    p.restore();
}

} // namespace

ReadingLabelContent::Texts ReadingLabelContent::texts(const RenderContext& c) const
{
    // Formatted once, because both the two-row and the one-row detail contain the time.
    const QString time = text.time(c.locale, c.timeZone);
    return {text.value(c.locale), text.unitLine(c.locale), text.statusAndTime(time),
            text.singleLineDetail(c.locale, time)};
}

// The texts of a row share a baseline, so the largest ascent and the largest descent are taken
// separately. With ascents of 12 and 9 and descents of 3 and 4 the row is 16 high, more than
// either font's own 15 or 13.
QSizeF ReadingLabelContent::sizeFor(const Texts& t) const
{
    const Fonts f = fonts(isSingleLine);
    if (isSingleLine) {
        const double w = 6 + spacing + TextLine::width(t.value, f.value) + spacing +
                         TextLine::width(t.singleLineDetail, f.detail);
        const double ascent = std::max(TextLine::ascent(f.value), TextLine::ascent(f.detail));
        const double descent = std::max(TextLine::descent(f.value), TextLine::descent(f.detail));
        return {w, ascent + descent};
    }
    const double row1 = TextLine::width(t.value, f.value) + spacing + TextLine::width(t.unitLine, f.unit);
    // The second row starts with the 7 point dot and the gap; in two rows the dot stands beside
    // the status, not the value.
    const double row2 = 7 + spacing + TextLine::width(t.statusAndTime, f.detail);
    const double h1 = std::max(TextLine::ascent(f.value), TextLine::ascent(f.unit)) +
                      std::max(TextLine::descent(f.value), TextLine::descent(f.unit));
    const double h2 = std::max(7.0, TextLine::height(f.detail));
    // The wider row sets the width, and 1 point separates the rows.
    return {std::max(row1, row2), h1 + 1 + h2};
}

QSizeF ReadingLabelContent::sizeThatFits(const RenderContext& c) const { return sizeFor(texts(c)); }

void ReadingLabelContent::paint(QPainter& p, const QRectF& rect, const RenderContext& c) const
{
    paint(p, rect, c, texts(c));
}

void ReadingLabelContent::paint(QPainter& p, const QRectF& rect, const RenderContext& c, const Texts& t) const
{
    const Fonts f = fonts(isSingleLine);
    const QSizeF size = sizeFor(t);
    const QColor primary = foregroundColor(ForegroundStyle::primary, c);
    const QColor secondary = foregroundColor(ForegroundStyle::secondary, c);
    const QColor dot = GlucosePalette::color(GlucoseColorRole::fill, text.status, c.statusVariant());
    // Leading-aligned, centred vertically in the offered rectangle.
    const double x0 = rect.left();
    // A text block 36 high in a 46 high rectangle starts 5 below its top. In a rectangle that is
    // too low the offset turns negative, and the text sticks out equally above and below.
    const double top = rect.top() + (rect.height() - size.height()) / 2;
    p.save();
    if (isSingleLine) {
        const double ascent = std::max(TextLine::ascent(f.value), TextLine::ascent(f.detail));
        const double baseline = top + ascent;
        // Advances by the same dot, gap and value width that `sizeFor` adds up. The dot's centre
        // lies 0.36 of the detail's ascent above the baseline, so 3.6 points for an ascent of 10.
        double x = x0;
        // The dot sits on the middle of the detail's lowercase height.
        fillDot(p, QPointF(x + 3, baseline - TextLine::ascent(f.detail) * 0.36), 6, dot);
        x += 6 + spacing;
        p.setPen(primary);
        TextLine::draw(p, QPointF(x, baseline), t.value, f.value);
        x += TextLine::width(t.value, f.value) + spacing;
        p.setPen(secondary);
        TextLine::draw(p, QPointF(x, baseline), t.singleLineDetail, f.detail);
    } else {
        const double ascent1 = std::max(TextLine::ascent(f.value), TextLine::ascent(f.unit));
        const double descent1 = std::max(TextLine::descent(f.value), TextLine::descent(f.unit));
        const double baseline1 = top + ascent1;
        p.setPen(primary);
        TextLine::draw(p, QPointF(x0, baseline1), t.value, f.value);
        p.setPen(secondary);
        TextLine::draw(p, QPointF(x0 + TextLine::width(t.value, f.value) + spacing, baseline1), t.unitLine, f.unit);
        // The first row's descent plus the 1 point gap, which matches the height computed in
        // `sizeFor`.
        const double row2Top = baseline1 + descent1 + 1;
        // At least the dot's diameter, so a small detail font cannot make the row lower than the
        // dot centred in it.
        const double h2 = std::max(7.0, TextLine::height(f.detail));
        fillDot(p, QPointF(x0 + 3.5, row2Top + h2 / 2), 7, dot);
        drawTextLine(p, QRectF(x0 + 7 + spacing, row2Top, rect.right() - x0, h2), t.statusAndTime, f.detail, secondary);
    }
    p.restore();
}

AccessibleText ReadingLabelContent::accessibility(const RenderContext& c) const
{
    return {QStringLiteral("Selected reading"), text.spoken(c.locale, c.timeZone), AccessibleRole::staticText};
}

// The label is laid out in two rows whatever the chart's style, and the status shown comes from
// `shownStatus`, which gets the value and the target range as well as the given status.
ReadingLabelContent GlucoseChartReadingLabel::content(const RenderContext& c) const
{
    return {{reading.mgdL, ReadingLabelText::shownStatus(reading.mgdL, targetRange, status), c.localDate(reading.date),
             unit},
            false};
}

QSizeF GlucoseChartReadingLabel::sizeThatFits(const RenderContext& c) const { return content(c).sizeThatFits(c); }

void GlucoseChartReadingLabel::paint(QPainter& p, const QRectF& rect, const RenderContext& c) const
{
    content(c).paint(p, rect, c);
}

AccessibleText GlucoseChartReadingLabel::accessibility(const RenderContext& c) const
{
    return content(c).accessibility(c);
}

// Only the compact style gets the low one-row box; every other style, the sparkline included, gets
// 46 points and two rows.
CalloutMetrics CalloutMetrics::forStyle(ChartStyle style)
{
    return style == ChartStyle::compact ? CalloutMetrics{24, true} : CalloutMetrics{46, false};
}

ReadingLabelContent ChartCallout::content() const
{
    return {{point.mgdL, point.status, point.date, unit}, metrics.isSingleLine};
}

// The width follows the text, but the height is the fixed one from the metrics, so the box keeps
// its height whatever it says. A text 90 wide with a padding of 10 gives 110.
QSizeF ChartCallout::sizeFor(const ReadingLabelContent::Texts& texts) const
{
    return {content().sizeFor(texts).width() + 2 * horizontalPadding(), metrics.height};
}

QSizeF ChartCallout::sizeThatFits(const RenderContext& c) const { return sizeFor(content().texts(c)); }

void ChartCallout::paint(QPainter& p, const QRectF& rect, const RenderContext& c) const
{
    paint(p, rect, c, content().texts(c));
}

void ChartCallout::paint(QPainter& p, const QRectF& rect, const RenderContext& c,
                         const ReadingLabelContent::Texts& texts) const
{
    // Order matters from here on: the shadow lies under the filled box, the text on top of the
    // fill, and the hairline last.
    const QPainterPath shape = metrics.isSingleLine ? capsule(rect) : continuousRoundedRect(rect, cornerRadius());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    paintShadows(p, shape, {Corla::Shadow{c.isDark() ? 0.08 : 0.05, 1, 0, 1}});
    p.fillPath(shape, color(CorlaColor::popover, c.variant()));
    // Takes off the padding that `sizeFor` added, which leaves the text exactly its measured width
    // when `rect` has the size given there.
    content().paint(p, rect.adjusted(horizontalPadding(), 0, -horizontalPadding(), 0), c, texts);
    // Inset by 0.25, half the hairline's width of 0.5, so a stroke centred on this outline ends at
    // the box's edge.
    const QPainterPath inner = metrics.isSingleLine ? capsule(rect.adjusted(0.25, 0.25, -0.25, -0.25))
                                                    : insetContinuousRoundedRect(rect, cornerRadius(), 0.25);
    strokeInside(p, inner, color(CorlaColor::hairline, c.variant()), 0.5);
    p.restore();
}

AccessibleText ChartCallout::accessibility(const RenderContext& c) const { return content().accessibility(c); }

// Centres the callout on the anchor and pushes it back inside the plot. On a plot from 0 to 300
// with a width of 100, an anchor at 20 gives 0 instead of -30, and one at 280 gives 200 instead of
// 230. The right edge is applied last, so a callout 320 wide starts at -20 and overhangs on the
// left.
double ChartCallout::placedLeft(double anchorX, double width, const QRectF& plot)
{
    return std::min(std::max(anchorX - width * 0.5, plot.left()), plot.right() - width);
}

} // namespace corla
