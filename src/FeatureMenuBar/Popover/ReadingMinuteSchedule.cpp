/*
 * Yields an endless ascending series of redraw times: the start itself, then minute marks counted
 * from the anchor, with one pending display change slotted in between.
 */
#include "FeatureMenuBar/Popover/ReadingMinuteSchedule.h"

#include <algorithm>
#include <cmath>

namespace FeatureMenuBar {

ReadingMinuteSchedule::Iterator::Iterator(const ReadingMinuteSchedule& schedule, corla::Date start)
    : first_(start)
{
    // Without an anchor the minutes count from the start.
    const corla::Date base = schedule.anchor.value_or(start);
    const double elapsed = std::max(0.0, start - base);
    // The first mark lies strictly after the start: anchor 100 and start 130 give 160, while start
    // 160 gives 220. An anchor in the future counts as zero elapsed.
    nextMark_ = base + std::floor(elapsed / 60) * 60 + 60;
    if (schedule.nextChange && *schedule.nextChange > start) {
        pendingChange_ = schedule.nextChange;
    }
}

corla::Date ReadingMinuteSchedule::Iterator::next()
{
    if (first_) {
        const corla::Date first = *first_;
        first_.reset();
        return first;
    }
    if (pendingChange_ && *pendingChange_ < nextMark_) {
        const corla::Date change = *pendingChange_;
        pendingChange_.reset();
        return change;
    }
    const corla::Date mark = nextMark_;
    // A change that falls on a mark is used up with it, so the same time is not returned twice.
    if (pendingChange_ && *pendingChange_ == mark) {
        pendingChange_.reset();
    }
    nextMark_ += 60;
    return mark;
}

} // namespace FeatureMenuBar
