/*
 * Joins the alert state of the current run with a saved one, starting from a copy of the live
 * state and folding in the saved snoozes, leftover alerts and episodes in turn. Neither input is
 * changed.
 */
#include "CorlaEngine/Store/RestoredAlertState.h"

#include "CorlaEngine/Alerts/GlucoseAlert.h"

#include <algorithm>

namespace CorlaEngine {

namespace {

// Adds the id unless the kind's list already has it, so an alert found in both states, or left
// over from an episode too, is listed once.
void keepToWithdraw(AlertState& state, GlucoseAlertKind kind, const std::string& id)
{
    auto& list = state.unresolvedAlerts[kind];
    if (std::find(list.begin(), list.end(), id) == list.end()) {
        list.push_back(id);
    }
}

} // namespace

AlertState mergedAlertState(const AlertState& live, const AlertState& saved)
{
    AlertState merged = live;
    for (const auto& [kind, end] : saved.snoozedUntil) {
        const auto it = merged.snoozedUntil.find(kind);
        if (it == merged.snoozedUntil.end() || it->second < end) {
            merged.snoozedUntil[kind] = end;
        }
    }
    for (const auto& [kind, ids] : saved.unresolvedAlerts) {
        for (const auto& id : ids) {
            keepToWithdraw(merged, kind, id);
        }
    }
    for (const auto& [kind, episode] : saved.episodes) {
        const auto it = merged.episodes.find(kind);
        if (it == merged.episodes.end()) {
            merged.episodes[kind] = episode;
            continue;
        }
        AlertState::Episode& current = it->second;
        // The saved episode is taken over whole because its start yields the id the alert was
        // delivered under. Of the two confirmation times the later one stays: 100 saved and 160
        // live give 160.
        if (episode.wasDelivered && !current.wasDelivered && current.subject == episode.subject) {
            // Already told before the restart: the saved episode goes on, as seen until now.
            const Date confirmed = std::max(current.lastConfirmed, episode.lastConfirmed);
            current = episode;
            current.lastConfirmed = confirmed;
        } else if (episode.wasDelivered && GlucoseAlert::idFor(kind, episode.start) != GlucoseAlert::idFor(kind, current.start)) {
            keepToWithdraw(merged, kind, GlucoseAlert::idFor(kind, episode.start));
        }
    }
    return merged;
}

} // namespace CorlaEngine
