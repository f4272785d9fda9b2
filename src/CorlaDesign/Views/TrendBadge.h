#pragma once

#include "CorlaCore/Freshness.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaCore/TrendArrow.h"
#include "CorlaDesign/Rendering/AgeingView.h"
#include "CorlaDesign/Foundation/ReadingClock.h"
#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaDesign/Foundation/Typography.h"

#include <QColor>

#include <optional>

namespace corla {

/// The ring a badge shows when it has nothing to mark: a faint disc with a border of twelve
/// round dashes, or a solid border under increased contrast.
struct EmptyTrendRing {
    double diameter = 26;
    QColor color;
    bool isSolid = false;

    double lineWidth() const;
    /// The period of the dashes along the stroke's centre line, and the dash and gap in it.
    double dashPeriod() const;
    double dashLength() const { return 0.45 * dashPeriod(); }
    double gapLength() const { return 0.55 * dashPeriod(); }

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

/// One moment of a trend badge: the disc in the band's colour (grey when not current) with
/// the arrow in it, or the empty ring.
struct TrendBadgeContent {
    TrendArrow trend = TrendArrow::unknown;
    std::optional<RangeStatus> status;
    double diameter = 26;
    bool isCurrent = true;

    /// A mark is drawn when the trend is known, or when a current badge has a band.
    bool showsMark() const;
    /// The band whose colours the disc wears: the status of a current badge.
    std::optional<RangeStatus> shownStatus() const;
    QColor discFill(const RenderContext& context) const;
    QColor ink(const RenderContext& context) const;
    QColor ringColor(const RenderContext& context) const;
    double arrowWeight() const;
    double arrowSide() const { return 0.68 * diameter; }
    EmptyTrendRing emptyRing(const RenderContext& context) const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
    std::vector<AnimationChannel> animationChannels(const RenderContext& context) const;
};

/// The round trend mark beside a glucose value. Made from a reading, it greys out by itself
/// five minutes after the reading and loses its arrow after twenty.
struct TrendBadge : AgeingView<TrendBadge, TrendBadgeContent> {
    TrendArrow trend = TrendArrow::unknown;
    std::optional<RangeStatus> status;
    double diameter = 26;
    bool isCurrent = true;

    static TrendBadge make(TrendArrow trend, std::optional<RangeStatus> status, double diameter, bool isCurrent);
    static TrendBadge make(TrendArrow trend, std::optional<RangeStatus> status, GlucoseValueSize size, bool isCurrent);
    /// The trend turns `unknown` at signal loss or when absent; current only when fresh.
    static TrendBadge make(
        std::optional<TrendArrow> trend, std::optional<RangeStatus> status, double diameter, Freshness freshness);
    static TrendBadge make(
        std::optional<TrendArrow> trend, std::optional<RangeStatus> status, GlucoseValueSize size, Freshness freshness);
    static TrendBadge fromReading(const std::optional<GlucoseReading>& reading, const TargetRange& targetRange,
        GlucoseValueSize size, std::optional<Date> now);

    std::optional<Date> readingDate() const { return readingDate_; }
    std::optional<Date> clock() const { return clock_; }

private:
    friend AgeingView<TrendBadge, TrendBadgeContent>;
    ContentClock<TrendBadgeContent> readingClock() const;

    std::optional<Date> readingDate_;
    std::optional<Date> clock_;
};

} // namespace corla
