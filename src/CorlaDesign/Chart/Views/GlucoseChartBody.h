#pragma once

#include "CorlaDesign/Chart/Model/ChartProxy.h"
#include "CorlaDesign/Chart/Model/GlucoseChartModel.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace corla {

/// Draws one chart model: the lane above the plot, the target band, the hour and "Now"
/// labels, the series canvas and the overlays, and the empty message. Dates here are local
/// dates, the model's own.
struct GlucoseChartBody {
    GlucoseChartModel model;
    std::optional<QString> title;
    std::optional<Date> highlightedDate;
    /// The caller's selection, when the caller owns it: whether it does, and its value.
    bool hasExternalSelection = false;
    std::optional<Date> externalSelection;
    ChartCalloutPlacement placement = ChartCalloutPlacement::lane;
    /// The chart's own selection (it starts at `highlightedDate`).
    std::optional<Date> localSelection;

    /// Where the parts go in a rectangle.
    struct Layout {
        /// The chart below the lane.
        QRectF chart;
        QRectF plot;
        double laneHeight = 0;
    };
    Layout layout(const QRectF& rect, const RenderContext& context) const;

    /// The external selection when it holds a date, else the chart's own.
    std::optional<Date> selectedDate() const;
    /// The model's reading nearest the selected date (within 450 s).
    std::optional<GlucoseChartModel::Point> selectedPoint() const;

    /// A hover at `location`: the reading to select when the pointer lies within 4 points of
    /// the plot (none when no reading is near), or no value at all when the pointer is
    /// outside that area (the hover ends). A location the scale cannot turn into a date gives
    /// `unchanged`.
    struct Hover {
        enum class Kind { select, leave, unchanged };
        Kind kind = Kind::leave;
        std::optional<Date> date;

        friend bool operator==(const Hover&, const Hover&) = default;
    };
    Hover hover(QPointF location, const Layout& layout) const;

    /// The hour labels that are drawn, with their x positions, after collisions are resolved.
    struct AxisLabel {
        QString text;
        QRectF box;
        bool isNow = false;
    };
    std::vector<AxisLabel> xAxisLabels(const Layout& layout, const RenderContext& context) const;

    /// The opacity of the target band in a palette variant.
    static double bandOpacity(PaletteVariant variant);

    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    /// "Glucose chart" (or "Glucose trend" for a sparkline) and the spoken summary.
    AccessibleText accessibility(const RenderContext& context) const;
};

} // namespace corla
