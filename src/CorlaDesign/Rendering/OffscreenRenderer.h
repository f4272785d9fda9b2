#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

namespace corla {

/// Draws any view into an image, without a window: for tests, and for the developer
/// snapshot tooling. One point is `scale` pixels; the image carries that device pixel ratio.
namespace OffscreenRenderer {

/// An image of `size` points at `scale`, filled with `background`, ready for painting.
QImage canvas(QSizeF size, double scale, const QColor& background);
/// Prepares a painter the way hosts paint (antialiased shapes and text).
void preparePainter(QPainter& painter);

/// The view drawn at its ideal size (or `size`), at `scale` pixels per point. A context
/// without `now` is drawn for the current time of the wall clock.
template <ReadingView V>
QImage render(const V& view, const RenderContext& context, double scale,
              std::optional<QSizeF> size = std::nullopt, const QColor& background = Qt::transparent)
{
    const RenderContext c = resolvedForDrawing(context, systemNow());
    const QSizeF points = size.value_or(view.sizeThatFits(c));
    QImage image = canvas(points, scale, background);
    QPainter painter(&image);
    preparePainter(painter);
    view.paint(painter, QRectF(QPointF(0, 0), points), c);
    painter.end();
    return image;
}

/// Writes a PNG, creating the folder when needed; false when it could not be written.
bool writePng(const QImage& image, const QString& path);

} // namespace OffscreenRenderer
} // namespace corla
