#pragma once

#include "CorlaDesign/Chart/Model/SeriesGeometry.h"
#include "CorlaDesign/Foundation/PaletteVariant.h"

#include <QColor>
#include <QPainter>

#include <optional>

namespace corla {

/// Draws the glucose line and what lies under and on it from a series geometry: gridlines,
/// guide lines, the sparkline's target lines and area fill, the band-coloured line with a
/// break at every gap, dots for lone readings, and the latest and selected markers.
struct GlucoseSeriesCanvas {
    struct Selection {
        GlucoseChartModel::Point point;
        QPointF position;
    };

    SeriesGeometry geometry;
    /// The variant band colours are looked up in.
    PaletteVariant variant = PaletteVariant::light;
    QColor gridColor;
    ChartStyle style = ChartStyle::full;
    std::optional<Selection> selection;
    PixelGrid grid;
    /// How far the drawing may reach beyond the plot, points.
    double overflow = 12;

    static double lineWidth(ChartStyle style);
    static double dotRadius(ChartStyle style);
    static double markerScale(ChartStyle style);

    /// Draws in the painter's coordinates (the overlay's).
    void paint(QPainter& painter) const;
};

} // namespace corla
