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

void draw(const QPainterPath& litShapes, const QPainterPath& ghostShapes, const LCDStyle& style, double scale,
          QPainter& painter)
{
    // Overlapping shapes (a comma's tail over its square) fill as one: non-zero winding.
    QPainterPath lit = litShapes;
    lit.setFillRule(Qt::WindingFill);
    QPainterPath ghost = ghostShapes;
    ghost.setFillRule(Qt::WindingFill);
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

} // namespace corla::LCDInk
