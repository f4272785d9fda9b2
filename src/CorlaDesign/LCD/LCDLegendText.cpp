/*
 * Measures and paints one line of legend text; painting measures again with the same font and
 * insets, so the ink fills exactly the size reported to layout.
 */
#include "CorlaDesign/LCD/LCDLegendText.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/LCD/LCDInk.h"

namespace corla {

CorlaFont LCDLegendText::font() const
{
    CorlaFont f;
    f.pointSize = size;
    f.weight = FontWeight::heavy;
    f.design = FontDesign::rounded;
    f.monospacedDigits = true;
    f.tracking = 0.04 * size;
    return f;
}

QColor LCDLegendText::textColor() const
{
    return isInverted ? style.backplaneTop : LCDInk::withOpacity(style.segment, 0.82);
}

QRectF LCDLegendText::plate(const QRectF& rect) const
{
    // The plate reaches past the reported size: at size 9.5 it adds 0.57 points above and below,
    // which sizeThatFits does not count, so a neighbour needs that much room.
    return rect.adjusted(0, -0.06 * size, 0, 0.06 * size);
}

QSizeF LCDLegendText::sizeThatFits(const RenderContext&) const
{
    const QSizeF line = TextLine::size(text, font());
    return {line.width() + 2 * horizontalInset(), line.height()};
}

void LCDLegendText::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    if (text.isEmpty()) {
        return;
    }
    const CorlaFont f = font();
    const QSizeF own = sizeThatFits(context);
    // The text keeps its natural size, at the left edge and centred vertically; a larger rect
    // leaves space on the right, and a smaller one is overrun, not clipped.
    const QRectF box(rect.left(), rect.center().y() - own.height() / 2, own.width(), own.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isInverted) {
        painter.fillPath(continuousRoundedRect(plate(box), 0.18 * size), style.segment);
    }
    painter.setPen(textColor());
    TextLine::draw(painter, QPointF(box.left() + horizontalInset(), box.top() + TextLine::ascent(f)), text, f);
    painter.restore();
}

AccessibleText LCDLegendText::accessibility(const RenderContext&) const
{
    return {text, {}, AccessibleRole::staticText};
}

} // namespace corla
