#pragma once

#include "CorlaCore/Date.h"

#include <cstddef>
#include <vector>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureDashboard {

using corla::Date;

/// When the dashboard is drawn again although no data arrived: a quarter second after each
/// whole minute counted from a few reference dates (the reading's age, the time since the
/// last update, the end of a pause), and a quarter second after each of the next dates at
/// which the store's display state or connection notice changes. Nothing runs in between.
struct DashboardSchedule {
    /// At most this many display changes are looked ahead per build.
    static constexpr std::size_t maximumDeadlines = 6;
    /// How long after a date the redraw happens, so that the change has surely happened.
    static constexpr double redrawDelay = 0.25;

    /// The latest reading's local date, the last successful fetch and the end of a rate
    /// limit, those that are present, in that order.
    std::vector<Date> minuteAnchors;
    /// The next display changes, in the order the store gave them.
    std::vector<Date> deadlines;

    /// Built from the store at its current time; main thread.
    static DashboardSchedule make(const CorlaEngine::GlucoseStore& store);

    /// The endless ascending dates from a start: the start itself, then every later tick and
    /// deadline (each once).
    struct Entries {
        Date upcoming = 0;
        std::vector<Date> anchors;
        /// Each deadline plus the redraw delay, ascending; consumed as time passes.
        std::vector<Date> deadlines;

        Date next();
    };
    Entries entries(Date from) const;

    /// The first redraw strictly after `now`.
    Date nextRedraw(Date now) const;
};

} // namespace FeatureDashboard
