/*
 * Draws a centred row of equal dots, one for each entry of allWidgetFaces and in that order, with
 * the current one told apart by opacity alone. The row's width follows the length of that list.
 */
#include "FeatureWidget/Parts/PageDots.h"

#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <cmath>

namespace FeatureWidget {

using corla::AccessibleText;
using corla::ForegroundStyle;
using corla::RenderContext;

double PageDots::opacity(bool isCurrent, bool increasedContrast)
{
    if (increasedContrast) {
        // Both values are higher than the normal ones, so the other dots stay visible too: 0.22
        // becomes 0.45.
        return isCurrent ? 1.0 : 0.45;
    }
    return isCurrent ? 0.72 : 0.22;
}

QSizeF PageDots::sizeThatFits(const RenderContext&) const
{
    const double n = static_cast<double>(allWidgetFaces.size());
    // Gaps lie only between dots, hence n - 1: three faces give 3 * 5 + 2 * 4 = 23.
    return {n * diameter + (n - 1) * spacing, diameter};
}

void PageDots::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const QSizeF size = sizeThatFits(context);
    const QColor primary = corla::foregroundColor(ForegroundStyle::primary, context);
    double x = rect.center().x() - size.width() / 2;
    const double y = rect.center().y() - diameter / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const WidgetFace face : allWidgetFaces) {
        painter.setBrush(corla::withOpacity(primary, opacity(face == current, context.isIncreasedContrast())));
        painter.drawEllipse(QRectF(x, y, diameter, diameter));
        x += diameter + spacing;
    }
    painter.restore();
}

AccessibleText PageDots::accessibility(const RenderContext&) const { return {}; }

} // namespace FeatureWidget
