#pragma once

#include "CorlaDesign/Rendering/OffscreenRenderer.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace BrandingTest {

// Writes a picture for a look when QB_KEEP_SNAPSHOTS names a folder; does nothing otherwise.
inline void keep(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("QB_KEEP_SNAPSHOTS");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(corla::OffscreenRenderer::writePng(image, folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
}

// The colour of a pixel as 0xAARRGGBB, not premultiplied.
inline QRgb at(const QImage& image, int x, int y)
{
    return image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

} // namespace BrandingTest
