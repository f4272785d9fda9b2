#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaDesign/Foundation/Typography.h"

namespace FeatureWidget {

/// A small capsule reading "Demo", always at its own single-line size. Hidden from
/// accessibility (the widget's label says "Demo data.").
struct DemoTag {
    static constexpr double horizontalPadding = 6;
    static constexpr double verticalPadding = 1.5;

    static QString text() { return QStringLiteral("Demo"); }
    static corla::CorlaFont font();

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

} // namespace FeatureWidget
