#pragma once

#include "CorlaDesign/LCD/LCDStyle.h"
#include "CorlaDesign/Rendering/LayerCache.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QPainterPath>

#include <string_view>

namespace corla {

/// The layers of an LCD screen around its content, for any content.
namespace LCDPanelLayers {

/// The screen's shape: a rounded rectangle with continuous corners.
QPainterPath shape(const QRectF& rect, double cornerRadius);
/// Behind the content: the backplane gradient and its inner shadow (black at 0.32, blur
/// radius 3, 1.5 points down). Drawn once per size and style, then copied.
void paintBackplane(QPainter& painter, const QRectF& rect, double cornerRadius, const LCDStyle& style);
/// Over the content: the sheen over the top 45 % and the 1-point rim inside the edge.
/// Drawn once per size and style, then copied.
void paintSheenAndRim(QPainter& painter, const QRectF& rect, double cornerRadius, const LCDStyle& style);

/// The same two layers drawn straight onto `painter`, for a caller that keeps them in a
/// layer of its own (with the case around them).
void drawBackplane(QPainter& painter, const QRectF& rect, double cornerRadius, const LCDStyle& style);
void drawSheenAndRim(QPainter& painter, const QRectF& rect, double cornerRadius, const LCDStyle& style);
/// What the two layers' pictures are told apart by: the screen's size and the style's
/// backplane and sheen (`layer` names which one).
LayerKey key(std::string_view layer, const QRectF& rect, double cornerRadius, const LCDStyle& style);

/// The inner shadow's colour, blur radius and offset.
inline constexpr double innerShadowOpacity = 0.32;
inline constexpr double innerShadowRadius = 3;
inline constexpr double innerShadowDrop = 1.5;
/// How far down the sheen fades out, as a fraction of the height.
inline constexpr double sheenExtent = 0.45;
inline constexpr double rimOpacity = 0.28;

} // namespace LCDPanelLayers

/// A liquid-crystal screen around any content: the backplane behind it, the sheen and the
/// rim over it, all clipped to the screen's rounded shape. It adds no margin: it takes the
/// size of its content.
template <ReadingView Content>
struct LCDPanel {
    LCDStyle style;
    double cornerRadius = 0;
    Content content;

    QSizeF sizeThatFits(const RenderContext& c) const { return content.sizeThatFits(c); }

    void paint(QPainter& p, const QRectF& rect, const RenderContext& c) const
    {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(LCDPanelLayers::shape(rect, cornerRadius), Qt::IntersectClip);
        LCDPanelLayers::paintBackplane(p, rect, cornerRadius, style);
        content.paint(p, rect, c);
        LCDPanelLayers::paintSheenAndRim(p, rect, cornerRadius, style);
        p.restore();
    }

    AccessibleText accessibility(const RenderContext& c) const { return content.accessibility(c); }
    std::optional<Date> nextRedraw(const RenderContext& c) const { return detail::nextRedraw(content, c); }
    std::vector<AnimationChannel> animationChannels(const RenderContext& c) const
    {
        return detail::animationChannels(content, c);
    }
};

template <ReadingView Content>
LCDPanel(LCDStyle, double, Content) -> LCDPanel<Content>;

} // namespace corla
