/*
 * Strokes a focus outline inside a control's edge, in the accent colour of the context's variant,
 * and leaves the painter's state as it was.
 */
#include "CorlaDesign/Rendering/FocusRing.h"

#include "CorlaDesign/Foundation/ChromeColors.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace corla::FocusRing {

QColor color(const RenderContext& context)
{
    return corla::color(CorlaColor::accent, context.variant());
}

void paint(QPainter& painter, const QRectF& bounds, double radius, const RenderContext& context)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(context), width));
    painter.setBrush(Qt::NoBrush);
    const double half = width / 2;
    // A stroke straddles its path, so the path moves in by half the width: 1 for 2.
    const QRectF ring = bounds.adjusted(half, half, -half, -half);
    const double r = std::min(radius, std::min(ring.width(), ring.height()) / 2);
    painter.drawRoundedRect(ring, r, r);
    painter.restore();
}

} // namespace corla::FocusRing
