/*
 * Paints the word "Demo" on a faint capsule. The size comes from the text and the paddings alone,
 * and paint asks sizeThatFits for it again, so the measured and the drawn tag cannot differ.
 */
#include "CorlaDesign/Views/DemoTag.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <cmath>

namespace corla {

CorlaFont DemoTag::font()
{
    CorlaFont f;
    f.pointSize = 10;
    f.weight = FontWeight::bold;
    return f;
}

QSizeF DemoTag::sizeThatFits(const RenderContext&) const
{
    const QSizeF text = TextLine::size(DemoTag::text(), font());
    return {std::ceil(text.width() + 2 * horizontalPadding), std::ceil(text.height() + 2 * verticalPadding)};
}

void DemoTag::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    // Always drawn at its own size, centred in what it is given: it never wraps or truncates.
    const QSizeF size = sizeThatFits(context);
    // A smaller rect is overrun equally on both sides: a tag 40 wide in a rect 20 wide starts 10
    // to the left of it.
    const QRectF box(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(),
                     size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(foregroundColor(ForegroundStyle::primary, context), 0.1));
    painter.drawPath(capsule(box));
    // Takes off the paddings that sizeThatFits added; the width gained by rounding up stays in the
    // text box, where centring evens it out.
    const QRectF textBox = box.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    drawTextLine(painter, textBox, text(), font(), foregroundColor(ForegroundStyle::secondary, context),
                        Qt::AlignHCenter);
    painter.restore();
}

AccessibleText DemoTag::accessibility(const RenderContext&) const { return {}; }

} // namespace corla
