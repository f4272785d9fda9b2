/*
 * Works out when the widget must draw again from the store's clock, its coming display changes and
 * the latest reading's date; make() collects these once, and the two queries only read them.
 */
#include "FeatureWidget/View/WidgetRedrawSchedule.h"

#include "CorlaEngine/Store/GlucoseStore.h"

#include <algorithm>
#include <cmath>

namespace FeatureWidget {

WidgetRedrawSchedule WidgetRedrawSchedule::make(const CorlaEngine::GlucoseStore& store)
{
    WidgetRedrawSchedule schedule;
    Date t = store.now();
    while (schedule.changes.size() < changeLimit) {
        const auto next = store.nextDisplayChange(t, CorlaEngine::GlucoseStore::DisplayScope::glance);
        // A change not later than `t` ends the search, which keeps the list strictly ascending, as
        // the first match in entryAfter requires.
        if (!next || !(*next > t)) {
            break;
        }
        schedule.changes.push_back(*next);
        t = *next;
    }
    if (const auto& latest = store.latest()) {
        schedule.readingDate = store.localDate(latest->date);
    }
    return schedule;
}

Date WidgetRedrawSchedule::minuteAfter(Date d) const
{
    Date minute = d + 60;
    if (readingDate) {
        const double age = d - *readingDate;
        // For a reading at 1000 and `d` at 1130 the age is 130, so the next minute is 1000 + 3 *
        // 60 = 1180; at exactly 1120 it is also 1180.
        minute = age < 0 ? *readingDate : *readingDate + (std::floor(age / 60) + 1) * 60;
        // Guard against rounding at huge dates: an entry never stalls.
        if (!(minute > d)) {
            minute = d + 60;
        }
    }
    return minute;
}

Date WidgetRedrawSchedule::entryAfter(Date d) const
{
    const Date minute = minuteAfter(d);
    const auto change = std::find_if(changes.begin(), changes.end(), [d](Date c) { return c > d; });
    return change != changes.end() ? std::min(minute, *change) : minute;
}

} // namespace FeatureWidget
