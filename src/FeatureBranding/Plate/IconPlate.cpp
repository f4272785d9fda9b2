/*
 * Derives the plate's geometry from a single inset, so that outline, corner radius and grid points
 * move together when the edge is snapped. Shadow and rim are each drawn into a `Layer` and then
 * composited into the painter, which must use the coordinates of the square. The rim adds light to
 * what is already there, so it belongs after the plate's fill.
 */
#include "FeatureBranding/Plate/IconPlate.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "FeatureBranding/Plate/Layer.h"

#include <QLinearGradient>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace FeatureBranding::IconPlate {

double inset(double side, double scale)
{
    const double pixels = side * scale;
    // At 16 pixels the margin is 16 × 101 / 1024 = 1.58, which snaps to 2 and leaves a plate 12
    // pixels wide.
    if (pixels < snapBelowPixels) {
        // The default rounding mode rounds halves to even.
        return std::nearbyint(pixels * margin / canvas) / scale;
    }
    return side * margin / canvas;
}

QRectF rect(double side, double scale)
{
    const double i = inset(side, scale);
    return {i, i, side - 2 * i, side - 2 * i};
}

double radius(double side, double scale)
{
    return rect(side, scale).width() * cornerRadius / grid;
}

QPainterPath path(double side, double scale)
{
    return corla::continuousRoundedRect(rect(side, scale), radius(side, scale));
}

QPointF point(double x, double y, double side, double scale)
{
    const QRectF r = rect(side, scale);
    return {r.left() + x * r.width() / grid, r.top() + y * r.width() / grid};
}

void drawShadow(QPainter& painter, bool compact, double side, double scale)
{
    const double blur = compact ? 0.7 / scale : side * 16 / canvas;
    const QPointF offset(0, compact ? 0.1 / scale : side * 10 / canvas);
    const QColor colour(0, 0, 0, compact ? 128 : 54); // 0.5 and 0.21 opacity
    // Room for the blur to fade out, as the layer cuts off what spreads past its bounds:
    // `Layer::blur` takes half of `blur` as the deviation, so this is four deviations and a pixel.
    const double reach = 2 * blur + 1 / scale;
    Layer layer(painter, QRectF(0, 0, side, side).adjusted(-reach, -reach, reach, reach));
    layer.painter().fillPath(path(side, scale), colour);
    layer.blur(blur);
    layer.finish(1, offset);
}

void drawRim(QPainter& painter, double strength, double side, double scale)
{
    if (side * scale < rimFromPixels) {
        return;
    }
    const QRectF plate = rect(side, scale);
    const double width = std::max(1 / scale, plate.width() * 5 / grid);
    // The stroke is centred on its path, so insetting by half the width puts its outer edge on the
    // plate's edge.
    const QPainterPath rim = corla::insetContinuousRoundedRect(plate, radius(side, scale), width / 2);
    QLinearGradient shading(QPointF(plate.center().x(), plate.top()), QPointF(plate.center().x(), plate.bottom()));
    const auto white = [](double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(std::clamp(opacity, 0.0, 1.0))); };
    shading.setColorAt(0, white(0.55 * strength));
    shading.setColorAt(0.16, white(0.1 * strength));
    shading.setColorAt(0.5, white(0));
    shading.setColorAt(0.86, white(0.06 * strength));
    shading.setColorAt(1, white(0.22 * strength));
    Layer layer(painter, plate);
    QPen pen(QBrush(shading), width);
    layer.painter().strokePath(rim, pen);
    layer.finish(1, {}, QPainter::CompositionMode_Plus);
}

} // namespace FeatureBranding::IconPlate
