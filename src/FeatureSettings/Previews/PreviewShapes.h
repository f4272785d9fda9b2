#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"

#include <QPainterPath>

#include <functional>

// Two small drawings the tray item and live icon previews share: three short bars where a
// number is withheld, and a filled shape with its content cut out of it.
namespace FeatureSettings {

/// Three capsules `barWidth` by `height`, half a bar apart, in one colour.
struct PlaceholderBars {
    double barWidth = 6;
    double height = 2;
    QColor color;

    QSizeF sizeThatFits(const corla::RenderContext&) const { return {3 * barWidth + barWidth, height}; }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext&) const { return {}; }
};

/// `shape` (for the rectangle given) filled in `color`, with whatever `content` draws cut out
/// of it: the result is transparent where the content has ink, so the desktop shows through.
struct Knockout {
    std::function<QPainterPath(const QRectF&)> shape;
    corla::AnyView content;
    QColor color;

    QSizeF sizeThatFits(const corla::RenderContext& context) const { return content.sizeThatFits(context); }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext&) const { return {}; }
};

} // namespace FeatureSettings
