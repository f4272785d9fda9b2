#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/Settings/WidgetSize.h"
#include "FeatureWidget/State/WidgetFace.h"
#include "FeatureWidget/State/WidgetState.h"

namespace FeatureWidget {

/// A plain face of the widget, made only of the design system's pieces and the widget's
/// shared parts: a glass panel with the value (or the trend, or a line of the last 12
/// hours), a message in place of a reading, or the signed-out face. Worn when no skin
/// provides a face of its own.
struct PlainWidgetFace {
    WidgetState state;
    WidgetFace face = WidgetFace::value;
    CorlaEngine::WidgetSize layout = CorlaEngine::WidgetSize::small;
    double cornerRadius = 24;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
    std::vector<corla::AnimationChannel> animationChannels(const corla::RenderContext& context) const;
};

} // namespace FeatureWidget
