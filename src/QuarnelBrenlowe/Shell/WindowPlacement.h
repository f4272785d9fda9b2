#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace QuarnelBrenlowe {

// Where a newly created window first appears: centred in the screen's available area (the
// screen without its panels), shrunk to fit it but never below the window's minimum size. A
// dashboard of 720 × 860 on a screen 800 px tall would otherwise open with its bottom off
// screen, at the screen's origin.
namespace WindowPlacement {

QRect firstFrame(QSize wanted, QSize minimum, const QRect& available);

// Applies `firstFrame` to `window` on the screen under the pointer (or the primary screen).
void placeNewWindow(QWidget& window);

} // namespace WindowPlacement
} // namespace QuarnelBrenlowe
