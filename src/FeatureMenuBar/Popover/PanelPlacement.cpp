#include "FeatureMenuBar/Popover/PanelPlacement.h"

#include <algorithm>

namespace FeatureMenuBar {

QPoint PanelPlacement::topLeft(std::optional<QRect> item, QPoint pointer, QSize panel, QRect available)
{
    const QRect anchor = item && item->isValid() ? *item : QRect(pointer, QSize(1, 1));
    const bool below = available.isEmpty() || anchor.center().y() < available.center().y();
    int y = below ? anchor.bottom() + 1 + gap : anchor.top() - gap - panel.height();
    int x = anchor.left();
    if (!available.isEmpty()) {
        // The right-hand clamp comes last: a panel wider than the screen keeps its right margin.
        x = std::max(x, available.left() + screenMargin);
        x = std::min(available.right() + 1 - screenMargin - panel.width(), x);
        // Vertically only inside the area: the panel hangs right under the bar.
        y = std::max(y, available.top());
        y = std::min(available.bottom() + 1 - panel.height(), y);
    }
    return {x, y};
}

} // namespace FeatureMenuBar
