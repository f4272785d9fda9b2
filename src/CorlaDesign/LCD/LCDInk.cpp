#include "CorlaDesign/LCD/LCDInk.h"

#include "CorlaDesign/LCD/GaussianBlur.h"

#include <algorithm>
#include <cmath>

namespace corla::LCDInk {

QPointF castShadowOffset(double scale)
{
    return {0.7 * 0.03 * scale, 0.03 * scale};
}

double glowRadius(double scale)
{
    return 0.07 * scale;
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

void drawGlow(const QPainterPath& lit, const LCDStyle& style, double scale, QPainter& painter)
{
    if (lit.isEmpty()) {
        return;
    }
    const QTransform device = painter.deviceTransform();
    // Pixels per point along x; LCD drawings are never rotated.
    const double pixels = std::max(1e-3, std::hypot(device.m11(), device.m12()));
    const BlurredSilhouette& glow
        = blurredSilhouette(device.map(lit), withOpacity(style.segment, style.glowOpacity), glowRadius(scale) * pixels);
    drawSilhouette(painter, glow);
}

namespace {

void drawLayers(const QPainterPath& lit, const QPainterPath& ghost, const LCDStyle& style, double scale,
                QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (!ghost.isEmpty()) {
        painter.fillPath(ghost, withOpacity(style.segment, style.ghostOpacity));
    }
    if (!lit.isEmpty()) {
        if (style.castShadowOpacity > 0) {
            painter.fillPath(lit.translated(castShadowOffset(scale)), withOpacity(style.segment, style.castShadowOpacity));
        }
        if (style.glowOpacity > 0) {
            drawGlow(lit, style, scale, painter);
        }
        painter.fillPath(lit, style.segment);
    }
    painter.restore();
}

/// What the four layers cover: the shapes, the cast shadow and the glow's tails.
QRectF inkBounds(const QPainterPath& lit, const QPainterPath& ghost, const LCDStyle& style, double scale)
{
    QRectF bounds = ghost.isEmpty() ? QRectF() : ghost.boundingRect();
    if (!lit.isEmpty()) {
        const QRectF shapes = lit.boundingRect();
        bounds = bounds.united(shapes);
        if (style.castShadowOpacity > 0) {
            bounds = bounds.united(shapes.translated(castShadowOffset(scale)));
        }
        if (style.glowOpacity > 0) {
            const double tail = 3 * glowRadius(scale) + 2;
            bounds = bounds.united(shapes.adjusted(-tail, -tail, tail, tail));
        }
    }
    return bounds.adjusted(-1, -1, 1, 1);
}

} // namespace

void draw(const QPainterPath& litShapes, const QPainterPath& ghostShapes, const LCDStyle& style, double scale,
          QPainter& painter)
{
    // Overlapping shapes (a comma's tail over its square) fill as one: non-zero winding.
    QPainterPath lit = litShapes;
    lit.setFillRule(Qt::WindingFill);
    QPainterPath ghost = ghostShapes;
    ghost.setFillRule(Qt::WindingFill);
    if (lit.isEmpty() && ghost.isEmpty()) {
        return;
    }
    // The same shapes in the same style look the same every time: the four layers are drawn
    // once and copied, and the glow's blur runs once.
    const LayerKey what = LayerKey("lcd.ink")
                              .add(lit)
                              .add(ghost)
                              .add(style.segment)
                              .add(style.ghostOpacity)
                              .add(style.castShadowOpacity)
                              .add(style.glowOpacity)
                              .add(scale);
    drawCachedLayer(painter, inkBounds(lit, ghost, style, scale), what,
                    [&](QPainter& p) { drawLayers(lit, ghost, style, scale, p); });
}

} // namespace corla::LCDInk
