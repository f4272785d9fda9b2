#include "CorlaDesign/Rendering/DeviceBlit.h"

#include <QPaintEngine>
#include <QRegion>

#include <algorithm>

namespace corla {

namespace {

/// Rows per band under a clip of many rectangles: the raster engine splits a blend across
/// threads from about a hundred spans on, and a row of a rounded shape or of a few repaint
/// areas crosses a handful of clip rectangles at most.
constexpr int bandRows = 16;

bool clipHasManyRects(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    if (engine && engine->systemClip().rectCount() > 1) {
        return true;
    }
    return painter.hasClipping() && painter.clipRegion().rectCount() > 1;
}

} // namespace

void blitDevicePixels(QPainter& painter, QPoint topLeft, const QImage& image)
{
    if (image.isNull()) {
        return;
    }
    painter.save();
    // Device pixels onto device pixels: the world transform that undoes the device's.
    painter.setWorldTransform(painter.deviceTransform().inverted() * painter.worldTransform());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!clipHasManyRects(painter) || image.height() <= bandRows) {
        painter.drawImage(topLeft, image);
    } else {
        for (int row = 0; row < image.height(); row += bandRows) {
            const int rows = std::min(bandRows, image.height() - row);
            painter.drawImage(QPoint(topLeft.x(), topLeft.y() + row), image, QRect(0, row, image.width(), rows));
        }
    }
    painter.restore();
}

} // namespace corla
