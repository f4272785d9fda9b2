#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/Freshness.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <functional>
#include <optional>

namespace corla {

/// What a view needs to know about a reading at one moment: its freshness and its age
/// (seconds, never negative; none when there is no reading date).
struct ReadingAge {
    Freshness freshness = Freshness::fresh();
    std::optional<TimeInterval> age;

    /// The age of a reading dated `readingDate` at `now`; a reading dated later, or an age
    /// that is not a number, counts as 0.
    static ReadingAge at(Date readingDate, Date now);

    friend bool operator==(const ReadingAge&, const ReadingAge&) = default;
};

/// The moments at which a reading turns one more whole minute old: the start itself, then
/// the reading's date plus 1, 2, 3 … minutes, each strictly after the one before. The
/// stale and signal-loss thresholds are whole minutes, so they fall on these moments.
class ReadingAgeSchedule {
public:
    enum class Mode { normal, lowFrequency };

    explicit ReadingAgeSchedule(Date readingDate) : readingDate_(readingDate) {}

    Date readingDate() const { return readingDate_; }

    /// The date that follows `previous`.
    Date next(Date previous) const;

    class Entries;
    /// An endless sequence of dates from `from`, produced one at a time. The mode changes
    /// nothing.
    Entries entries(Date from, Mode mode = Mode::normal) const;

private:
    Date readingDate_;
};

class ReadingAgeSchedule::Entries {
public:
    Entries(const ReadingAgeSchedule& schedule, Date start) : schedule_(schedule), next_(start) {}
    /// Hands out the next date and works out the one after it.
    Date operator()();

private:
    ReadingAgeSchedule schedule_;
    Date next_;
};

/// A view that builds its content from a reading's age: for a fixed moment (previews,
/// snapshots), live (redrawn on each whole minute of the reading's age), or without any
/// reading, from a fallback freshness that time does not change.
///
/// Reading dates are the service's timestamps: the clock compares the reading's local date
/// (its date minus the context's service clock offset) with the local time.
template <typename ContentFactory>
struct ReadingClock {
    std::optional<Date> readingDate;
    /// A fixed moment; none draws for the context's moment (live under a host).
    std::optional<Date> now;
    Freshness fallback = Freshness::fresh();
    ContentFactory content;

    /// The age the content is built from in `context`.
    ReadingAge readingAge(const RenderContext& context) const
    {
        if (!readingDate) {
            return {fallback, std::nullopt};
        }
        return ReadingAge::at(context.localDate(*readingDate), moment(context));
    }

    auto body(const RenderContext& context) const { return content(readingAge(context)); }

    QSizeF sizeThatFits(const RenderContext& context) const { return body(context).sizeThatFits(context); }
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
    {
        body(context).paint(painter, rect, context);
    }
    AccessibleText accessibility(const RenderContext& context) const { return body(context).accessibility(context); }
    std::vector<AnimationChannel> animationChannels(const RenderContext& context) const
    {
        return detail::animationChannels(body(context), context);
    }

    /// Live clocks ask to be drawn again at the next whole minute of the reading's age.
    std::optional<Date> nextRedraw(const RenderContext& context) const
    {
        const auto own = detail::nextRedraw(body(context), context);
        if (!readingDate || now || !context.now) {
            return own;
        }
        const Date local = context.localDate(*readingDate);
        // The schedule runs on the local clock; hand its date back on the same clock.
        const Date mine = ReadingAgeSchedule(local).next(*context.now);
        return own && *own < mine ? own : std::optional<Date>(mine);
    }

private:
    Date moment(const RenderContext& context) const
    {
        if (now) {
            return *now;
        }
        return context.now ? *context.now : systemNow();
    }
};

template <typename ContentFactory>
ReadingClock(std::optional<Date>, std::optional<Date>, Freshness, ContentFactory) -> ReadingClock<ContentFactory>;

} // namespace corla
