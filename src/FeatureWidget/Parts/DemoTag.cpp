/*
 * Draws one line of text centred on a faint capsule. Both painting and layout take their size from
 * sizeThatFits(), so the capsule looks the same in a rectangle of any size and sticks out evenly
 * when the rectangle is too small.
 */
#include "FeatureWidget/Parts/DemoTag.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <cmath>

namespace FeatureWidget {

using corla::AccessibleText;
using corla::ForegroundStyle;
using corla::RenderContext;

corla::CorlaFont DemoTag::font()
{
    corla::CorlaFont f;
    f.pointSize = 10;
    f.weight = corla::FontWeight::bold;
    return f;
}

QSizeF DemoTag::sizeThatFits(const RenderContext&) const
{
    const QSizeF text = corla::TextLine::size(DemoTag::text(), font());
    // Rounded up so the text gets at least its measured width: a text 25.3 wide needs 25.3 + 12 =
    // 37.3 and gets 38.
    return {std::ceil(text.width() + 2 * horizontalPadding), std::ceil(text.height() + 2 * verticalPadding)};
}

void DemoTag::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    // Always drawn at its own size, centred in what it is given: it never wraps or truncates.
    const QSizeF size = sizeThatFits(context);
    const QRectF box(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(),
                     size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(corla::withOpacity(corla::foregroundColor(ForegroundStyle::primary, context), 0.1));
    painter.drawPath(corla::capsule(box));
    // Takes the padding off again. The fraction gained by rounding up stays in this box, and
    // centring splits it between left and right.
    const QRectF textBox = box.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    corla::drawTextLine(painter, textBox, text(), font(), corla::foregroundColor(ForegroundStyle::secondary, context),
                        Qt::AlignHCenter);
    painter.restore();
}

AccessibleText DemoTag::accessibility(const RenderContext&) const { return {}; }

} // namespace FeatureWidget
