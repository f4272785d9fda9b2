#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"

namespace FeatureWidget {

/// A tiny busy indicator: a turning arc, or in a snapshot the still "ellipsis" symbol.
struct WorkingIndicator {
    /// The edge of the indicator, points (the mini control size).
    static constexpr double side = 11;
    /// One turn of the arc, seconds.
    static constexpr double period = 1.0;
    static QString channelKey() { return QStringLiteral("widget.working.turn"); }

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
    /// The turning arc's endless channel (still in snapshots and under Reduce Motion, where a
    /// host keeps it at rest).
    std::vector<corla::AnimationChannel> animationChannels(const corla::RenderContext& context) const;
};

} // namespace FeatureWidget
