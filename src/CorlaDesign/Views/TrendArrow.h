#pragma once

#include "CorlaCore/TrendArrow.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QLineF>
#include <QPainterPath>
#include <QPolygonF>

#include <optional>
#include <vector>

namespace corla {

/// The outline of the trend arrow, drawn pointing right and centred in the square of the
/// smaller side: a dash (`head` 0), an arrow (`head` 1) or two parallel arrows (`boost` 1),
/// and every shape in between, so a change of trend can morph one into the other.
struct TrendArrowShape {
    /// The smallest side, in pixels, on which the double arrow is drawn.
    static constexpr double minimumSideForBoost = 16;

    /// 0 a dash, 1 a full arrow; not clamped (a spring's overshoot lengthens the arrow).
    double head = 1;
    /// 0 one arrow, 1 two; clamped to 0…1 when drawn.
    double boost = 0;
    /// Stroke width as a share of the square's side.
    double weight = 0.14;
    /// Pixels per point at which the drawing is finally seen.
    double displayScale = 1;

    /// The open strokes before they are outlined: shafts and chevrons, and their width.
    struct Strokes {
        double width = 0;
        std::vector<QLineF> shafts;
        std::vector<QPolygonF> chevrons;
    };
    Strokes strokes(const QRectF& rect) const;
    /// The filled outline of the strokes (round caps and joins).
    QPainterPath path(const QRectF& rect) const;
};

/// The arrow turned to a trend's direction, in the foreground colour it is given; turns
/// along the arrow spring, or jumps under Reduce Motion. One accessible image.
struct TrendArrowView {
    TrendArrow trend = TrendArrow::unknown;
    double weight = 0.14;
    /// The colour the arrow is filled with; none takes the primary foreground colour of the
    /// appearance, so an arrow drawn alone shows on dark as on light.
    std::optional<QColor> color = std::nullopt;
    /// Prefix of the animation channels, so that several arrows can share a host.
    QString channelPrefix = QStringLiteral("trendArrow");

    /// Degrees turned clockwise on screen: the negative of the trend's angle.
    static double rotation(TrendArrow trend);
    static double head(TrendArrow trend);
    static double boost(TrendArrow trend);

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
    std::vector<AnimationChannel> animationChannels(const RenderContext& context) const;
};

} // namespace corla
