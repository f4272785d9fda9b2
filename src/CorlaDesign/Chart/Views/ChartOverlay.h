#pragma once

#include "CorlaDesign/Chart/Model/GlucoseChartModel.h"
#include "CorlaDesign/Chart/Views/ReadingLabel.h"
#include "CorlaDesign/Chart/Model/SeriesGeometry.h"
#include "CorlaDesign/Chart/Model/ThresholdLabelPlacement.h"
#include "CorlaDesign/Foundation/PaletteVariant.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

// What the chart draws over its plot besides the glucose line: the crosshair of the
// selected reading, the labels of the guide lines, the lane header, and the message of a
// chart without readings.
namespace corla {

/// The vertical rule through the selected reading, open around the reading's marker.
struct CrosshairRule {
    double x = 0;
    double top = 0;
    double bottom = 0;
    double gapCenter = 0;
    double gapRadius = 7.5;
    PaletteVariant variant = PaletteVariant::light;
    PixelGrid grid;

    void paint(QPainter& painter, const RenderContext& context) const;
};

/// The labels of the guide lines: beside the plot at their (relaxed) heights, or inside it
/// resting on their line.
struct ThresholdLabels {
    std::vector<ThresholdLabelPlacement::Item> labels;
    QRectF plot;
    CorlaFont font;
    CorlaFont insideFont;

    static constexpr double frameWidth = 48;
    static constexpr double frameHeight = 12;

    void paint(QPainter& painter, const RenderContext& context) const;
};

/// The chart's title and a summary of its time in range, in the lane above the plot.
struct LaneHeader {
    QString title;
    std::optional<QString> summary;
    CalloutMetrics metrics;

    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
};

/// The summary of the lane header: "74% in range", and in the full style
/// "74% in range · target 70–180 mg/dL". None without a latest reading or statistics.
std::optional<QString> laneSummary(const GlucoseChartModel& model, const QLocale& locale);

/// The short message of a chart without readings to plot.
struct EmptyChartMessage {
    TimeInterval window = 0;
    ChartStyle style = ChartStyle::full;

    QString text() const;
    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

} // namespace corla
