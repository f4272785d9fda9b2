#pragma once

#include <QPainter>
#include <QRectF>

namespace corla {

/// Whether a drawing inside `rect` (in the painter's coordinates) cannot show because the
/// painter's clip lies wholly elsewhere: a partial repaint (see ViewHostBase::paintEvent)
/// lets a view skip the parts it does not touch. `reach` is how far a drawing may spill
/// over its rect (antialiased edges, glyph overhangs, a small shadow).
inline bool isClippedAway(const QPainter& painter, const QRectF& rect, double reach = 4)
{
    return painter.hasClipping()
        && !painter.clipBoundingRect().intersects(rect.adjusted(-reach, -reach, reach, reach));
}

} // namespace corla
