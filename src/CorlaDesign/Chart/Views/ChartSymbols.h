#pragma once

#include <QColor>
#include <QRectF>

#include <string_view>

class QPainter;

namespace corla::ChartSymbols {

/// Paints a symbol of the chart and statistics views: the design system's own when it has
/// the name, else one of the few these views add ("info.circle", "circle.dashed", "drop",
/// "target", "waveform.path", "gauge.with.dots.needle.50percent").
void paint(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);

/// Whether the name can be drawn.
bool contains(std::string_view name);

} // namespace corla::ChartSymbols
