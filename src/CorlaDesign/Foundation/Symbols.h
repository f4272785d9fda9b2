#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <string_view>
#include <vector>

class QPainter;

namespace corla {

/// The symbols of the interface, keyed by the names the design uses ("clock",
/// "clock.badge.exclamationmark", …). Each name maps to a glyph we ship: a glyph of the
/// Material Icons font (Debian's fonts-material-design-icons-iconfont, Apache-2.0), a glyph
/// with a small badge cut into its corner, or a shape drawn here.
namespace Symbols {

bool contains(std::string_view name);
/// Every name of the table.
std::vector<std::string_view> names();

/// The symbol's outline filling the square centred in `box`; empty for an unknown name.
QPainterPath path(std::string_view name, const QRectF& box);
/// Fills the symbol in `color`. An unknown name draws nothing.
void paint(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);

/// The family of the icon font, and whether it is installed.
QString iconFamily();
bool iconFontAvailable();

/// Lets go of the outlines kept for later paints (each size of a drawn shape's thickened
/// outline can take a few hundred kilobytes); they are made again when next drawn.
void releaseCaches();

} // namespace Symbols
} // namespace corla
