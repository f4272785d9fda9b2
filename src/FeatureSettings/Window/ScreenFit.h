#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace FeatureSettings {

/// Keeps a window that follows its content's height inside the screen's available area
/// (the screen less its panels): first moved, then, where even that is not enough, its
/// content capped so that it scrolls.
namespace ScreenFit {

/// The least a pane is shown at, whatever the screen: a few rows and its scroll bar.
inline constexpr double minimumPaneHeight = 200;

/// The tallest a pane may be shown at: the available height less the window's frame (title
/// bar and borders) and what lies above the pane in the window, at most `maximum`.
double paneLimit(int availableHeight, int frameHeight, int above, double maximum);

/// Where the top-left corner of a window's frame goes so that the frame lies inside
/// `available`: moved up and left only as far as needed; a frame larger than the area keeps
/// its top-left corner on the area's.
QPoint placed(const QRect& frame, const QRect& available);

/// The frame (title bar and borders) around `window`, a top-level widget, as the window
/// manager last told it. A widget's own frame geometry is brought up to date only when the
/// window moves or resizes, and a window manager may frame a window without moving it.
QMargins frameMargins(const QWidget& window);

/// Moves `window` (a top-level widget) inside its screen's available area.
void keepOnScreen(QWidget& window);

} // namespace ScreenFit
} // namespace FeatureSettings
