#pragma once

#include "CorlaCore/Date.h"

#include <optional>
#include <vector>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureBranding {

using corla::Date;

// When a tile inside a window must be drawn again without new data: at the content's
// change dates and at every whole minute of the reading's age (what it speaks ages by the
// minute). No timer runs between these dates.
struct DockTileSchedule {
    // At most this many change dates are looked ahead per build.
    static constexpr std::size_t maximumChanges = 16;

    // Ascending.
    std::vector<Date> changes;
    // The latest reading's local time.
    std::optional<Date> ageOrigin;

    static DockTileSchedule make(const CorlaEngine::GlucoseStore& store, Date from);

    // The dates handed out from a start date: the start, then in order every later change
    // date and every whole minute of age; each date once.
    struct Entries {
        std::optional<Date> upcoming;
        std::vector<Date> changes;
        std::optional<Date> ageOrigin;

        std::optional<Date> next();
    };
    Entries entries(Date from) const { return {from, changes, ageOrigin}; }
};

} // namespace FeatureBranding
