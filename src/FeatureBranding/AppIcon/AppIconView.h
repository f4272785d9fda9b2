#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaDesign/Rendering/RenderContext.h"

#include <QPainter>
#include <QRectF>

namespace FeatureBranding {

// The application icon drawn in code: a violet plate carrying a white drop with a short
// trace ending in a dot. The level of detail follows the size in device pixels, so the
// 16-pixel icon is a bare drop and the large ones get the full glass treatment.
struct AppIconView {
    enum class Tier { tiny, small, medium, large };
    // The tier of an icon of this many device pixels; each bound belongs to the higher tier.
    static Tier tier(double pixels);

    QSizeF sizeThatFits(const corla::RenderContext&) const { return {128, 128}; }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext&) const;

    // Draws the icon centred in the smaller dimension of `rect`, for `pixelsPerPoint` (at least 1).
    static void draw(QPainter& painter, const QRectF& rect, double pixelsPerPoint);
};

} // namespace FeatureBranding
