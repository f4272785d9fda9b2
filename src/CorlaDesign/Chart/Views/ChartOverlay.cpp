/*
 * Draws the parts of the chart that surround its line, each from plain values and a painter, with
 * colours resolved from the render context. Positions arrive already computed in the painter's
 * coordinates, and text is placed from font ascent and descent, so a change of font moves the
 * boxes with it. The lane summary is built separately from the model and passed to the header as
 * finished text. The empty message measures and paints through the same fonts and label, which
 * keeps its capsule fitted to its words.
 */
#include "CorlaDesign/Chart/Views/ChartOverlay.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Views/TightLabel.h"

#include <QPainterPath>

#include <algorithm>

namespace corla {

// Draws up to two segments that stop short of the marker. With the gap centred at 100 and a radius
// of 7.5, the upper one ends at 92.5 and the lower one starts at 107.5; a segment with no length
// left is dropped.
void CrosshairRule::paint(QPainter& p, const RenderContext& c) const
{
    const double lw = grid.lineWidth(1);
    // Snapped with the width it will be stroked with, since the right position for a crisp edge
    // depends on that width.
    const double sx = grid.snapX(x, lw);
    QPainterPath path;
    if (top < gapCenter - gapRadius) {
        path.moveTo(sx, top);
        path.lineTo(sx, gapCenter - gapRadius);
    }
    if (bottom > gapCenter + gapRadius) {
        path.moveTo(sx, gapCenter + gapRadius);
        path.lineTo(sx, bottom);
    }
    // The primary colour (black or white) at the rule's own opacity.
    QColor colour = c.isDark() ? QColor(Qt::white) : QColor(Qt::black);
    colour.setAlphaF(isIncreasedContrast(variant) ? 0.6f : 0.3f);
    // Flat caps end the stroke exactly at the gap; square or round ones would reach into it.
    QPen pen(colour, lw, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

// Placement is decided for all labels together, then each is drawn in the font for its side of the
// plot edge. The box height comes from that font, so the resting and centring offsets below hold
// for both.
void ThresholdLabels::paint(QPainter& p, const RenderContext& c) const
{
    const QColor secondary = foregroundColor(ForegroundStyle::secondary, c);
    for (const auto& placement : ThresholdLabelPlacement::placements(labels)) {
        const CorlaFont& f = placement.isInside ? insideFont : font;
        const double height = TextLine::ascent(f) + TextLine::descent(f);
        QRectF box;
        if (placement.isInside) {
            // 4 points inside the plot's left edge, resting 1 point above its line.
            box = QRectF(plot.left() + 4, placement.y - 1 - height, frameWidth, height);
        } else {
            // 5 points right of the plot, centred on its line.
            box = QRectF(plot.right() + 5, placement.y - height / 2, frameWidth, height);
        }
        drawTextLine(p, box, placement.item.text, f, secondary);
    }
}

void LaneHeader::paint(QPainter& p, const QRectF& rect, const RenderContext& c) const
{
    const QColor secondary = foregroundColor(ForegroundStyle::secondary, c);
    if (metrics.isSingleLine) {
        const CorlaFont titleFont = font(TextStyle::caption, FontWeight::semibold);
        const CorlaFont summaryFont = font(TextStyle::caption).withMonospacedDigits();
        // The larger ascent and descent of the two fonts give one shared baseline. In a lane 20
        // high with an ascent of 10 and a descent of 4, the baseline is 3 + 10 = 13 below the top.
        const double ascent = std::max(TextLine::ascent(titleFont), TextLine::ascent(summaryFont));
        const double descent = std::max(TextLine::descent(titleFont), TextLine::descent(summaryFont));
        const double baseline = rect.top() + (rect.height() - ascent - descent) / 2 + ascent;
        const double summaryWidth = summary ? TextLine::width(*summary, summaryFont) : 0;
        p.save();
        p.setPen(secondary);
        // The title gives way to the summary: it is cut at the summary's left, 8 points off.
        const double titleRoom = rect.width() - (summary ? summaryWidth + 8 : 0);
        // Clips only the width in effect: 4 extra points above and below spare tall glyphs. The
        // room is held at 0 when the summary alone fills the lane, as a negative width would not
        // be a valid clip.
        p.setClipRect(QRectF(rect.left(), rect.top() - 4, std::max(titleRoom, 0.0), rect.height() + 8));
        TextLine::draw(p, QPointF(rect.left(), baseline), title, titleFont);
        // The summary lies outside the title's clip and would vanish with it still on; restore()
        // below brings back the caller's clip.
        p.setClipping(false);
        if (summary) {
            TextLine::draw(p, QPointF(rect.right() - summaryWidth, baseline), *summary, summaryFont);
        }
        p.restore();
        return;
    }
    const CorlaFont titleFont = Font::corlaCardTitle();
    const CorlaFont summaryFont = font(TextStyle::subheadline).withMonospacedDigits();
    const double titleHeight = TextLine::ascent(titleFont) + TextLine::descent(titleFont);
    // Includes the 2-point gap, which is taken off again when the summary's box is built. With a
    // title 20 high, a summary text 16 high and a lane of 50, the block starts at 6 and the
    // summary at 28.
    const double summaryHeight = summary ? 2 + TextLine::ascent(summaryFont) + TextLine::descent(summaryFont) : 0;
    const double top = rect.top() + (rect.height() - titleHeight - summaryHeight) / 2;
    drawTextLine(p, QRectF(rect.left(), top, rect.width(), titleHeight), title, titleFont,
                 foregroundColor(ForegroundStyle::primary, c));
    if (summary) {
        drawTextLine(p, QRectF(rect.left(), top + titleHeight + 2, rect.width(), summaryHeight - 2), *summary,
                     summaryFont, secondary);
    }
}

// Both a latest point and statistics are required, so the header shows its title alone otherwise.
// Styles other than full stop after the percentage.
std::optional<QString> laneSummary(const GlucoseChartModel& model, const QLocale& locale)
{
    if (!model.latestPoint() || !model.statistics) {
        return std::nullopt;
    }
    QString text = GlucoseText::percent(model.statistics->timeInRange.inRange, locale) + QStringLiteral(" in range");
    if (model.style == ChartStyle::full) {
        // The target limits are kept in mg/dL; this formats them for the model's unit with the
        // locale's number symbols.
        const auto number = [&](double mgdL) {
            return QString::fromStdString(format(model.unit, mgdL, numberSymbols(locale)));
        };
        text += QStringLiteral(" \u00B7 target ") + number(model.targetRange.low) + QStringLiteral("\u2013") +
                number(model.targetRange.high) + u' ' + QString::fromUtf8(symbol(model.unit).data());
    }
    return text;
}

namespace {
// Shared by measuring and painting, so both see the same text and font.
TightLabel emptyLabel(const EmptyChartMessage& m, const RenderContext& c)
{
    const QColor secondary = foregroundColor(ForegroundStyle::secondary, c);
    const CorlaFont f = font(m.style == ChartStyle::full ? TextStyle::subheadline : TextStyle::caption);
    return TightLabel{"chart.xyaxis.line", m.text(), f, secondary, secondary};
}

CorlaFont sparklineFont() { return font(TextStyle::caption2, FontWeight::medium); }
} // namespace

// The window matters only outside the sparkline, whose wording is fixed.
QString EmptyChartMessage::text() const
{
    if (style == ChartStyle::sparkline) {
        return QStringLiteral("No recent readings");
    }
    return QStringLiteral("No readings in the last ") + GlucoseText::spokenDuration(window);
}

QSizeF EmptyChartMessage::sizeThatFits(const RenderContext& c) const
{
    if (style == ChartStyle::sparkline) {
        return TextLine::size(text(), sparklineFont());
    }
    // The padding here, 20 by 8, must match the insets in paint(), 10 at each side and 4 above and
    // below: a label of 100 by 16 gets a capsule of 120 by 24.
    const QSizeF label = emptyLabel(*this, c).sizeThatFits(c);
    return {label.width() + 20, label.height() + 8};
}

void EmptyChartMessage::paint(QPainter& p, const QRectF& rect, const RenderContext& c) const
{
    const QSizeF size = sizeThatFits(c);
    // Centred at its natural size and not shrunk, so in a smaller rectangle it extends past the
    // edges evenly.
    const QRectF box(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(),
                     size.height());
    if (style == ChartStyle::sparkline) {
        drawTextLine(p, box, text(), sparklineFont(), foregroundColor(ForegroundStyle::secondary, c),
                     Qt::AlignHCenter);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(capsule(box), color(CorlaColor::inset, c.variant()));
    p.restore();
    emptyLabel(*this, c).paint(p, box.adjusted(10, 4, -10, -4), c);
}

// Speaks the same words that are drawn, with an empty second text.
AccessibleText EmptyChartMessage::accessibility(const RenderContext&) const
{
    return {text(), QString(), AccessibleRole::staticText};
}

} // namespace corla
