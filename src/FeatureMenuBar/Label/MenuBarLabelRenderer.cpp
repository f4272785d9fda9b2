/*
 * Draws the tray label into bitmaps at one and two pixels per point. The label is measured once,
 * its size is rounded up to whole points, and both bitmaps are painted from that one size. A
 * monochrome result is drawn in black and flagged as a template, which tinted later turns into a
 * coloured, non-template copy.
 */
#include "FeatureMenuBar/Label/MenuBarLabelRenderer.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "FeatureMenuBar/Label/MenuBarLabel.h"

#include <QPainter>

#include <cmath>

namespace FeatureMenuBar {

namespace {

std::optional<QImage> tintedImage(const std::optional<QImage>& image, const QColor& ink)
{
    if (!image) {
        return std::nullopt;
    }
    QImage out = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // SourceIn replaces the colour of each pixel but scales it by the alpha already there, so soft
    // edges survive and transparent areas stay empty.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter works in points here, so the pixel size is divided by the ratio: 44 pixels at
    // ratio 2 fill 22 points.
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(out.size()) / out.devicePixelRatio()), ink);
    p.end();
    return out;
}

std::optional<QImage> draw(const MenuBarLabel& label, const corla::RenderContext& context, QSizeF points, double scale)
{
    const int w = static_cast<int>(std::lround(points.width() * scale));
    const int h = static_cast<int>(std::lround(points.height() * scale));
    if (w <= 0 || h <= 0) {
        return std::nullopt;
    }
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return std::nullopt;
    }
    // The ratio must be set before the painter opens, so that the label can be drawn in points at
    // either scale.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    corla::OffscreenRenderer::preparePainter(painter);
    // The scale goes into copies of both the label and the context, which leaves the caller's pair
    // unchanged for the next scale.
    MenuBarLabel scaled = label;
    scaled.displayScale = scale;
    corla::RenderContext c = context;
    c.renderingScale = scale;
    scaled.paint(painter, QRectF(QPointF(0, 0), points), c);
    painter.end();
    return image;
}

} // namespace

MenuBarLabelImage MenuBarLabelImage::tinted(const QColor& ink) const
{
    return MenuBarLabelImage{points, tintedImage(scale1, ink), tintedImage(scale2, ink), false};
}

QColor MenuBarLabelRenderer::ink(CorlaEngine::MenuBarTint tint, corla::PaletteVariant variant)
{
    if (tint == CorlaEngine::MenuBarTint::monochrome) {
        return Qt::black;
    }
    switch (variant) {
    case corla::PaletteVariant::light: return QColor::fromRgbF(0, 0, 0, 0.85f);
    case corla::PaletteVariant::lightIncreasedContrast: return Qt::black;
    case corla::PaletteVariant::dark:
    case corla::PaletteVariant::darkIncreasedContrast: return Qt::white;
    }
    // Reached only by a value outside the four variants.
    return Qt::black;
}

MenuBarLabelImage MenuBarLabelRenderer::image(const MenuBarLabelContent& content, CorlaEngine::MenuBarStyle style,
                                              CorlaEngine::MenuBarTint tint, corla::PaletteVariant variant,
                                              const QLocale& locale)
{
    corla::RenderContext context = corla::RenderContext::forVariant(variant);
    context.locale = locale;
    context.now = 0; // the label never ages by itself
    MenuBarLabel label{content, style, tint, ink(tint, variant), 1};
    const QSizeF ideal = label.sizeThatFits(context);
    // Whole points, so the 1× and 2× bitmaps describe the same box.
    const QSizeF points(std::ceil(ideal.width() - 1e-9), std::ceil(ideal.height() - 1e-9));

    MenuBarLabelImage result;
    result.isTemplate = tint == CorlaEngine::MenuBarTint::monochrome;
    result.scale1 = draw(label, context, points, 1);
    // When nothing could be drawn, the size falls back to 1 by 18 points, so a caller never gets
    // an empty box.
    result.points = result.scale1 ? points : QSizeF(1, 18);
    result.scale2 = draw(label, context, points, 2);
    return result;
}

} // namespace FeatureMenuBar
