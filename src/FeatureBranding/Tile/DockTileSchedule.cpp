/*
 * Works out when a tile must be drawn again if no new data arrives. make() collects the content's
 * change dates from the store, and Entries::next() merges them with the whole minutes of the
 * reading's age, handing out one date per call.
 */
#include "FeatureBranding/Tile/DockTileSchedule.h"

#include "CorlaEngine/Store/GlucoseStore.h"
#include "FeatureBranding/Tile/DockTileContent.h"

#include <algorithm>
#include <cmath>

namespace FeatureBranding {

DockTileSchedule DockTileSchedule::make(const CorlaEngine::GlucoseStore& store, Date from)
{
    DockTileSchedule schedule;
    Date cursor = from;
    // Each date found is the start of the next search, which keeps the list ascending.
    while (schedule.changes.size() < maximumChanges) {
        const auto next = DockTileContent::nextChange(store, cursor);
        if (!next) {
            break;
        }
        schedule.changes.push_back(*next);
        cursor = *next;
    }
    if (const auto& latest = store.latest()) {
        schedule.ageOrigin = store.localDate(latest->date);
    }
    return schedule;
}

std::optional<Date> DockTileSchedule::Entries::next()
{
    if (!upcoming) {
        return std::nullopt;
    }
    const Date current = *upcoming;
    std::optional<Date> earliest;
    const auto consider = [&](Date candidate) {
        if (candidate > current && (!earliest || candidate < *earliest)) {
            earliest = candidate;
        }
    };
    for (Date change : changes) {
        consider(change);
    }
    if (ageOrigin) {
        const double age = current - *ageOrigin;
        // The next whole minute after `current`: an age of 125 seconds gives k = 3, and so does
        // exactly 120. A negative age gives k = 0, the origin itself.
        const double k = std::max(0.0, std::floor(age / 60) + 1);
        consider(*ageOrigin + 60 * k);
    }
    upcoming = earliest;
    return current;
}

} // namespace FeatureBranding
