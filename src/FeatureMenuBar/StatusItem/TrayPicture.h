#pragma once

#include "CorlaDesign/Foundation/PaletteVariant.h"
#include "CorlaEngine/Settings/MenuBarStyle.h"
#include "CorlaEngine/Settings/MenuBarTint.h"
#include "FeatureMenuBar/Label/MenuBarLabelContent.h"
#include "Platform/StatusNotifier/StatusItem.h"

#include <QImage>
#include <QLocale>

#include <vector>

namespace FeatureMenuBar::TrayPicture {

/// Square sides, in pixels, the item offers: the 22 px and 32 px cells of a panel at scale 1,
/// and the same cells at scale 2 (44, 64). Plasma takes the nearest to its cell in device
/// pixels; XFCE's tray takes the largest whatever its cell and scales it down into its icon
/// size (22 px unless the user chose another). Both draw every item square.
inline constexpr std::array<int, 4> squareSides{22, 32, 44, 64};

/// The cell, in logical pixels, a picture of `side` pixels is offered for: 44 and 64 are the
/// 22 and 32 px cells at scale 2.
int cellOf(int side);

/// The cell of a host that takes the largest picture and scales it into its icon size (XFCE's
/// tray, at its default).
inline constexpr int largestPictureCell = 22;

/// In a cell below this side a change ("+3") would be too small to read: the square leaves it
/// out (the label, the tooltip and the popover still carry it). The cell counts, not the
/// picture's pixels: a 44 px picture shown at 22 px on a 2x screen is no larger to the eye.
inline constexpr int minimumSideForChange = 32;
/// How far the digits may be narrowed to stay tall in a small square.
inline constexpr double minimumSqueeze = 0.8;
/// An out-of-date value is drawn in the ink at this opacity.
inline constexpr double staleOpacity = 0.7;
/// The ink between neighbouring digits, as a share of their height: a pixel and a half at
/// 22 px, so that narrowed digits never touch.
inline constexpr double digitGap = 0.15;

/// The reading drawn to fill a square, on a plate of its own so that it reads on any panel:
/// the value as large as the square allows, the trend arrow (or the state's mark) under it; an
/// urgent low on a filled red plate. Digits are set by their ink, evenly apart. `side` pixels
/// shown in a cell of `cell` logical pixels (by default the cell it is offered for).
QImage square(const MenuBarLabelContent& content, CorlaEngine::MenuBarStyle style, CorlaEngine::MenuBarTint tint,
              corla::PaletteVariant variant, const QLocale& locale, int side);
QImage square(const MenuBarLabelContent& content, CorlaEngine::MenuBarStyle style, CorlaEngine::MenuBarTint tint,
              corla::PaletteVariant variant, const QLocale& locale, int side, int cell);

/// The text beside the icon on panels that draw one (GNOME's AppIndicator): the value and its
/// arrow or change as the style says; empty when there is no value to show.
QString labelText(const MenuBarLabelContent& content, CorlaEngine::MenuBarStyle style, const QLocale& locale);
/// The widest text of the same style, so the panel keeps the label's width.
QString labelGuide(const MenuBarLabelContent& content, CorlaEngine::MenuBarStyle style, const QLocale& locale);

/// An image as the StatusNotifierItem protocol carries it (ARGB32, network byte order).
Platform::StatusIconPixmap pixmap(const QImage& image);

} // namespace FeatureMenuBar::TrayPicture
