/*
 * Measures, paints and describes a symbol followed by its title. Painting first asks for the same
 * size that layout is given and centres that block in the rectangle, so both must agree on when
 * the gap counts.
 */
#include "CorlaDesign/Views/TightLabel.h"

#include "CorlaDesign/Foundation/Symbols.h"

#include <algorithm>

namespace corla {

double TightLabel::symbolSide() const { return font.pointSize * 1.2; }

QSizeF TightLabel::sizeThatFits(const RenderContext&) const
{
    const QSizeF text = TextLine::size(title, font);
    const double side = symbol.empty() ? 0 : symbolSide();
    // The gap counts only between two present parts: a symbol side of 12 and a title 30 wide give
    // 12 + 4 + 30 = 46, a symbol alone 12.
    const double gap = symbol.empty() || title.isEmpty() ? 0 : spacing;
    return {side + gap + text.width(), std::max(side, text.height())};
}

void TightLabel::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const QSizeF size = sizeThatFits(context);
    // Centred in the offered rectangle, each part centred vertically on the other.
    const QPointF origin(rect.left() + (rect.width() - size.width()) / 2,
                         rect.top() + (rect.height() - size.height()) / 2);
    const double midY = origin.y() + size.height() / 2;
    double x = origin.x();
    if (!symbol.empty()) {
        const double side = symbolSide();
        Symbols::paint(painter, symbol, QRectF(x, midY - side / 2, side, side), symbolColor);
        x += side + (title.isEmpty() ? 0 : spacing);
    }
    if (!title.isEmpty()) {
        const double ascent = TextLine::ascent(font);
        const double descent = TextLine::descent(font);
        painter.save();
        painter.setPen(titleColor);
        // With ascent 10 and descent 2 the baseline falls at midY + 4, so the text spans midY - 6
        // to midY + 6.
        TextLine::draw(painter, QPointF(x, midY + (ascent - descent) / 2), title, font);
        painter.restore();
    }
}

AccessibleText TightLabel::accessibility(const RenderContext&) const
{
    return {title, QString(), AccessibleRole::staticText};
}

} // namespace corla
