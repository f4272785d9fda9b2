#pragma once

#include "CorlaCore/GlucoseUnit.h"
#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaDesign/Foundation/Typography.h"

#include <optional>

namespace corla {

/// How much the glucose changed over an interval: "+3" then "mg/dL in 15 min" (full) or
/// "in 15 min" (compact); "No change data" when nothing can be computed.
struct DeltaLabel {
    enum class Style { full, compact };

    std::optional<double> deltaMgdL;
    GlucoseUnit unit = GlucoseUnit::mgdL;
    /// Seconds the change covers.
    TimeInterval interval = 900;
    Style style = Style::full;
    CorlaFont font = corla::font(TextStyle::subheadline);

    /// The interval in whole minutes, halves away from zero (a non-finite interval counts
    /// as 0).
    static std::int64_t wholeMinutes(TimeInterval interval);
    /// "+3", "−0.2", "±0" in the locale; none without a change.
    std::optional<QString> changeText(const RenderContext& context) const;
    /// "mg/dL in 15 min", "in 15 min", or "No change data".
    QString intervalText() const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
    std::vector<AnimationChannel> animationChannels(const RenderContext& context) const;
};

} // namespace corla
