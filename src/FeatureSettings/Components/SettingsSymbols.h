#pragma once

#include <QColor>
#include <QRectF>

#include <string_view>

class QPainter;

namespace FeatureSettings {

/// Draws a symbol of the settings window: the design kit's when it knows the name, else one
/// of the few only the settings window uses (its tab and rule symbols). False for a name
/// neither knows.
bool paintSettingsSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);
/// Whether `paintSettingsSymbol` knows the name.
bool hasSettingsSymbol(std::string_view name);

} // namespace FeatureSettings
