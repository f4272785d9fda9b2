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

/// Square sides, in pixels, the item offers: panels take the nearest and scale it into their
/// cell (Plasma and XFCE draw every item square).
inline constexpr std::array<int, 4> squareSides{22, 32, 44, 64};

/// Below this side a change ("+3") would be too small to read: the square leaves it out (the
/// label, the tooltip and the popover still carry it).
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
/// urgent low on a filled red plate. Digits are set by their ink, evenly apart.
QImage square(const MenuBarLabelContent& content, CorlaEngine::MenuBarStyle style, CorlaEngine::MenuBarTint tint,
              corla::PaletteVariant variant, const QLocale& locale, int side);

/// The text beside the icon on panels that draw one (GNOME's AppIndicator): the value and its
/// arrow or change as the style says; empty when there is no value to show.
QString labelText(const MenuBarLabelContent& content, CorlaEngine::MenuBarStyle style, const QLocale& locale);
/// The widest text of the same style, so the panel keeps the label's width.
QString labelGuide(const MenuBarLabelContent& content, CorlaEngine::MenuBarStyle style, const QLocale& locale);

/// An image as the StatusNotifierItem protocol carries it (ARGB32, network byte order).
Platform::StatusIconPixmap pixmap(const QImage& image);

} // namespace FeatureMenuBar::TrayPicture
