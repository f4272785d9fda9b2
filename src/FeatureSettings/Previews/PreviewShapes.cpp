/*
 * Paints both shapes from their own fields alone. The bars go straight onto the caller's painter,
 * while the knockout is composed off screen and laid down as one image.
 */
#include "FeatureSettings/Previews/PreviewShapes.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace FeatureSettings {

void PlaceholderBars::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
{
    const QSizeF ideal = sizeThatFits(context);
    double x = rect.center().x() - ideal.width() / 2;
    const double y = rect.center().y() - height / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int i = 0; i < 3; ++i) {
        const double radius = std::min(barWidth, height) / 2;
        painter.drawRoundedRect(QRectF(x, y, barWidth, height), radius, radius);
        // Bars of 6 points start at 0, 9 and 18 and end at 24, the width sizeThatFits reports.
        x += barWidth * 1.5;
    }
    painter.restore();
}

void Knockout::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
{
    // The cut must only reach the shape, never what lies under it: draw both into a layer
    // of their own at the device's scale, then lay the layer down.
    const double scale = context.renderingScale > 0 ? context.renderingScale : 1.0;
    // Rounded up so that a fractional edge still gets its pixel.
    const QSize pixels(static_cast<int>(std::ceil(rect.width() * scale)), static_cast<int>(std::ceil(rect.height() * scale)));
    if (pixels.isEmpty()) {
        return;
    }
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        const QRectF local(QPointF(0, 0), rect.size());
        p.fillPath(shape(local), color);
        // From here on ink erases: opaque content clears the shape, half-transparent content
        // leaves half of it.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        content.paint(p, local, context);
    }
    // Set only after painting, because the painter was already scaled by hand and would otherwise
    // scale twice.
    layer.setDevicePixelRatio(scale);
    painter.drawImage(rect.topLeft(), layer);
}

} // namespace FeatureSettings
