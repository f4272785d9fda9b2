#pragma once

#include "CorlaCore/GlucoseReading.h"
#include "CorlaDesign/Chart/Model/GlucoseChartModel.h"
#include "CorlaDesign/Chart/Model/ReadingLabelText.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QRectF>

#include <optional>

namespace corla {

/// The body shared by the reading label and the chart's callout: value, unit line, a status
/// dot, status and time, in two lines or one.
struct ReadingLabelContent {
    ReadingLabelText text;
    bool isSingleLine = false;

    /// The texts of one drawing, worded once (a clock time costs a formatter).
    struct Texts {
        QString value;
        QString unitLine;
        QString statusAndTime;
        QString singleLineDetail;
    };
    Texts texts(const RenderContext& context) const;
    QSizeF sizeFor(const Texts& texts) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context, const Texts& texts) const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

/// The reading selected on a chart, named by value, unit, status and time. `reading.date`
/// is the reading's own date (on the service's clock); its time is shown on the local clock.
struct GlucoseChartReadingLabel {
    GlucoseReading reading;
    TargetRange targetRange;
    GlucoseUnit unit = GlucoseUnit::mgdL;
    std::optional<RangeStatus> status;

    ReadingLabelContent content(const RenderContext& context) const;
    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    /// "Selected reading": "112 milligrams per deciliter, in range, at 9:41 AM".
    AccessibleText accessibility(const RenderContext& context) const;
};

/// The size class of the callout, shared with the lane header: 46 points and two lines in
/// the full chart, 24 points and one line in the compact one.
struct CalloutMetrics {
    double height = 46;
    bool isSingleLine = false;

    static CalloutMetrics forStyle(ChartStyle style);

    friend bool operator==(const CalloutMetrics&, const CalloutMetrics&) = default;
};

/// The small card that names the selected reading in the chart's lane.
struct ChartCallout {
    GlucoseChartModel::Point point;
    GlucoseUnit unit = GlucoseUnit::mgdL;
    CalloutMetrics metrics;

    ReadingLabelContent content() const;
    QSizeF sizeFor(const ReadingLabelContent::Texts& texts) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context,
               const ReadingLabelContent::Texts& texts) const;
    double horizontalPadding() const { return metrics.isSingleLine ? 8 : 10; }
    double cornerRadius() const { return metrics.isSingleLine ? metrics.height * 0.5 : 10; }
    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;

    /// The left edge of a callout `width` wide centred over `anchorX`, kept inside the
    /// plot; one wider than the plot ends at its right edge.
    static double placedLeft(double anchorX, double width, const QRectF& plot);
};

} // namespace corla
