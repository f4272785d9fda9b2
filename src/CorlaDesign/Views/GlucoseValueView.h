#pragma once

#include "CorlaCore/Freshness.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaDesign/Rendering/AgeingView.h"
#include "CorlaDesign/Foundation/ReadingClock.h"
#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaDesign/Foundation/Typography.h"

#include <QColor>

#include <array>
#include <optional>
#include <vector>

namespace corla {

/// Whether a fresh number wears its band's colour.
enum class GlucoseValueStyle { neutral, statusTinted };

/// Three dashes in the exact footprint of "888" in the number's font: drawn where a number
/// is withdrawn or missing, so the unit beside it does not move. Not read aloud.
struct GlucoseValuePlaceholder {
    double pointSize = 17;
    double tracking = 0;
    /// None: the neutral ink of the appearance.
    std::optional<QColor> color;

    /// The placeholder of a value size: its point size and tracking.
    static GlucoseValuePlaceholder forSize(GlucoseValueSize size, std::optional<QColor> color = std::nullopt);
    /// Any point size, no tracking.
    static GlucoseValuePlaceholder withPointSize(double pointSize, std::optional<QColor> color = std::nullopt);

    CorlaFont font() const;
    QColor resolvedColor(const RenderContext& context) const;
    /// The three dashes inside `rect` (the footprint), left to right.
    std::array<QRectF, 3> dashes(const QRectF& rect) const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

/// The metrics a value size is drawn with.
struct GlucoseValueMetrics {
    double valuePointSize;
    double tracking;
    double numberUnitSpacing;
    double unitPointSize;
    double staleMarkerPointSize;
    /// Horizontal inset of the urgent-low knockout's text in its capsule.
    double knockoutInset;

    static GlucoseValueMetrics of(GlucoseValueSize size);
};

/// One moment of a glucose value: the number (or its placeholder, or the urgent-low
/// knockout) and the unit with its extras (stale marker, range note).
struct GlucoseValueContent {
    enum class NumberForm { placeholder, stale, knockout, fresh };

    std::optional<double> mgdL;
    GlucoseUnit unit = GlucoseUnit::mgdL;
    GlucoseValueSize size = GlucoseValueSize::large;
    Freshness freshness = Freshness::fresh();
    std::optional<TimeInterval> age;
    std::optional<RangeStatus> status;
    GlucoseValueStyle style = GlucoseValueStyle::neutral;
    bool showsStaleAge = false;
    /// False: the number without its unit, where a tight row has no room for both.
    bool showsUnit = true;

    NumberForm numberForm() const;
    /// 0 fresh, 1 stale, 2 withdrawn or missing.
    int presentationLevel() const;
    /// The colour of a fresh number.
    QColor freshColor(const RenderContext& context) const;
    /// "LO", "HI" or the formatted value.
    QString numberText(const RenderContext& context) const;
    /// The numbers drawn at this moment, each with its opacity and vertical offset (a
    /// fraction of the point size, down positive): the value alone, or, while a change
    /// runs, the value before it fading out and the new one fading in. Never a number
    /// between the two.
    struct NumberLayer {
        QString text;
        double opacity = 1;
        double offset = 0;
        friend bool operator==(const NumberLayer&, const NumberLayer&) = default;
    };
    std::vector<NumberLayer> numberLayers(const RenderContext& context) const;
    /// "< 40", "> 22.2"; none inside the sensor's range, without a value or at signal loss.
    std::optional<QString> rangeNote(const RenderContext& context) const;
    /// The stale marker's text beside the clock symbol; none when the marker is absent or
    /// shows the symbol alone.
    std::optional<QString> staleMarkerText() const;
    bool showsStaleMarker() const { return freshness.kind() == Freshness::Kind::stale && mgdL.has_value(); }
    QColor unitColor(const RenderContext& context) const;

    /// Where the parts go, relative to the top left of the drawing.
    struct Layout {
        QSizeF size;
        double baseline = 0;
        QRectF number;
        QRectF unit;
        /// The first row of the extras in the large sizes, or the marker in the small ones.
        QRectF staleMarker;
        QRectF rangeNote;
    };
    Layout layout(const RenderContext& context) const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
    std::vector<AnimationChannel> animationChannels(const RenderContext& context) const;

    static const QString valueChannel;
    static const QString levelChannel;
    /// Prefix of the fresh colour's channels (AnimatedColor).
    static const QString colorChannel;
};

/// A glucose number with its unit in one of the five sizes. Made from a reading it keeps
/// ageing: stale after 5 minutes, withdrawn after 20, without being rebuilt.
struct GlucoseValueView : AgeingView<GlucoseValueView, GlucoseValueContent> {
    std::optional<double> mgdL;
    GlucoseUnit unit = GlucoseUnit::mgdL;
    GlucoseValueSize size = GlucoseValueSize::large;
    Freshness freshness = Freshness::fresh();
    std::optional<RangeStatus> status;
    GlucoseValueStyle style = GlucoseValueStyle::neutral;
    bool showsStaleAge = false;
    /// False: the number without its unit, where a tight row has no room for both.
    bool showsUnit = true;

    /// From ready values: the freshness is drawn unchanged.
    GlucoseValueView(std::optional<double> mgdL, GlucoseUnit unit, GlucoseValueSize size, Freshness freshness,
        std::optional<RangeStatus> status, GlucoseValueStyle style = GlucoseValueStyle::neutral,
        bool showsStaleAge = false);
    /// From a reading (or none), judged against the person's range, aged at `now` (none:
    /// live).
    static GlucoseValueView fromReading(const std::optional<GlucoseReading>& reading, const TargetRange& targetRange,
        GlucoseUnit unit, GlucoseValueSize size, std::optional<Date> now,
        GlucoseValueStyle style = GlucoseValueStyle::neutral, bool showsStaleAge = false);

    std::optional<Date> readingDate() const { return readingDate_; }
    std::optional<Date> clock() const { return clock_; }

private:
    friend AgeingView<GlucoseValueView, GlucoseValueContent>;
    ContentClock<GlucoseValueContent> readingClock() const;

    std::optional<Date> readingDate_;
    std::optional<Date> clock_;
};

} // namespace corla
