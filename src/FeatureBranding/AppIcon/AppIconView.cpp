/*
 * Paints the application icon: a gradient plate with a shadow and a rim, and on it a white drop
 * crossed by a trace line that ends in a dot. The size in device pixels picks a tier, and the tier
 * decides the drop's proportions and which details are drawn. Shapes are given in the plate's grid
 * units; `point` converts positions and `u` converts lengths. Painting goes through nested layers,
 * trace and glow into the drop's layer and the drop into the plate's, and an inner layer is
 * finished before the one it was opened on. Within a layer the order is paint, then blur or clip,
 * then finish.
 */
#include "FeatureBranding/AppIcon/AppIconView.h"

#include "FeatureBranding/Plate/IconPlate.h"
#include "FeatureBranding/Plate/Layer.h"

#include <QLinearGradient>
#include <QPen>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace FeatureBranding {

namespace {

QColor rgb(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}

// Channels run from 0 to 1. `ink` colours the shadows of both the drop and the trace; `traceLight`
// appears only in the large tier's gradient.
struct Palette {
    QColor plateTop = rgb(0.537, 0.51, 0.976);
    QColor plateBottom = rgb(0.247, 0.208, 0.741);
    QColor ink = rgb(0.09, 0.05, 0.3);
    QColor dropBottom = rgb(0.886, 0.871, 1);
    QColor glowViolet = rgb(0.302, 0.255, 0.851);
    QColor traceLight = rgb(0.4, 0.361, 0.89);
    QColor traceDeep = rgb(0.255, 0.208, 0.769);
};

const Palette& palette()
{
    static const Palette colours;
    return colours;
}

QColor white(double opacity)
{
    return rgb(1, 1, 1, opacity);
}

// A smooth curve through every point: Catmull-Rom segments written as cubic Béziers.
QPainterPath smoothCurve(const std::vector<QPointF>& p)
{
    // Needs at least one point, since the path starts at the front of the list.
    QPainterPath path(p.front());
    // Clamping the index repeats the end points, so the first and last segments have the neighbour
    // the formula asks for: at(-1) is the first point.
    const auto at = [&](std::ptrdiff_t i) {
        return p[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, std::ssize(p) - 1))];
    };
    for (std::ptrdiff_t i = 0; i + 1 < std::ssize(p); ++i) {
        // For (0,0), (6,0), (12,6) the first segment has the controls (1,0) and (4,-1), and the
        // second starts with (8,1). The controls on either side of (6,0) lie opposite each other,
        // so the curve passes through it without a corner.
        path.cubicTo(at(i) + (at(i + 1) - at(i - 1)) / 6, at(i + 1) - (at(i + 2) - at(i)) / 6, at(i + 1));
    }
    return path;
}

} // namespace

AppIconView::Tier AppIconView::tier(double pixels)
{
    // Limits belong to the tier above: 24 pixels is small, 40 is medium and 96 is large. An icon
    // of 16 pixels is tiny, 32 small, 64 medium and 128 large.
    if (pixels < 24) {
        return Tier::tiny;
    }
    if (pixels < 40) {
        return Tier::small;
    }
    return pixels < 96 ? Tier::medium : Tier::large;
}

void AppIconView::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext&) const
{
    draw(painter, rect, Layer::deviceScale(painter));
}

corla::AccessibleText AppIconView::accessibility(const corla::RenderContext&) const
{
    return {QStringLiteral("Quarnel Brenlowe"), {}, corla::AccessibleRole::image};
}

void AppIconView::draw(QPainter& painter, const QRectF& rect, double pixelsPerPoint)
{
    const double side = std::min(rect.width(), rect.height());
    // Written as a negation so that a NaN side is turned away along with zero and negative ones.
    if (!(side > 0)) {
        return;
    }
    // A scale below 1 is raised to 1, which also keeps the division for `pixel` defined. Side 16
    // at scale 2 makes 32 pixels, the small tier, and one device pixel is then 0.5 units long.
    const double scale = std::max(pixelsPerPoint, 1.0);
    const double px = side * scale;
    const double pixel = 1 / scale;
    const Tier level = tier(px);
    const Palette& c = palette();
    const QRectF plate = IconPlate::rect(side, scale);
    const double u = plate.width() / IconPlate::grid;
    const auto point = [&](double x, double y) { return IconPlate::point(x, y, side, scale); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the square in `rect`: with 100 by 60 the side is 60 and the origin moves 20 to the
    // right. Coordinates from here on count from the square's corner, until restore().
    painter.translate(rect.left() + (rect.width() - side) / 2, rect.top() + (rect.height() - side) / 2);

    // Goes straight to the painter and not into the plate's layer, whose clip to the plate's
    // outline would cut it away.
    IconPlate::drawShadow(painter, px < IconPlate::compactShadowBelowPixels, side, scale);

    const QPainterPath platePath = IconPlate::path(side, scale);
    Layer plateLayer(painter, plate);
    QPainter& onPlate = plateLayer.painter();

    QLinearGradient plateFill(QPointF(plate.center().x(), plate.top()), QPointF(plate.center().x(), plate.bottom()));
    plateFill.setColorAt(0, c.plateTop);
    plateFill.setColorAt(1, c.plateBottom);
    onPlate.fillRect(plate, plateFill);
    if (level != Tier::tiny) {
        QRadialGradient glow(point(411, 250), 470 * u);
        glow.setColorAt(0, white(0.2));
        glow.setColorAt(1, white(0));
        onPlate.fillRect(plate, glow);
    }

    // The drop.
    const double cx = 411;
    // Smaller tiers get a bigger drop, so that it still reads at few pixels. Its tip lies at cy -
    // 1.72 r and its lowest point at cy + r: about 77 to 724 for tiny, 110 to 692 for medium and
    // large.
    const double cy = level == Tier::tiny ? 486 : level == Tier::small ? 480 : 478;
    const double r = level == Tier::tiny ? 238 : level == Tier::small ? 226 : 214;
    QPainterPath drop(point(cx, cy - 1.72 * r));
    // The last control point is straight above the end point, so the side arrives vertically and
    // runs into the circle without a kink.
    drop.cubicTo(point(cx + 0.3 * r, cy - 1.3 * r), point(cx + r, cy - 0.62 * r), point(cx + r, cy));
    const QPointF centre = point(cx, cy);
    const double radius = r * u;
    // From the rightmost point through the lowest to the leftmost (Qt's angles turn
    // counter-clockwise on screen, so the sweep is negative).
    drop.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 0, -180);
    drop.cubicTo(point(cx - r, cy - 0.62 * r), point(cx - 0.3 * r, cy - 1.3 * r), point(cx, cy - 1.72 * r));
    drop.closeSubpath();
    const QPointF tip = point(cx, cy - 1.72 * r);
    const QPointF bottom = point(cx, cy + r);

    if (level != Tier::tiny) {
        const bool heavy = level == Tier::large;
        const double blur = (heavy ? 34 : 22) * u;
        // Room for the spread of the blur plus the 30-unit downward shift; a tighter layer would
        // cut the shadow off. For the large tier this is 2 * 34 + 30 = 98 units on each side.
        const double reach = 2 * blur + 30 * u;
        Layer shadow(onPlate, drop.boundingRect().adjusted(-reach, -reach, reach, reach));
        shadow.painter().fillPath(drop, c.ink);
        shadow.blur(blur);
        shadow.finish(heavy ? 0.55 : 0.45, QPointF(0, 30 * u));
    }

    {
        // The extra device pixel keeps the antialiased edge of the drop inside the layer.
        Layer dropLayer(onPlate, drop.boundingRect().adjusted(-pixel, -pixel, pixel, pixel));
        QPainter& inDrop = dropLayer.painter();
        QLinearGradient dropFill(tip, bottom);
        dropFill.setColorAt(0, white(1));
        dropFill.setColorAt(1, c.dropBottom);
        inDrop.fillPath(drop, dropFill);

        if (level == Tier::medium || level == Tier::large) {
            const double blur = 16 * u;
            const double reach = 2 * blur + 22 * u;
            Layer glow(inDrop, drop.boundingRect().adjusted(-reach, -reach, reach, reach));
            QLinearGradient glowShade(tip, bottom);
            // One colour is reused with a new alpha for each stop; setColorAt keeps its own copy,
            // so earlier stops don't change. The glow grows from 0.18 at the tip to 0.55 at the
            // bottom.
            QColor violet = c.glowViolet;
            violet.setAlphaF(0.18F);
            glowShade.setColorAt(0, violet);
            violet.setAlphaF(0.3F);
            glowShade.setColorAt(0.55, violet);
            violet.setAlphaF(0.55F);
            glowShade.setColorAt(1, violet);
            // The stroke straddles the outline; the half that falls outside the drop goes when the
            // drop's layer is clipped.
            glow.painter().strokePath(drop, QPen(QBrush(glowShade), 44 * u));
            glow.blur(blur);
            glow.finish();

            QRadialGradient highlight(point(cx + 0.12 * r, cy + 0.42 * r), 0.78 * r * u);
            highlight.setColorAt(0, white(0.95));
            highlight.setColorAt(1, white(0));
            inDrop.fillPath(drop, highlight);
        }

        if (level != Tier::tiny) {
            // Points are offsets from the drop's centre in units of its radius, with y downwards.
            // For the small tier, {0.4, 0.12} with r = 226 lands at grid position (501.4, 507.12).
            struct Trace {
                std::vector<std::pair<double, double>> points;
                double lineWidth;
                double dotRadius;
            };
            // Fewer points at smaller sizes: three, five, then seven. The small and medium widths
            // have a floor in device pixels, so the line can't thin out to a faint smear; the
            // large tier scales freely.
            const Trace trace = level == Tier::small
                ? Trace{{{-0.56, 0.24}, {-0.06, -0.28}, {0.4, 0.12}}, std::max(46 * u, 2 * pixel),
                        std::max(46 * u, 1.5 * pixel)}
                : level == Tier::medium
                ? Trace{{{-0.66, 0.2}, {-0.36, 0.21}, {-0.08, -0.22}, {0.2, 0.1}, {0.48, 0.1}},
                        std::max(44 * u, 2.4 * pixel), std::max(38 * u, 2.6 * pixel)}
                : Trace{{{-0.7, 0.2}, {-0.46, 0.22}, {-0.24, 0.06}, {-0.04, -0.24}, {0.16, -0.18}, {0.34, 0.08},
                         {0.56, 0.12}},
                        32 * u, 27 * u};
            std::vector<QPointF> points;
            for (const auto& [dx, dy] : trace.points) {
                points.push_back(point(cx + dx * r, cy + dy * r));
            }
            QPainterPath line(points.front());
            if (level == Tier::small) {
                for (std::size_t i = 1; i < points.size(); ++i) {
                    line.lineTo(points[i]);
                }
            } else {
                line = smoothCurve(points);
            }
            const QPointF last = points.back();
            const auto stroke = [&](const QBrush& brush) {
                QPen pen(brush, trace.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                pen.setMiterLimit(10);
                return pen;
            };
            if (level == Tier::large) {
                const double blur = 8 * u;
                // The path's bounds leave out the pen's width, so the line width is added to the
                // room for blur and shift.
                const double reach = 2 * blur + trace.lineWidth + 8 * u;
                Layer shadow(inDrop, line.boundingRect().adjusted(-reach, -reach, reach, reach));
                shadow.painter().strokePath(line, stroke(c.ink));
                shadow.painter().setPen(Qt::NoPen);
                shadow.painter().setBrush(c.ink);
                shadow.painter().drawEllipse(last, trace.dotRadius, trace.dotRadius);
                shadow.blur(blur);
                shadow.finish(0.35, QPointF(0, 8 * u));
                QLinearGradient shade(points.front(), last);
                shade.setColorAt(0, c.traceLight);
                shade.setColorAt(1, c.traceDeep);
                inDrop.strokePath(line, stroke(QBrush(shade)));
            } else {
                inDrop.strokePath(line, stroke(c.traceDeep));
            }
            inDrop.setPen(Qt::NoPen);
            // The same colour as the end of the large tier's gradient, so the dot and the line
            // merge.
            inDrop.setBrush(c.traceDeep);
            inDrop.drawEllipse(last, trace.dotRadius, trace.dotRadius);

            // The drop's rim: bright along the upper left, gone across the middle, back on
            // the lower right. Stroked twice as wide; the clip keeps the inner half.
            const double rim = level == Tier::large ? 11 * u
                : level == Tier::medium           ? std::max(16 * u, 1.5 * pixel)
                                                  : std::max(16 * u, pixel);
            QLinearGradient rimShade(point(cx - 0.9 * r, cy - 1.2 * r), point(cx + 0.85 * r, cy + 0.95 * r));
            rimShade.setColorAt(0, white(1));
            rimShade.setColorAt(0.24, white(0.7));
            rimShade.setColorAt(0.48, white(0));
            rimShade.setColorAt(0.74, white(0));
            rimShade.setColorAt(1, white(0.6));
            inDrop.strokePath(drop, QPen(QBrush(rimShade), 2 * rim));
        }
        // Clipped after the last stroke, so one clip trims the glow and the rim together.
        dropLayer.clipTo(drop);
        dropLayer.finish();
    }

    plateLayer.clipTo(platePath);
    plateLayer.finish();

    // Drawn once the plate's layer is finished, so the rim lies on top and escapes that layer's
    // clip; it still needs the translation that restore() undoes.
    IconPlate::drawRim(painter, 1, side, scale);
    painter.restore();
}

} // namespace FeatureBranding
