#pragma once

#include "CorlaCore/Freshness.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaDesign/Rendering/AgeingView.h"
#include "CorlaDesign/Foundation/ReadingClock.h"
#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaDesign/Views/TightLabel.h"

#include <QLocale>
#include <QTimeZone>

#include <optional>
#include <string_view>

namespace corla {

/// What state the glucose display is in, in a word or two and a symbol: the shared
/// vocabulary of every surface that shows a status.
struct StatusChipKind {
    enum class Case {
        glucose,
        signalLost,
        delayed,
        sensorWarmingUp,
        sensorEndingSoon,
        sensorEnded,
        offline,
        paused,
        pausedUntil,
        demo,
    };
    /// How a chip of the kind is coloured.
    enum class ColorGroup { urgent, band, quiet, neutral };

    Case which = Case::demo;
    /// The band of `glucose`.
    std::optional<RangeStatus> band;
    /// The payload of `delayed` (age, s), `sensorWarmingUp` and `sensorEndingSoon`
    /// (remaining, s) and `pausedUntil` (a date).
    std::optional<double> value;

    static StatusChipKind glucose(RangeStatus band) { return { Case::glucose, band, std::nullopt }; }
    static StatusChipKind signalLost() { return { Case::signalLost, std::nullopt, std::nullopt }; }
    static StatusChipKind delayed(TimeInterval age) { return { Case::delayed, std::nullopt, age }; }
    static StatusChipKind sensorWarmingUp(std::optional<TimeInterval> remaining)
    {
        return { Case::sensorWarmingUp, std::nullopt, remaining };
    }
    static StatusChipKind sensorEndingSoon(TimeInterval remaining)
    {
        return { Case::sensorEndingSoon, std::nullopt, remaining };
    }
    static StatusChipKind sensorEnded() { return { Case::sensorEnded, std::nullopt, std::nullopt }; }
    static StatusChipKind offline() { return { Case::offline, std::nullopt, std::nullopt }; }
    static StatusChipKind paused() { return { Case::paused, std::nullopt, std::nullopt }; }
    static StatusChipKind pausedUntil(Date date) { return { Case::pausedUntil, std::nullopt, date }; }
    static StatusChipKind demo() { return { Case::demo, std::nullopt, std::nullopt }; }
    /// The kind of a reading in `band` whose age gives `freshness`.
    static StatusChipKind forReading(RangeStatus band, Freshness freshness);

    QString title(const QLocale& locale, const QTimeZone& timeZone = QTimeZone::systemTimeZone()) const;
    QString spokenTitle(const QLocale& locale, const QTimeZone& timeZone = QTimeZone::systemTimeZone()) const;
    std::string_view symbolName() const;
    ColorGroup colorGroup() const;

    friend bool operator==(const StatusChipKind&, const StatusChipKind&) = default;
};

/// The colours a chip is drawn in.
struct StatusChipColors {
    QColor title;
    QColor symbol;
    QColor background;
    std::optional<QColor> border;

    friend bool operator==(const StatusChipColors&, const StatusChipColors&) = default;
};

/// One chip: the kind's symbol and title on a capsule.
struct StatusChipContent {
    enum class Size { regular, small };

    StatusChipKind kind;
    Size size = Size::regular;

    StatusChipColors colors(const RenderContext& context) const;
    CorlaFont font() const;
    QMarginsF padding() const;
    TightLabel label(const RenderContext& context) const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
    std::vector<AnimationChannel> animationChannels(const RenderContext& context) const;
};

/// A status chip. Made from a reading it follows the reading's age by itself: its band, then
/// "Delayed 5 min" counting each minute, then "Signal lost".
struct StatusChip : AgeingView<StatusChip, StatusChipContent> {
    using Size = StatusChipContent::Size;

    StatusChipKind kind;
    Size size = Size::regular;

    StatusChip(StatusChipKind kind, Size size = Size::regular)
        : kind(kind)
        , size(size)
    {
    }
    static StatusChip fromReading(const GlucoseReading& reading, const TargetRange& targetRange,
        std::optional<Date> now, Size size = Size::regular);

    /// The kind drawn at the context's moment.
    StatusChipKind drawnKind(const RenderContext& context) const;

private:
    friend AgeingView<StatusChip, StatusChipContent>;
    ContentClock<StatusChipContent> readingClock() const;

    std::optional<std::pair<Date, RangeStatus>> reading_;
    std::optional<Date> clock_;
};

} // namespace corla

template <> struct std::hash<corla::StatusChipKind> {
    std::size_t operator()(const corla::StatusChipKind& kind) const noexcept;
};
