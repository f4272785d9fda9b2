#pragma once

#include "CorlaCore/Date.h"

#include <optional>
#include <vector>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureWidget {

using corla::Date;

/// When the widget draws again without new data: at each whole minute of the reading's age,
/// and at the next dates the store's display state or notice changes. Rebuilt whenever what
/// the widget reads changes; it keeps no state of its own.
struct WidgetRedrawSchedule {
    /// At most this many display changes are collected per schedule.
    static constexpr std::size_t changeLimit = 4;

    /// The latest reading's date on the local clock; none without a reading.
    std::optional<Date> readingDate;
    /// The next display changes, ascending.
    std::vector<Date> changes;

    static WidgetRedrawSchedule make(const CorlaEngine::GlucoseStore& store);

    /// The next whole minute of the reading's age after `d` (the reading's date itself while it
    /// lies ahead; `d` + 60 s without a reading). Always later than `d`.
    Date minuteAfter(Date d) const;
    /// The entry after `d`: the earlier of `minuteAfter(d)` and the first change after `d`.
    Date entryAfter(Date d) const;
};

} // namespace FeatureWidget
