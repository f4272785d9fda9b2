/*
 * Collects from the store the dates that matter for redrawing, then merges them into one ascending
 * sequence. make() takes a snapshot of anchors and deadlines, entries() adds the delay and sorts,
 * and Entries::next() steps from date to date.
 */
#include "FeatureDashboard/Model/DashboardSchedule.h"

#include "CorlaEngine/Store/GlucoseStore.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace FeatureDashboard {

DashboardSchedule DashboardSchedule::make(const CorlaEngine::GlucoseStore& store)
{
    DashboardSchedule schedule;
    Date cursor = store.now();
    while (schedule.deadlines.size() < maximumDeadlines) {
        const auto change = store.nextDisplayChange(cursor);
        if (!change) {
            break;
        }
        schedule.deadlines.push_back(*change);
        // Each change found is where the search for the following one starts.
        cursor = *change;
    }
    if (const auto& latest = store.latest()) {
        schedule.minuteAnchors.push_back(store.localDate(latest->date));
    }
    if (const auto fetch = store.lastSuccessfulFetch()) {
        schedule.minuteAnchors.push_back(*fetch);
    }
    if (const auto until = store.rateLimitedUntil()) {
        schedule.minuteAnchors.push_back(*until);
    }
    return schedule;
}

DashboardSchedule::Entries DashboardSchedule::entries(Date from) const
{
    Entries entries{from, minuteAnchors, {}};
    for (Date deadline : deadlines) {
        // Sorting needs comparable dates, and NaN has no order.
        if (std::isfinite(deadline)) {
            entries.deadlines.push_back(deadline + redrawDelay);
        }
    }
    std::sort(entries.deadlines.begin(), entries.deadlines.end());
    return entries;
}

Date DashboardSchedule::Entries::next()
{
    const Date result = upcoming;
    std::optional<Date> earliest;
    const auto consider = [&earliest](Date candidate) {
        if (!earliest || candidate < *earliest) {
            earliest = candidate;
        }
    };
    for (Date anchor : anchors) {
        if (!std::isfinite(anchor)) {
            continue;
        }
        // The first date strictly after `upcoming` a whole number of minutes plus the delay
        // from the anchor; an anchor in the future has its minute grid before it too.
        const double minutes = std::floor((upcoming - anchor - redrawDelay) / 60) + 1;
        // With the anchor at 0 and upcoming at 130, minutes is 3 and the tick 180.25. From 180.25
        // itself it is 4, giving 240.25, so a tick does not repeat.
        Date tick = anchor + minutes * 60 + redrawDelay;
        if (!(tick > upcoming)) {
            tick += 60; // rounding at the very edge of a minute
        }
        consider(tick);
    }
    std::erase_if(deadlines, [this](Date d) { return d <= upcoming; });
    if (!deadlines.empty()) {
        consider(deadlines.front());
    }
    // With neither anchor nor deadline left, the sequence goes on once a minute.
    upcoming = earliest.value_or(upcoming + 60);
    return result;
}

Date DashboardSchedule::nextRedraw(Date now) const
{
    Entries list = entries(now);
    // The first step returns now itself and moves upcoming to the date wanted here.
    list.next();
    return list.upcoming;
}

} // namespace FeatureDashboard
