#pragma once

#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/LCD/LCDStyle.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QString>

namespace corla {

/// A word or two printed in a screen's ink (a legend of the glucose display or a screen's
/// caption), one line, shown as given. Inverted, it is knocked out of a rounded plate of
/// ink in the backplane's colour.
struct LCDLegendText {
    QString text;
    LCDStyle style = LCDStyle::lemon();
    /// Point size.
    double size = 9.5;
    bool isInverted = false;

    /// Heavy, rounded, monospaced digits, tracked by 0.04 of the size.
    CorlaFont font() const;
    QColor textColor() const;
    /// Left and right inset of the text (on its plate when inverted).
    double horizontalInset() const { return isInverted ? 0.35 * size : 0; }
    /// The plate behind an inverted legend laid out in `rect`: 0.06 of the size beyond the
    /// text above and below.
    QRectF plate(const QRectF& rect) const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

} // namespace corla
