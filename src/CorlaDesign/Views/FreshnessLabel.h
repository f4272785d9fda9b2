#pragma once

#include "CorlaCore/Date.h"
#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaDesign/Views/TightLabel.h"
#include "CorlaDesign/Foundation/Typography.h"

#include <optional>

namespace corla {

/// The breathing dot before the age of a live reading. Still under Reduce Motion and in
/// snapshots. Not read aloud.
struct LiveIndicator {
    static constexpr double pointSize = 7;

    bool isAnimated = true;

    /// The dot's opacity at a phase of its breath (0…1, 0 is full strength).
    static double opacity(double phase);

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
    std::vector<AnimationChannel> animationChannels(const RenderContext& context) const;

    static const QString breathChannel;
};

/// How old the newest reading is, at one moment: the age (with the live dot) while fresh,
/// a clock label once late, a neutral pill once the signal is lost.
struct FreshnessContent {
    enum class State { none = -1, fresh = 0, stale = 1, signalLost = 2 };

    /// The reading's local date (already corrected for the service's clock).
    std::optional<Date> readingDate;
    Date now = 0;
    bool showsLiveIndicator = true;
    CorlaFont font = corla::font(TextStyle::subheadline);

    TimeInterval age() const;
    State state() const;
    /// The visible text: "No readings yet", "4 min ago", "Signal lost · 25 min".
    QString text(const RenderContext& context) const;
    /// The tooltip: "Measured at 9:41 AM"; empty without a reading.
    QString helpText(const RenderContext& context) const;
    bool showsDot() const { return state() == State::fresh && showsLiveIndicator; }
    LiveIndicator liveIndicator(const RenderContext& context) const;
    /// The clock or lost label of the stale and lost states.
    TightLabel tightLabel(const RenderContext& context) const;
    static QMarginsF pillPadding() { return { 8, 3, 8, 3 }; }

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
    std::vector<AnimationChannel> animationChannels(const RenderContext& context) const;

    static const QString stateChannel;
};

/// The reading's age as a label that keeps itself current: redrawn on each whole minute of
/// the reading's age, or drawn for a fixed moment.
struct FreshnessLabel {
    /// The newest reading's date on the service's clock; none without a reading.
    std::optional<Date> readingDate;
    /// A fixed local moment to draw for; none draws live.
    std::optional<Date> now;
    bool showsLiveIndicator = true;
    CorlaFont font = corla::font(TextStyle::subheadline);

    FreshnessContent content(const RenderContext& context) const;
    QString helpText(const RenderContext& context) const { return content(context).helpText(context); }

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
    std::vector<AnimationChannel> animationChannels(const RenderContext& context) const;
    /// A live label with a reading asks to be redrawn at the next whole minute of its age.
    std::optional<Date> nextRedraw(const RenderContext& context) const;
};

} // namespace corla
