#pragma once

#include "CorlaCore/Freshness.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaDesign/LCD/LCDLegendText.h"
#include "CorlaDesign/LCD/LCDStyle.h"
#include "CorlaDesign/LCD/SevenSegmentDisplay.h"
#include "CorlaDesign/Rendering/AgeingView.h"

#include <QPainterPath>

#include <optional>
#include <set>

namespace corla {

/// A mark above the digits: one of the five range-band bars, or the clock of an old
/// reading.
struct LCDAnnunciator {
    enum class Kind : std::uint8_t { band, clock };
    Kind kind = Kind::clock;
    RangeStatus band = RangeStatus::inRange;

    static LCDAnnunciator bandOf(RangeStatus status) { return {Kind::band, status}; }
    static LCDAnnunciator clock() { return {Kind::clock, RangeStatus::inRange}; }

    friend bool operator==(const LCDAnnunciator& a, const LCDAnnunciator& b)
    {
        return a.kind == b.kind && (a.kind == Kind::clock || a.band == b.band);
    }
    friend bool operator<(const LCDAnnunciator& a, const LCDAnnunciator& b)
    {
        if (a.kind != b.kind) {
            return a.kind < b.kind;
        }
        return a.kind == Kind::band && a.band < b.band;
    }
};

using LCDAnnunciatorSet = std::set<LCDAnnunciator>;

/// The row of annunciators above the digits: five slanted band bars (the in-range one wide)
/// and a clock at the right end, lit ones in ink, the others as ghosts.
struct LCDAnnunciatorRow {
    LCDAnnunciatorSet lit;
    /// The row's nominal height, points.
    double height = 10;
    LCDStyle style = LCDStyle::lemon();
    /// The digit height of the display the row belongs to.
    double inkScale = 50;

    /// The outline of one bar, in a canvas `width` wide whose top left is the origin.
    QPainterPath barPath(RangeStatus band) const;
    /// The clock's ring and hands as one filled outline, in a canvas `width` wide.
    QPainterPath clockPath(double width) const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

/// One state of the LCD glucose display, as drawn.
struct LCDGlucoseContent {
    std::optional<double> mgdL;
    GlucoseUnit unit = GlucoseUnit::mgdL;
    Freshness freshness = Freshness::fresh();
    std::optional<TimeInterval> age;
    std::optional<RangeStatus> status;
    double digitHeight = 50;
    LCDStyle style = LCDStyle::lemon();
    bool showsLegend = true;

    /// "---", "LO", "HI" or the number, in ASCII digits.
    QString valueText(const QLocale& locale) const;
    LCDAnnunciatorSet litAnnunciators() const;
    /// The status word at the legend's leading edge; none when there is nothing to say.
    std::optional<QString> legendText(const QLocale& locale) const;
    /// Whether the status word is knocked out of ink: a fresh urgent low.
    bool isLegendInverted() const;
    QString unitLegend() const;
    QString accessibilityValueText(const QLocale& locale) const;

    /// The width of three digit cells with their insets: rows above and below line up with it.
    double displayWidth() const;
    double legendSize() const;

    struct Layout {
        QRectF annunciators;
        QRectF digits;
        /// Empty without a legend.
        QRectF legend;
    };
    /// Parts placed in a frame of the content's own size whose top left is `origin`.
    Layout layout(QPointF origin, const RenderContext& context) const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

/// The LCD glucose readout: three segment cells for the value, the band bars and the clock
/// above them and, on request, a legend below (a status word and the unit). Made from a
/// reading without a fixed time, it ages by itself: the clock lights at 5 minutes and the
/// number gives way to dashes at 20.
struct LCDGlucoseDisplay : AgeingView<LCDGlucoseDisplay, LCDGlucoseContent> {
    std::optional<double> mgdL;
    GlucoseUnit unit = GlucoseUnit::mgdL;
    Freshness freshness = Freshness::fresh();
    std::optional<RangeStatus> status;
    double digitHeight = 50;
    LCDStyle style = LCDStyle::lemon();
    bool showsLegend = true;

    /// Ready values, drawn as given; the display does not age by itself.
    LCDGlucoseDisplay(std::optional<double> mgdL, GlucoseUnit unit, Freshness freshness,
                      std::optional<RangeStatus> status, double digitHeight, LCDStyle style, bool showsLegend);
    /// From a reading (or none), judged against the range, aged at `now` (none: live).
    static LCDGlucoseDisplay fromReading(const std::optional<GlucoseReading>& reading, const TargetRange& targetRange,
                                         GlucoseUnit unit, std::optional<Date> now, double digitHeight,
                                         LCDStyle style, bool showsLegend);

    std::optional<Date> readingDate() const { return readingDate_; }
    std::optional<Date> clock() const { return clock_; }

private:
    friend AgeingView<LCDGlucoseDisplay, LCDGlucoseContent>;
    ContentClock<LCDGlucoseContent> readingClock() const;

    std::optional<Date> readingDate_;
    std::optional<Date> clock_;
};

} // namespace corla
