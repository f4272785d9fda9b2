/*
 * Draws the pieces that make up the tray label: numbers, changes, placeholder bars, badges, rings
 * and the app's glyph. Text pieces first report a box measured with the shared fonts and are then
 * painted at a baseline handed in, so different sizes can share one line. Pieces with cut-out
 * shapes go through `inLayer`, which draws and erases in a separate image before placing it on the
 * target. Sizes are in points, and the display scale matters for the layers, the arrow shapes and
 * the one-pixel keyline.
 */
#include "FeatureMenuBar/Label/MenuBarLabelParts.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Views/TrendArrow.h"

#include <QImage>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace FeatureMenuBar::LabelParts {

using corla::CorlaFont;
using corla::FontDesign;
using corla::FontWeight;
namespace TextLine = corla::TextLine;

QColor Ink::secondary() const
{
    // The panel's secondary level: the ink at a lighter opacity, as secondary label text is.
    return corla::withOpacity(primary, 0.7);
}

// The fonts are built on first use and then shared by reference, so measuring and drawing use the
// same font and their widths agree.
const CorlaFont& valueFont()
{
    static const CorlaFont font = corla::Font::glucoseValue(corla::GlucoseValueSize::menuBar);
    return font;
}

const CorlaFont& deltaFont()
{
    static const CorlaFont font{11, FontWeight::semibold, FontDesign::rounded, true, 0};
    return font;
}

const CorlaFont& cueFont()
{
    static const CorlaFont font{13, FontWeight::medium, FontDesign::standard, false, 0};
    return font;
}

namespace {

// Changes a copy of the locale, so the caller's number options stay as they were. The decimal sign
// follows the locale: 88.8 gives "88.8" or "88,8".
QString oneDigit(double value, const QLocale& locale)
{
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(value, 'f', 1);
}

TextBox textBox(const QString& text, const CorlaFont& font)
{
    return {TextLine::width(text, font), TextLine::ascent(font), TextLine::descent(font)};
}

// Only one of `right` and `left` is used, as `alignRight` says; callers may pass 0 for the other.
// Saving the painter keeps the pen change from leaking into the next piece.
void drawText(QPainter& p, double right, double left, bool alignRight, double baseline, const QString& text,
              const CorlaFont& font, const QColor& color)
{
    const double w = TextLine::width(text, font);
    p.save();
    p.setPen(color);
    TextLine::draw(p, QPointF(alignRight ? right - w : left, baseline), text, font);
    p.restore();
}

QPainterPath arrowPath(corla::TrendArrow trend, double weight, const QRectF& rect, double scale)
{
    const corla::TrendArrowShape shape{corla::TrendArrowView::head(trend), corla::TrendArrowView::boost(trend),
                                       weight, scale};
    // The arrow is built in a centred square, so a rectangle that is not square cannot stretch it.
    const double side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // Qt applies the transform added last first: the square's centre moves to the origin, the
    // shape turns there, then it moves back. In another order the arrow would swing away from its
    // place.
    QTransform t;
    t.translate(square.center().x(), square.center().y());
    t.rotate(corla::TrendArrowView::rotation(trend));
    t.translate(-square.center().x(), -square.center().y());
    return t.map(shape.path(square));
}

QPen dashedPen(const QColor& color, double diameter)
{
    QPen pen(color, DashedRing::lineWidth, Qt::CustomDashLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Each period is 45 % dash and 55 % gap: a period of 4 points gives 1.8 and 2.2. The round
    // caps lengthen each dash by one line width in all and narrow the gap by as much.
    const double p = DashedRing{diameter}.period();
    // Qt measures dashes in pen widths.
    pen.setDashPattern({0.45 * p / DashedRing::lineWidth, 0.55 * p / DashedRing::lineWidth});
    pen.setDashOffset(0);
    return pen;
}

} // namespace

// The template for a value: three digits in mg/dL, otherwise two digits and one decimal. It serves
// for measuring and is not a reading.
QString numberReference(corla::GlucoseUnit unit, const QLocale& locale)
{
    return unit == corla::GlucoseUnit::mgdL ? QStringLiteral("888") : oneDigit(88.8, locale);
}

QString deltaReference(corla::GlucoseUnit unit, const QLocale& locale)
{
    return QStringLiteral("+") + (unit == corla::GlucoseUnit::mgdL ? QStringLiteral("88") : oneDigit(8.8, locale));
}

// Erasing with `DestinationOut` straight on the target would also remove what is already painted
// there, so the drawing is finished in a transparent image first. `draw` works in the caller's
// coordinates, because the layer's painter is shifted by the corner of `outer`.
void inLayer(QPainter& painter, const QRectF& rect, double displayScale, const std::function<void(QPainter&)>& draw)
{
    const double scale = std::max(displayScale, 1.0);
    // The margin of 2 points leaves room for soft edges and strokes that reach past `rect`. A
    // piece of 14 by 14 at scale 2 gets an image of 36 by 36 pixels.
    const QRectF outer = rect.adjusted(-2, -2, 2, 2);
    QImage layer(static_cast<int>(std::ceil(outer.width() * scale)), static_cast<int>(std::ceil(outer.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    // An image that could not be made, for example for an invalid size, means the piece is left
    // out.
    if (layer.isNull()) {
        return;
    }
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHints(painter.renderHints());
        lp.translate(-outer.topLeft());
        draw(lp);
    }
    painter.drawImage(outer.topLeft(), layer);
}

// --- NumberSlot -------------------------------------------------------------------------

TextBox NumberSlot::box(const Ink& ink) const
{
    TextBox b = textBox(numberReference(unit, ink.context.locale), valueFont());
    // The template's width is a minimum. A longer text widens the box; a shorter one leaves it as
    // it is and, being drawn from the right edge, keeps its last digit in place.
    b.width = std::max(b.width, TextLine::width(text, valueFont()));
    return b;
}

void NumberSlot::paint(QPainter& p, const QRectF& rect, double baseline, const QColor& color, const Ink&) const
{
    drawText(p, rect.right(), rect.left(), true, baseline, text, valueFont(), color);
}

// --- DeltaSlot --------------------------------------------------------------------------

TextBox DeltaSlot::box(const Ink& ink) const
{
    // Measured from the template alone, so the slot takes the same room whether or not there is a
    // change to show.
    return textBox(deltaReference(unit, ink.context.locale), deltaFont());
}

void DeltaSlot::paint(QPainter& p, const QRectF& rect, double baseline, const Ink& ink) const
{
    // The room stays reserved by `box`, but a template slot or a missing change draws nothing.
    if (isReference || !deltaMgdL) {
        return;
    }
    const QString text = corla::GlucoseText::delta(*deltaMgdL, unit, ink.context.locale);
    drawText(p, rect.right(), rect.left(), false, baseline, text, deltaFont(), ink.secondary());
}

// --- PlaceholderBars --------------------------------------------------------------------

TextBox PlaceholderBars::box(const Ink& ink) const
{
    return textBox(numberReference(unit, ink.context.locale), valueFont());
}

// Three equal bars with gaps of 12 % of the width. At 30 wide the gaps are 3.6 and the bars 7.6,
// starting at 0, 11.2 and 22.4, so the last one ends exactly at the right edge.
std::array<QRectF, 3> PlaceholderBars::bars(const QRectF& rect)
{
    const double w = rect.width();
    const double gap = 0.12 * w;
    const double barWidth = (w - 2 * gap) / 3;
    const double y = rect.center().y() - 1;
    return {QRectF(rect.left(), y, barWidth, 2), QRectF(rect.left() + barWidth + gap, y, barWidth, 2),
            QRectF(rect.left() + 2 * (barWidth + gap), y, barWidth, 2)};
}

void PlaceholderBars::paint(QPainter& p, const QRectF& rect, const QColor& color) const
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (const QRectF& bar : bars(rect)) {
        p.drawPath(corla::capsule(bar));
    }
    p.restore();
}

// --- UrgentPill -------------------------------------------------------------------------

namespace {

struct PillContent {
    double width = 0;
    TextBox value;
    TextBox delta;
    bool hasArrow = false;
};

// Gives the width that both `idealSize` and the painting rely on, so its spacing must match
// `paintPillContent`. A value 24 wide, a change 14 wide and an arrow make 24 + 3 + 14 + 3 + 11 =
// 55. A change without a value is not counted and not drawn.
PillContent measure(const UrgentPill::Parts& parts)
{
    PillContent c;
    double w = 0;
    if (parts.value) {
        c.value = textBox(*parts.value, valueFont());
        w += c.value.width;
        if (parts.delta) {
            c.delta = textBox(*parts.delta, deltaFont());
            w += 3 + c.delta.width;
        }
    }
    if (parts.trend) {
        c.hasArrow = true;
        w += (w > 0 ? 3 : 0) + 11;
    }
    c.width = w;
    return c;
}

void paintPillContent(QPainter& p, const UrgentPill::Parts& parts, const QRectF& rect, const QColor& color,
                      double scale)
{
    const PillContent c = measure(parts);
    double x = rect.center().x() - c.width / 2;
    const double cy = rect.center().y();
    if (parts.value) {
        // Value and change share one baseline, with the line as a whole centred on `cy`. A
        // greatest ascent of 12 and descent of 4 put the baseline at `cy` - 8 + 12, which is 4
        // below the centre.
        const double ascent = std::max(c.value.ascent, c.delta.ascent);
        const double descent = std::max(c.value.descent, c.delta.descent);
        const double baseline = cy - (ascent + descent) / 2 + ascent;
        drawText(p, 0, x, false, baseline, *parts.value, valueFont(), color);
        x += c.value.width;
        if (parts.delta) {
            x += 3;
            drawText(p, 0, x, false, baseline, *parts.delta, deltaFont(), corla::withOpacity(color, 0.85));
            x += c.delta.width;
        }
        x += 3;
    }
    if (parts.trend) {
        p.fillPath(arrowPath(*parts.trend, 0.17, QRectF(x, cy - 5.5, 11, 11), scale), color);
    }
}

} // namespace

QSizeF UrgentPill::idealSize(const Ink&) const
{
    return {measure(parts).width + 2 * horizontalPadding(), height};
}

void UrgentPill::paint(QPainter& p, const QRectF& rect, const Ink& ink) const
{
    // Only the rectangle's width and vertical centre are used; the pill keeps its own height.
    const QRectF r(rect.left(), rect.center().y() - height / 2, rect.width(), height);
    const QPainterPath shape = corla::capsule(r);
    if (tint == CorlaEngine::MenuBarTint::color) {
        const auto variant = ink.context.variant();
        const QColor fill = corla::GlucosePalette::color(corla::GlucoseColorRole::fill, corla::RangeStatus::urgentLow, variant);
        const QColor text = corla::GlucosePalette::color(corla::GlucoseColorRole::ink, corla::RangeStatus::urgentLow, variant);
        p.fillPath(shape, fill);
        paintPillContent(p, parts, r, text, ink.displayScale);
        // Drawn last, so the fill does not cover the line.
        StatusKeyline::paint(p, shape, ink);
        return;
    }
    // Without colour the pill is solid ink and its content is cut out, letting the panel show
    // through. Only the alpha of the black counts here: the change, at 0.85, leaves 15 % of the
    // ink behind.
    inLayer(p, r, ink.displayScale, [&](QPainter& lp) {
        lp.fillPath(shape, ink.primary);
        lp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        paintPillContent(lp, parts, r, Qt::black, ink.displayScale);
    });
}

// --- Badges -----------------------------------------------------------------------------

namespace {

QRectF square(const QRectF& rect, double diameter)
{
    return {rect.center().x() - diameter / 2, rect.center().y() - diameter / 2, diameter, diameter};
}

} // namespace

void KnockoutBadge::paint(QPainter& p, const QRectF& rect, const Ink& ink) const
{
    const QRectF box = square(rect, diameter);
    // With no known direction there is no arrow to cut out, so a dashed ring of the same diameter
    // takes the disc's place.
    if (trend == corla::TrendArrow::unknown) {
        DashedRing{diameter}.paint(p, box, ink.primary);
        return;
    }
    inLayer(p, box, ink.displayScale, [&](QPainter& lp) {
        lp.setPen(Qt::NoPen);
        lp.setBrush(ink.primary);
        lp.drawEllipse(box);
        lp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        const double side = 0.68 * diameter;
        lp.fillPath(arrowPath(trend, 0.16, square(box, side), ink.displayScale), Qt::black);
    });
}

double DashedRing::period() const
{
    return (diameter - lineWidth) * std::numbers::pi / 12;
}

void DashedRing::paint(QPainter& p, const QRectF& rect, const QColor& color) const
{
    const QRectF box = square(rect, diameter);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(dashedPen(color, diameter));
    // A stroke lies half on each side of its path, so the ellipse is inset by half a line to keep
    // the ring inside the box.
    p.drawEllipse(box.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2));
    p.restore();
}

void NoSignalRing::paint(QPainter& p, const QRectF& rect, const Ink& ink) const
{
    const QRectF box = square(rect, diameter);
    inLayer(p, box, ink.displayScale, [&](QPainter& lp) {
        const double w = box.width();
        const double h = box.height();
        lp.translate(box.topLeft());
        lp.setBrush(Qt::NoBrush);
        lp.setPen(dashedPen(ink.primary, diameter));
        lp.drawEllipse(QRectF(0, 0, w, h).adjusted(0.625, 0.625, -0.625, -0.625));
        const QLineF slash(0.14 * w, 0.14 * w, w - 0.14 * w, h - 0.14 * w);
        lp.save();
        // A band 3.5 wide is erased before the 1.5 wide slash is drawn, which leaves 1 point clear
        // on each side between slash and ring. The restore must come before the second line, or
        // that would erase too.
        lp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        lp.setPen(QPen(Qt::black, 3.5, Qt::SolidLine, Qt::RoundCap));
        lp.drawLine(slash);
        lp.restore();
        lp.setPen(QPen(ink.primary, 1.5, Qt::SolidLine, Qt::RoundCap));
        lp.drawLine(slash);
    });
}

void CueSymbol::paint(QPainter& p, const QRectF& rect, const QColor& color) const
{
    const double side = cueFont().pointSize;
    corla::Symbols::paint(p, name.toStdString(), square(square(rect, diameter), side), color);
}

double StatusKeyline::lineWidth(double displayScale)
{
    // One device pixel in points: 0.5 at scale 2. Scales below 1 count as 1.
    return 1.0 / std::max(displayScale, 1.0);
}

void StatusKeyline::paint(QPainter& p, const QPainterPath& shape, const Ink& ink)
{
    // Stroked inside the shape: clip to it and draw a line twice as wide on its edge.
    const double w = lineWidth(ink.displayScale);
    p.save();
    // The clip hides the outer half of the doubled stroke. At scale 2 a line of 1 point leaves 0.5
    // inside the shape.
    p.setClipPath(shape, Qt::IntersectClip);
    QPen pen(corla::withOpacity(ink.primary, 0.45), 2 * w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.restore();
}

void AppGlyph::paint(QPainter& p, const QRectF& rect, const Ink& ink) const
{
    const QRectF frame(rect.topLeft(), size());
    inLayer(p, frame, ink.displayScale, [&](QPainter& lp) {
        lp.translate(frame.topLeft());
        const QRectF R(0, 1, 12, 16);
        // The drop is a circle with two tangents meeting at the tip. Here `r` is 5.6, the centre
        // (6, 11) and the tip (6, 1.4); the 0.4 keeps the outline just inside `R`.
        const double r = R.width() / 2 - 0.4;
        const double cx = R.center().x();
        const double cy = R.bottom() - 0.4 - r;
        const QPointF tip(cx, R.top() + 0.4);
        // The angle at the centre between the tip and a tangent point: acos(5.6 / 9.6), about 54.3
        // degrees. The right tangent point is then near (10.55, 7.73), and the arc starts at 35.7
        // degrees and sweeps -251.4 round the bottom to its mirror image.
        const double a = std::acos(r / (cy - tip.y()));
        QPainterPath drop;
        drop.moveTo(tip);
        drop.lineTo(cx + r * std::sin(a), cy - r * std::cos(a));
        // Qt's angles are in degrees and turn counter-clockwise on screen; ours run clockwise.
        const double startDeg = -(a - std::numbers::pi / 2) * 180 / std::numbers::pi;
        const double sweepDeg = -(2 * std::numbers::pi - 2 * a) * 180 / std::numbers::pi;
        drop.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), startDeg, sweepDeg);
        drop.closeSubpath();
        lp.fillPath(drop, ink.primary);

        lp.save();
        lp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        QPolygonF trace;
        // Fractions of `R`, so the line scales with the drop: the first point falls at (1.92,
        // 12.2).
        for (auto [f, g] : {std::pair{0.16, 0.70}, {0.38, 0.56}, {0.58, 0.76}, {0.84, 0.56}}) {
            trace << QPointF(R.left() + f * R.width(), R.top() + g * R.height());
        }
        lp.setPen(QPen(Qt::black, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        lp.setBrush(Qt::NoBrush);
        lp.drawPolyline(trace);
        if (isBadged) {
            lp.setPen(Qt::NoPen);
            lp.setBrush(Qt::black);
            // Clears a circle 9 wide around (13, 4). The dot drawn after the restore is 6 wide on
            // the same centre, so a gap of 1.5 separates it from the drop.
            lp.drawEllipse(QRectF(8.5, -0.5, 9, 9));
        }
        lp.restore();
        if (isBadged) {
            lp.setPen(Qt::NoPen);
            lp.setBrush(ink.primary);
            lp.drawEllipse(QRectF(10, 1, 6, 6));
        }
    });
}

} // namespace FeatureMenuBar::LabelParts
