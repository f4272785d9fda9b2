#pragma once

#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QString>

#include <optional>

namespace FeatureMenuBar {

/// The line above the popover's chart: the section's title, or, while the pointer rests on
/// the chart, the reading under it (a band dot, the value, the unit, band and time).
struct ChartHeaderLine {
    static constexpr double height = 22;

    struct Scrubbed {
        corla::GlucoseReading reading;
        corla::RangeStatus status = corla::RangeStatus::inRange;
        corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;
    };
    /// Shown when set; the title otherwise.
    std::optional<Scrubbed> scrubbed;
    QString title;
    /// The ideal width; the line draws in whatever width it gets.
    double width = 0;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

} // namespace FeatureMenuBar
