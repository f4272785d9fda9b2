#pragma once

#include "CorlaDesign/Rendering/RenderContext.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace corla {

/// The keyboard focus ring of the controls drawn here (views, the popover's own buttons):
/// a line in the full accent colour just inside a control's edge, which keeps at least 3:1
/// against the window, cards and glass it is drawn on.
namespace FocusRing {

inline constexpr double width = 2;

QColor color(const RenderContext& context);
/// Strokes the ring just inside `bounds` with corners of `radius` (capped at a capsule's).
void paint(QPainter& painter, const QRectF& bounds, double radius, const RenderContext& context);

} // namespace FocusRing
} // namespace corla
