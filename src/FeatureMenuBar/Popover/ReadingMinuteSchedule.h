#pragma once

#include "CorlaCore/Date.h"

#include <optional>

namespace FeatureMenuBar {

/// When the popover is drawn again although nothing it observes changed: at each whole minute of
/// the latest reading's age, and at the store's next predicted display change.
struct ReadingMinuteSchedule {
    /// The latest reading's date on the local clock; none without a reading.
    std::optional<corla::Date> anchor;
    /// The store's next display change; none when the display cannot change without new data.
    std::optional<corla::Date> nextChange;

    /// The endless ascending entries from `start`, one at a time.
    class Iterator {
    public:
        Iterator(const ReadingMinuteSchedule& schedule, corla::Date start);
        corla::Date next();

    private:
        std::optional<corla::Date> first_;
        std::optional<corla::Date> pendingChange_;
        corla::Date nextMark_ = 0;
    };

    Iterator entries(corla::Date start) const { return Iterator(*this, start); }
};

} // namespace FeatureMenuBar
