#pragma once

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaDesign/Foundation/Tokens.h"

#include <QColor>
#include <QPainterPath>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace corla {

/// Paints the drop shadows of `shape`, each blurred, below whatever is drawn next.
void paintShadows(QPainter& painter, const QPainterPath& shape, const std::vector<Corla::Shadow>& shadows);
/// Paints the drop shadows of whatever `silhouette` draws inside `area` (its alpha only).
void paintShadowsOf(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& silhouette,
                    const std::vector<Corla::Shadow>& shadows);

/// Strokes the edge of a shape from the inside, so that the border never enlarges it.
void strokeInside(QPainter& painter, const QPainterPath& insetOutline, const QColor& color, double width);

/// The width of the hairline border of cards and of the glass fallback: 1 pt under
/// increased contrast, 0.5 pt otherwise.
double hairlineWidth(const RenderContext& context);

/// A shape a surface can take: a rounded rectangle with continuous corners, a capsule or a
/// circle (the circle centred in the rectangle).
struct SurfaceShape {
    enum class Kind { roundedRectangle, capsule, circle };
    Kind kind = Kind::roundedRectangle;
    double cornerRadius = 0;

    static SurfaceShape roundedRectangle(double radius) { return {Kind::roundedRectangle, radius}; }
    static SurfaceShape capsule() { return {Kind::capsule, 0}; }
    static SurfaceShape circle() { return {Kind::circle, 0}; }

    QPainterPath path(const QRectF& rect) const;
    /// The same shape inset by `inset` on every side, corners kept parallel.
    QPainterPath insetPath(const QRectF& rect, double inset) const;

    friend bool operator==(const SurfaceShape&, const SurfaceShape&) = default;
};

/// An opaque card: the chrome fill, the elevation's shadows, a white lift in the dark
/// scheme, and a hairline border inside its edge.
struct CardSurface {
    double cornerRadius = Corla::Radius::card;
    CorlaColor fill = CorlaColor::card;
    Corla::Elevation elevation = Corla::Elevation::flat;

    /// What the card's content sees: no glass, no row stretching, the card's radius.
    RenderContext contentContext(const RenderContext& context) const;
    void paintBackground(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    void paintBorder(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    /// The opacity of the dark scheme's white lift; none when the card has none.
    std::optional<double> liftOpacity(const RenderContext& context) const;
    std::vector<Corla::Shadow> shadows(const RenderContext& context) const;
    /// Where the content goes: all of `rect`, or, stretched in a card row, its own height at
    /// the top.
    QRectF contentRect(const QRectF& rect, double contentHeight, const RenderContext& context) const;
    /// A card directly in a card row reaches the row's full height.
    bool stretchesInCardRow(const RenderContext& context) const { return context.fillsCardRow; }
};

/// How far another window's content may show through glass: the WCAG contrast between the
/// glass over black and the same glass over white (the widest apart anything behind can be).
/// At 1.05:1 nothing behind is legible.
inline constexpr double glassGhostContrastLimit = 1.05;

/// The contrast between `glass` (0xRRGGBB) laid at `opacity` over black and over white: how
/// well text behind it shows through at worst.
double glassGhostContrast(std::uint32_t glass, double opacity);

/// The least opacity at which `glass` lets nothing behind it show above `limit`.
double glassOpacityHidingBackdrop(std::uint32_t glass, double limit = glassGhostContrastLimit);

/// The opacity of a glass panel's body over its backdrop. No compositing manager here blurs
/// what lies behind a window, so the glass is as dense as it must be for another window's
/// text not to be read through it: it keeps glass's light and edge, not its see-through.
float glassBodyOpacity(const RenderContext& context);

/// A glass panel: a translucent painted surface, or, under Reduce Transparency, an opaque
/// fallback of the same shape and tint with a clear edge.
struct GlassSurface {
    SurfaceShape shape = SurfaceShape::roundedRectangle(Corla::Radius::panel);
    std::optional<QColor> tint;
    bool interactive = false;
    /// Whether the content learns the panel's corner radius (the glass made from a corner
    /// radius does; one made from an arbitrary shape does not).
    bool setsSurfaceRadius = false;
    /// Whether the panel draws its own shadow. A panel that fills a window of its own cannot:
    /// the shadow would fall outside the window, so the window manager casts it.
    bool castsShadow = true;

    /// A glass panel of an arbitrary shape.
    static GlassSurface inShape(SurfaceShape shape, std::optional<QColor> tint = std::nullopt,
                                bool interactive = false);
    /// A rounded glass panel with continuous corners whose radius its content learns.
    static GlassSurface withCornerRadius(double radius, std::optional<QColor> tint = std::nullopt,
                                         bool interactive = false);

    bool isOpaqueFallback(const RenderContext& context) const { return context.reduceTransparency; }
    RenderContext contentContext(const RenderContext& context) const;
    void paintBackground(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    void paintBorder(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    QRectF contentRect(const QRectF& rect, double, const RenderContext&) const { return rect; }
    bool stretchesInCardRow(const RenderContext&) const { return false; }
};

/// A view lifted by an elevation: the content casts the elevation's shadows (stronger in
/// the dark scheme); `flat` casts none.
template <ReadingView Content>
struct Elevated {
    Content content;
    Corla::Elevation elevation = Corla::Elevation::flat;

    QSizeF sizeThatFits(const RenderContext& c) const { return content.sizeThatFits(c); }
    void paint(QPainter& p, const QRectF& rect, const RenderContext& c) const
    {
        const auto shadows = Corla::ElevationModifier{elevation, c.isDark()}.shadows();
        paintShadowsOf(p, rect, [&](QPainter& silhouette) { content.paint(silhouette, rect, c); }, shadows);
        content.paint(p, rect, c);
    }
    AccessibleText accessibility(const RenderContext& c) const { return content.accessibility(c); }
    std::optional<Date> nextRedraw(const RenderContext& c) const { return detail::nextRedraw(content, c); }
    std::vector<AnimationChannel> animationChannels(const RenderContext& c) const
    {
        return detail::animationChannels(content, c);
    }
};

/// A view on a surface (a card or glass): the surface's background below it, its border
/// over it, and the surface's context for everything inside.
template <ReadingView Content, typename Surface>
struct OnSurface {
    Content content;
    Surface surface;

    QSizeF sizeThatFits(const RenderContext& c) const { return content.sizeThatFits(surface.contentContext(c)); }

    void paint(QPainter& p, const QRectF& rect, const RenderContext& c) const
    {
        const RenderContext inner = surface.contentContext(c);
        surface.paintBackground(p, rect, c);
        content.paint(p, surface.contentRect(rect, content.sizeThatFits(inner).height(), c), inner);
        surface.paintBorder(p, rect, c);
    }

    AccessibleText accessibility(const RenderContext& c) const
    {
        return content.accessibility(surface.contentContext(c));
    }
    std::optional<Date> nextRedraw(const RenderContext& c) const
    {
        return detail::nextRedraw(content, surface.contentContext(c));
    }
    std::vector<AnimationChannel> animationChannels(const RenderContext& c) const
    {
        return detail::animationChannels(content, surface.contentContext(c));
    }
    bool stretchesVertically(const RenderContext& c) const { return surface.stretchesInCardRow(c); }
};

/// A view on a card.
template <ReadingView Content>
using Card = OnSurface<Content, CardSurface>;

/// A view on glass.
template <ReadingView Content>
using Glass = OnSurface<Content, GlassSurface>;

/// A row of cards made equally tall: the row takes the height of its tallest child, and
/// each card directly in it stretches to that height with its content at the top.
struct CardRow {
    enum class Alignment { top, center, bottom };

    Alignment alignment = Alignment::center;
    double spacing = Corla::Spacing::m;
    std::vector<AnyView> items;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
    std::optional<Date> nextRedraw(const RenderContext& context) const;

    /// The rectangles of the items inside `rect`, in order.
    std::vector<QRectF> layout(const QRectF& rect, const RenderContext& context) const;
    /// What the items see: `corlaFillsCardRow` set.
    RenderContext contentContext(const RenderContext& context) const;
};

} // namespace corla
