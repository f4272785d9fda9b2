#pragma once

#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaDesign/LCD/LCDStyle.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QPainterPath>

#include <optional>
#include <utility>
#include <vector>

namespace corla {

/// A glucose history as a dot matrix in the LCD look: equal time columns left to right,
/// equal value rows over 40 to 300 mg/dL bottom to top, the dots readings fall on lit, the
/// target band's rows printed a little stronger than the other unlit dots, and four ticks in
/// the side margins at the band's limits.
///
/// Reading dates are the service's timestamps; the graph places them by their local date
/// (the date minus the context's service clock offset), so a service clock running ahead
/// never hides the newest reading.
struct LCDGraph {
    std::vector<GlucoseReading> readings;
    TargetRange targetRange;
    /// Seconds shown, ending at the drawing time.
    double window = 43'200;
    /// A fixed drawing time; none draws for the context's moment, again every minute.
    std::optional<Date> now;
    int columns = 24;
    int rows = 10;
    LCDStyle style = LCDStyle::lemon();
    /// The unit of the spoken summary.
    GlucoseUnit unit = GlucoseUnit::mgdL;

    static constexpr double scaleLow = 40;
    static constexpr double scaleHigh = 300;

    /// Fewer than 2 columns or 3 rows are raised to those.
    LCDGraph(std::vector<GlucoseReading> readings, TargetRange targetRange, double window, std::optional<Date> now,
             int columns, int rows, LCDStyle style, GlucoseUnit unit);

    /// The lowest and highest row of a column.
    using Span = std::pair<int, int>;

    /// A value's place on the scale, 0 at 40 mg/dL and 1 at 300, clamped.
    static double fraction(double mgdL);
    /// The row a value falls in.
    static int row(double mgdL, int rows);
    /// The rows of the target band (whose centres lie inside the range). `first` lies past
    /// the top row when the band is above the scale.
    static Span rowRange(int rows, double low, double high);

    /// The span of rows readings fall into in each column, for a drawing at `date` (local).
    std::vector<std::optional<Span>> columnSpans(Date date, double serviceClockOffset = 0) const;
    /// The rows lit in each column: its span, widened to meet the span of the column before
    /// it when that one has readings too, so that a climb or fall reads as one line.
    static std::vector<std::optional<Span>> litRows(const std::vector<std::optional<Span>>& spans);

    /// What a screen reader reads for the drawing at `date`.
    QString accessibilitySummary(Date date, const RenderContext& context) const;

    struct Geometry {
        double margin = 0;
        double gutter = 0;
        double gutterGap = 0;
        double columnPitch = 0;
        double rowPitch = 0;
        QRectF tick(bool right, double fraction, int columns, int rows) const;
    };
    Geometry geometry(const QRectF& rect) const;

    /// The three outlines of a drawing: lit dots and ticks, unlit band dots, other dots.
    struct Outlines {
        QPainterPath lit;
        QPainterPath band;
        QPainterPath ghost;
    };
    Outlines outlines(const QRectF& rect, Date date, double serviceClockOffset) const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
    std::optional<Date> nextRedraw(const RenderContext& context) const;

private:
    Date drawingDate(const RenderContext& context) const;
    /// The outlines with the rows `lit` gives lit in each column (none where it has no entry).
    Outlines outlines(const QRectF& rect, const std::vector<std::optional<Span>>& lit) const;
};

} // namespace corla
