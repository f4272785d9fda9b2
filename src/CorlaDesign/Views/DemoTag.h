#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaDesign/Foundation/Typography.h"

namespace corla {

/// A small capsule reading "Demo", always at its own single-line size: the desktop widget's
/// mark of demo data, and its preview's. Hidden from accessibility (the widget's label says
/// "Demo data.").
struct DemoTag {
    static constexpr double horizontalPadding = 6;
    static constexpr double verticalPadding = 1.5;

    static QString text() { return QStringLiteral("Demo"); }
    static CorlaFont font();

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

} // namespace corla
