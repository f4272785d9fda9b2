/*
 * Creates images sized in points for painting without a window, sets the painter's hints and
 * writes images out as PNG files.
 */
#include "CorlaDesign/Rendering/OffscreenRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace corla::OffscreenRenderer {

QImage canvas(QSizeF size, double scale, const QColor& background)
{
    // A scale that is zero, negative or not finite counts as 1.
    const double s = scale > 0 && std::isfinite(scale) ? scale : 1.0;
    const auto pixels = [s](double points) {
        // Part of a pixel gets a whole one: 100.2 points at scale 2 become 201 pixels. Each side
        // is held between 1 and 16384.
        const double p = std::ceil(std::max(points, 0.0) * s);
        return static_cast<int>(std::min(p, 16384.0));
    };
    QImage image(std::max(pixels(size.width()), 1), std::max(pixels(size.height()), 1),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(s);
    // 96 dpi, as the desktop's logical resolution: fonts map points to logical pixels.
    image.setDotsPerMeterX(qRound(96 / 0.0254));
    image.setDotsPerMeterY(qRound(96 / 0.0254));
    image.fill(background);
    return image;
}

void preparePainter(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

bool writePng(const QImage& image, const QString& path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        return false;
    }
    // The data goes to a temporary file that replaces `path` only on commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace corla::OffscreenRenderer
