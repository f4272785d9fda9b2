#pragma once

#include "CorlaEngine/Settings/WidgetSize.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

// Where the widget's panel goes: pure functions over frames in the desktop's global
// coordinates (device-independent pixels, origin at the top-left, y growing downwards).
// Screen frames are the screens' available areas (without panels and docks), the primary
// screen first.
namespace FeatureWidget::WidgetPlacement {

/// The panel's height at every size, and the width of each size.
inline constexpr double panelHeight = 170;
inline constexpr double smallWidth = 170;
inline constexpr double mediumWidth = 364;
/// The first place's distance from the primary screen's top and right edges.
inline constexpr double cornerInset = 20;

QSizeF panelSize(CorlaEngine::WidgetSize size);

/// The screen frame that overlaps `frame` most (ties: the earlier one); when none overlaps,
/// the one whose centre is nearest (ties: the earlier one). None for no screens.
std::optional<QRectF> bestScreenFrame(const QRectF& frame, const std::vector<QRectF>& screens);

/// `frame` moved, never resized, into its best screen frame; a screen narrower or lower than
/// the frame lines up its left or top edge. Unchanged without screens.
QRectF clampedFrame(const QRectF& frame, const std::vector<QRectF>& screens);

/// The panel's frame for a size: at the saved top-left corner fitted to the screens, or
/// without one in the top-right corner of the primary screen.
QRectF frameFor(CorlaEngine::WidgetSize size, std::optional<QPointF> saved, const std::vector<QRectF>& screens);

/// The frame for a new size that keeps the current frame's top edge, and its right edge when
/// it lies in the right half of its screen (its left edge otherwise), fitted to the screens.
QRectF resizedFrame(const QRectF& current, CorlaEngine::WidgetSize size, const std::vector<QRectF>& screens);

} // namespace FeatureWidget::WidgetPlacement
