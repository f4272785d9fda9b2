#pragma once

#include <QColor>
#include <QRectF>

#include <string_view>

class QPainter;

namespace FeatureDashboard {

/// Draws a named symbol: the design system's or the sign-in windows' own when they have the
/// name, otherwise one of the few only the dashboard uses, from the same icon font. Returns
/// false for a name none knows (nothing is drawn).
bool paintSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);
bool hasSymbol(std::string_view name);

} // namespace FeatureDashboard
