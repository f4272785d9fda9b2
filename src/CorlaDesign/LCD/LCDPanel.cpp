/*
 * Draws the two layers that enclose a screen's content: a gradient with an inner shadow behind it,
 * and a sheen with a rim in front. The paint functions go through the layer cache and run the
 * matching draw function to fill it; the draw functions can also be called directly. Whatever a
 * draw function reads from the style must also be in the key, or a cached picture would be reused
 * for a style that looks different.
 */
#include "CorlaDesign/LCD/LCDPanel.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/LCD/GaussianBlur.h"

#include <QLinearGradient>

#include <cmath>

namespace corla::LCDPanelLayers {

QPainterPath shape(const QRectF& rect, double cornerRadius)
{
    if (cornerRadius <= 0) {
        QPainterPath square;
        square.addRect(rect);
        return square;
    }
    return continuousRoundedRect(rect, cornerRadius);
}

void drawBackplane(QPainter& painter, const QRectF& rect, double cornerRadius, const LCDStyle& style)
{
    if (rect.isEmpty()) {
        return;
    }
    const QPainterPath s = shape(rect, cornerRadius);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, style.backplaneTop);
    gradient.setColorAt(1, style.backplaneBottom);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(s, gradient);

    // The inner shadow: everything outside the shape, moved down, blurred and kept inside.
    const QTransform device = painter.deviceTransform();
    // The outline is blurred in device pixels, so the radius is scaled to match: at two pixels per
    // point the deviation of 1.5 points becomes 3 pixels. The floor keeps a collapsed transform
    // from giving a zero radius.
    const double pixels = std::max(1e-3, std::hypot(device.m11(), device.m12()));
    // This comes to 12.5 points, far enough out that the blurred outer edge of the surrounding
    // rectangle does not lighten the shadow inside the screen.
    const double spread = 3 * innerShadowRadius + innerShadowDrop + 2;
    QPainterPath outside;
    outside.addRect(rect.adjusted(-spread, -spread, spread, spread));
    outside.addPath(s.translated(0, innerShadowDrop));
    // Odd-even filling turns the shape into a hole in the rectangle. Since the hole sits 1.5
    // points low, a strip along the top edge stays filled, and the shadow is strongest there.
    outside.setFillRule(Qt::OddEvenFill);
    // Shadow radii are twice the Gaussian's deviation.
    const BlurredSilhouette& shadow
        = blurredSilhouette(device.map(outside), QColor::fromRgbF(0, 0, 0, static_cast<float>(innerShadowOpacity)),
                            innerShadowRadius / 2 * pixels);
    // The clip is set only now because the silhouette also covers the area outside the screen,
    // which must not be darkened.
    painter.setClipPath(s, Qt::IntersectClip);
    drawSilhouette(painter, shadow);
    painter.restore();
}

void drawSheenAndRim(QPainter& painter, const QRectF& rect, double cornerRadius, const LCDStyle& style)
{
    if (rect.isEmpty()) {
        return;
    }
    const QPainterPath s = shape(rect, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sheen(rect.topLeft(), rect.bottomLeft());
    sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, static_cast<float>(style.sheenOpacity)));
    sheen.setColorAt(sheenExtent, QColor::fromRgbF(1, 1, 1, 0));
    sheen.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.fillPath(s, sheen);

    QPen rim(QColor::fromRgbF(0, 0, 0, static_cast<float>(rimOpacity)), 1);
    rim.setCapStyle(Qt::FlatCap);
    rim.setJoinStyle(Qt::MiterJoin);
    rim.setMiterLimit(10);
    painter.setPen(rim);
    painter.setBrush(Qt::NoBrush);
    // A 1-point pen centred on a path inset by 0.5 covers the first point inside the edge and
    // nothing beyond it.
    painter.drawPath(cornerRadius <= 0 ? shape(rect.adjusted(0.5, 0.5, -0.5, -0.5), 0)
                                       : insetContinuousRoundedRect(rect, cornerRadius, 0.5));
    painter.restore();
}

LayerKey key(std::string_view layer, const QRectF& rect, double cornerRadius, const LCDStyle& style)
{
    // Both layers share one set of fields, so changing only the sheen opacity also gives the
    // backplane a new key.
    return LayerKey(layer)
        .add(rect)
        .add(cornerRadius)
        .add(style.backplaneTop)
        .add(style.backplaneBottom)
        .add(style.sheenOpacity);
}

void paintBackplane(QPainter& painter, const QRectF& rect, double cornerRadius, const LCDStyle& style)
{
    if (rect.isEmpty()) {
        return;
    }
    drawCachedLayer(painter, rect, key("lcd.backplane", rect, cornerRadius, style),
                    [&](QPainter& p) { drawBackplane(p, rect, cornerRadius, style); });
}

void paintSheenAndRim(QPainter& painter, const QRectF& rect, double cornerRadius, const LCDStyle& style)
{
    if (rect.isEmpty()) {
        return;
    }
    drawCachedLayer(painter, rect, key("lcd.sheen", rect, cornerRadius, style),
                    [&](QPainter& p) { drawSheenAndRim(p, rect, cornerRadius, style); });
}

} // namespace corla::LCDPanelLayers
