/*
 * Builds the trend arrow as open strokes, outlines them into one fillable path and paints that
 * path turned to the trend's direction. The trend is reduced to three numbers, rotation, head and
 * boost, which the view publishes as animation channels and reads back by the same names while
 * painting. In-between values of these numbers give in-between shapes, so the geometry has no
 * separate case for each trend.
 */
#include "CorlaDesign/Views/TrendArrow.h"

#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace corla {

TrendArrowShape::Strokes TrendArrowShape::strokes(const QRectF& rect) const
{
    Strokes s;
    const double side = std::min(rect.width(), rect.height());
    // Written as a negation so that a NaN side is refused too; the empty result makes path()
    // return an empty path.
    if (!(side > 0)) {
        return s;
    }
    // A negative or NaN boost counts as 0. The size test is in pixels: a side of 12 shows one
    // arrow at scale 1, but at scale 2 it has 24 pixels and may show two.
    const double b = boost >= 0 && displayScale * side >= minimumSideForBoost ? std::min(boost, 1.0) : 0.0;
    s.width = weight * side * (1 - 0.2 * b);
    std::vector<double> offsets;
    if (b > 0.001) {
        offsets = { -0.26 * b, 0.26 * b };
    } else {
        offsets = { 0 };
    }
    // Leaves room for the round caps. With side 24 and weight 0.14 the width is 3.36 and the
    // extent 20.64, so at head 1 the shaft ends 10.32 from the centre and its caps reach exactly
    // 12. At head 0 half is 0.17, which leaves a short dash.
    const double extent = side - s.width;
    const double half = 0.33 * head + 0.17;
    const QPointF mid = rect.center();
    const double tail = mid.x() - half * extent;
    const double tip = mid.x() + half * extent;
    // A full boost shrinks the chevron from about 0.26 to 0.145 of the extent, which keeps the two
    // heads, 0.52 apart, from touching.
    const double h = (1 - 0.44 * b) * 0.36 * head * 0.72;
    const double barb = tip - h * extent;
    for (double o : offsets) {
        const double y = mid.y() + o * extent;
        s.shafts.emplace_back(tail, y, tip, y);
        if (head > 0.001) {
            s.chevrons.push_back(
                QPolygonF { { QPointF(barb, y - h * extent), QPointF(tip, y), QPointF(barb, y + h * extent) } });
        }
    }
    return s;
}

QPainterPath TrendArrowShape::path(const QRectF& rect) const
{
    const Strokes s = strokes(rect);
    QPainterPath open;
    for (const QLineF& line : s.shafts) {
        open.moveTo(line.p1());
        open.lineTo(line.p2());
    }
    for (const QPolygonF& chevron : s.chevrons) {
        open.moveTo(chevron[0]);
        open.lineTo(chevron[1]);
        open.lineTo(chevron[2]);
    }
    if (open.isEmpty() || !(s.width > 0)) {
        return {};
    }
    QPainterPathStroker stroker;
    stroker.setWidth(s.width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(10);
    // Shaft and chevron outlines overlap at the tip; simplifying merges them into one outline
    // without crossing edges.
    return stroker.createStroke(open).simplified();
}

double TrendArrowView::rotation(TrendArrow trend)
{
    return -angleDegrees(trend);
}
double TrendArrowView::head(TrendArrow trend)
{
    return trend == TrendArrow::unknown ? 0 : 1;
}
double TrendArrowView::boost(TrendArrow trend)
{
    return isMovingQuickly(trend) ? 1 : 0;
}

QSizeF TrendArrowView::sizeThatFits(const RenderContext&) const
{
    return { 24, 24 };
}

void TrendArrowView::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const double side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // The channel names must match those in animationChannels().
    const TrendArrowShape shape { context.animated(channelPrefix + QStringLiteral(".head"), head(trend)),
        context.animated(channelPrefix + QStringLiteral(".boost"), boost(trend)), weight, context.renderingScale };
    painter.save();
    // Moves the origin to the centre before turning and back after it, so the arrow spins in
    // place.
    painter.translate(square.center());
    painter.rotate(context.animated(channelPrefix + QStringLiteral(".rotation"), rotation(trend)));
    painter.translate(-square.center());
    painter.fillPath(shape.path(square), color.value_or(foregroundColor(ForegroundStyle::primary, context)));
    painter.restore();
}

AccessibleText TrendArrowView::accessibility(const RenderContext&) const
{
    return { QString::fromUtf8(title(trend).data()), QString(), AccessibleRole::image };
}

std::vector<AnimationChannel> TrendArrowView::animationChannels(const RenderContext&) const
{
    const Corla::Animation& spring = Corla::Motion::arrow();
    // Under Reduce Motion the arrow jumps to its new direction.
    return { { channelPrefix + QStringLiteral(".rotation"), rotation(trend), spring, false, true },
        { channelPrefix + QStringLiteral(".head"), head(trend), spring, false, true },
        { channelPrefix + QStringLiteral(".boost"), boost(trend), spring, false, true } };
}

} // namespace corla
