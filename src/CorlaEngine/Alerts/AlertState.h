#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/JSONCoding.h"
#include "CorlaEngine/Alerts/GlucoseAlertKind.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace CorlaEngine {

using corla::Date;

// The alert engine's memory between two evaluations: the open episode of each kind, the end
// of each kind's snooze, and the ids of delivered alerts whose episodes timed out and still
// wait to be withdrawn.
struct AlertState {
    // The life of one alert condition of one kind.
    struct Episode {
        Date start = 0;
        Date lastConfirmed = 0;
        std::optional<Date> lastAlerted;
        std::optional<std::string> subject;
        std::int64_t alertCount = 0;
        std::optional<GlucoseAlertKind> escalation;
        bool wasDelivered = false;

        Episode() = default;
        // A missing alert count becomes 1 when the episode has alerted, else 0; a missing
        // delivered flag becomes true when it has alerted, else false.
        Episode(Date start, Date lastConfirmed, std::optional<Date> lastAlerted = std::nullopt,
                std::optional<std::string> subject = std::nullopt,
                std::optional<std::int64_t> alertCount = std::nullopt,
                std::optional<GlucoseAlertKind> escalation = std::nullopt,
                std::optional<bool> wasDelivered = std::nullopt);

        // Dates take the form of the enclosing document; the history state file counts from 1970.
        nlohmann::json toJSON(corla::JSONDateForm form = corla::JSONDateForm::secondsSince1970) const;
        static corla::Decoded<Episode> fromJSON(const nlohmann::json& json,
                                                corla::JSONDateForm form = corla::JSONDateForm::secondsSince1970);

        bool operator==(const Episode&) const = default;
    };

    std::map<GlucoseAlertKind, Episode> episodes;
    std::map<GlucoseAlertKind, Date> snoozedUntil;
    std::map<GlucoseAlertKind, std::vector<std::string>> unresolvedAlerts;

    AlertState() = default;
    AlertState(std::map<GlucoseAlertKind, Episode> episodes, std::map<GlucoseAlertKind, Date> snoozedUntil,
               std::map<GlucoseAlertKind, std::vector<std::string>> unresolvedAlerts);

    // True when the kind's snooze ends later than `date`; at the end itself it is over.
    bool isSnoozed(GlucoseAlertKind kind, Date date) const;
    bool isEmpty() const;
    std::set<GlucoseAlertKind> activeKinds() const;

    // {"episodes": {...}, "snoozedUntil": {...}, "unresolved": {...}}; "unresolved" only when a
    // kind has a list. Reading skips member names that are not kind raw values; an unreadable
    // "unresolved" gives none and never fails.
    nlohmann::json toJSON(corla::JSONDateForm form = corla::JSONDateForm::secondsSince1970) const;
    static corla::Decoded<AlertState> fromJSON(const nlohmann::json& json,
                                               corla::JSONDateForm form = corla::JSONDateForm::secondsSince1970);

    bool operator==(const AlertState&) const = default;
};

std::size_t hashValue(const AlertState::Episode& episode);
std::size_t hashValue(const AlertState& state);

} // namespace CorlaEngine

template <>
struct std::hash<CorlaEngine::AlertState::Episode> {
    std::size_t operator()(const CorlaEngine::AlertState::Episode& e) const { return CorlaEngine::hashValue(e); }
};
template <>
struct std::hash<CorlaEngine::AlertState> {
    std::size_t operator()(const CorlaEngine::AlertState& s) const { return CorlaEngine::hashValue(s); }
};
