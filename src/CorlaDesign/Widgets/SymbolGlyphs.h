#pragma once

#include <QColor>
#include <QRectF>

#include <string_view>

class QPainter;

namespace corla::widgets {

/// Draws a named symbol: the design system's own when it has the name, otherwise one of
/// the few symbols only the sign-in, onboarding and settings windows use, from the same icon font.
/// Returns false for a name neither knows (nothing is drawn).
bool paintSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);
/// Whether `paintSymbol` knows the name.
bool hasSymbol(std::string_view name);
/// Draws one glyph of the icon font filling the square centred in `box` (for features
/// that keep a few stand-ins of their own).
void paintIconGlyph(QPainter& painter, char16_t glyph, const QRectF& box, const QColor& color);

} // namespace corla::widgets
