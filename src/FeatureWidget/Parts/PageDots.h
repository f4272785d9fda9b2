#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "FeatureWidget/State/WidgetFace.h"

namespace FeatureWidget {

/// Three dots that tell which face of the widget is on show, in the order value, trend,
/// graph. Hidden from accessibility: the widget speaks the face itself.
struct PageDots {
    static constexpr double diameter = 5;
    static constexpr double spacing = 4;

    WidgetFace current = WidgetFace::value;

    /// The opacity of one dot: the current face's dot stands out, more so under increased
    /// contrast.
    static double opacity(bool isCurrent, bool increasedContrast);

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

} // namespace FeatureWidget
