#pragma once

#include "CorlaDesign/Rendering/AgeingView.h"
#include "CorlaDesign/Views/GlucoseValueView.h"
#include "CorlaDesign/Views/TrendBadge.h"

namespace corla {

/// One moment of the readout: the value view and the trend badge side by side.
struct GlucoseReadoutContent {
    std::optional<double> mgdL;
    std::optional<TrendArrow> trend;
    GlucoseUnit unit = GlucoseUnit::mgdL;
    GlucoseValueSize size = GlucoseValueSize::large;
    Freshness freshness = Freshness::fresh();
    std::optional<TimeInterval> age;
    std::optional<RangeStatus> status;
    GlucoseValueStyle style = GlucoseValueStyle::neutral;
    bool showsStaleAge = false;
    /// False: the number and the badge without the unit, where a tight row has no room.
    bool showsUnit = true;

    GlucoseValueView valueView() const;
    TrendBadge badge() const;
    /// The value's and the badge's rectangles inside `rect`.
    std::pair<QRectF, QRectF> layout(const QRectF& rect, const RenderContext& context) const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
    std::vector<AnimationChannel> animationChannels(const RenderContext& context) const;
};

/// The standard way to show the current reading: the value with its unit and the trend
/// badge, sized together, read as one sentence. Made from a reading it ages by itself.
struct GlucoseReadout : AgeingView<GlucoseReadout, GlucoseReadoutContent> {
    std::optional<double> mgdL;
    std::optional<TrendArrow> trend;
    GlucoseUnit unit = GlucoseUnit::mgdL;
    GlucoseValueSize size = GlucoseValueSize::large;
    Freshness freshness = Freshness::fresh();
    std::optional<RangeStatus> status;
    GlucoseValueStyle style = GlucoseValueStyle::neutral;
    bool showsStaleAge = false;
    /// False: the number and the badge without the unit, where a tight row has no room.
    bool showsUnit = true;

    GlucoseReadout(std::optional<double> mgdL, std::optional<TrendArrow> trend, GlucoseUnit unit, GlucoseValueSize size,
        Freshness freshness, std::optional<RangeStatus> status, GlucoseValueStyle style = GlucoseValueStyle::neutral,
        bool showsStaleAge = false);
    static GlucoseReadout fromReading(const std::optional<GlucoseReading>& reading, const TargetRange& targetRange,
        GlucoseUnit unit, GlucoseValueSize size, std::optional<Date> now,
        GlucoseValueStyle style = GlucoseValueStyle::neutral, bool showsStaleAge = false);

    std::optional<Date> readingDate() const { return readingDate_; }
    std::optional<Date> clock() const { return clock_; }

private:
    friend AgeingView<GlucoseReadout, GlucoseReadoutContent>;
    ContentClock<GlucoseReadoutContent> readingClock() const;

    std::optional<Date> readingDate_;
    std::optional<Date> clock_;
};

} // namespace corla
