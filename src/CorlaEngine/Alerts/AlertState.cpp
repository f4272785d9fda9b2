/*
 * Writes the alert engine's memory as JSON, reads it back and hashes it. The caller's date form is
 * handed down from the state to each episode and snooze, so a document must be read with the same
 * form it was written in. Reading builds the result step by step and returns the first error with
 * the path to the member at fault, so a caller gets either a whole state or none. Kinds are stored
 * under their raw value names, and names that no longer match a kind are passed over.
 */
#include "CorlaEngine/Alerts/AlertState.h"

#include "CorlaCore/Hashing.h"
#include "CorlaEngine/Alerts/AlertJSONCoding.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace CorlaEngine {

namespace {

using json = nlohmann::json;
using corla::hashCombine;
using corla::hashDouble;

using corla::Decoded;
using corla::JSONDateForm;
using corla::JSONDecodingError;

using AlertJSONCoding::dateMember;

// A whole count that fits in 64 bits, or none (strings, fractions, out-of-range numbers).
std::optional<std::int64_t> readCount(const json& value)
{
    // The library counts unsigned numbers as integers too, so this branch sees both. A value above
    // INT64_MAX must be refused here, because the conversion below would turn it into a negative
    // count.
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            return std::nullopt;
        return value.get<std::int64_t>();
    }
    // A count may also arrive written as a fraction: 3.0 reads as 3, while 2.5 gives none. The
    // bounds lie just inside the 64-bit range (about 9.22e18), since casting a double outside that
    // range is undefined.
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9.2e18 && d <= 9.2e18)
            return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

} // namespace

AlertState::Episode::Episode(Date start, Date lastConfirmed, std::optional<Date> lastAlerted,
                             std::optional<std::string> subject, std::optional<std::int64_t> alertCount,
                             std::optional<GlucoseAlertKind> escalation, std::optional<bool> wasDelivered)
    : start(start)
    , lastConfirmed(lastConfirmed)
    , lastAlerted(lastAlerted)
    , subject(std::move(subject))
    , alertCount(alertCount.value_or(lastAlerted ? 1 : 0))
    , escalation(escalation)
    , wasDelivered(wasDelivered.value_or(lastAlerted.has_value()))
{
}

json AlertState::Episode::toJSON(JSONDateForm form) const
{
    // Each inner list is a pair that begins with a string, which makes the library build an object
    // and not an array.
    json object = {{"start", corla::encodeDate(start, form)}, {"lastConfirmed", corla::encodeDate(lastConfirmed, form)}, {"alertCount", alertCount},
                   {"delivered", wasDelivered}};
    // The optional members are left out when empty, never written as null; fromJSON reads a
    // missing member as none.
    if (lastAlerted)
        object["lastAlerted"] = corla::encodeDate(*lastAlerted, form);
    if (subject)
        object["subject"] = *subject;
    if (escalation)
        object["escalation"] = std::string(rawValue(*escalation));
    return object;
}

// Works with three degrees of strictness. The start and last confirmed dates must be present and
// readable. The last alerted date and the subject may be missing or null, but a value of the wrong
// form fails the episode. The alert count, escalation and delivered flag never fail: an unreadable
// one counts as missing.
Decoded<AlertState::Episode> AlertState::Episode::fromJSON(const json& object, JSONDateForm form)
{
    if (!object.is_object())
        return std::unexpected(JSONDecodingError{"", "not an object"});
    auto start = dateMember(object, "start", form);
    if (!start)
        return std::unexpected(start.error());
    auto lastConfirmed = dateMember(object, "lastConfirmed", form);
    if (!lastConfirmed)
        return std::unexpected(lastConfirmed.error());

    std::optional<Date> lastAlerted;
    if (auto it = object.find("lastAlerted"); it != object.end() && !it->is_null()) {
        auto date = corla::decodeDate(*it, form);
        if (!date)
            return std::unexpected(date.error().inside("lastAlerted"));
        lastAlerted = *date;
    }
    std::optional<std::string> subject;
    if (auto it = object.find("subject"); it != object.end() && !it->is_null()) {
        if (!it->is_string())
            return std::unexpected(JSONDecodingError{"subject", "not a string"});
        subject = it->get<std::string>();
    }
    // The count stays empty when it is missing or unreadable, so that the constructor can tell
    // this from a stored 0.
    std::optional<std::int64_t> alertCount;
    if (auto it = object.find("alertCount"); it != object.end())
        alertCount = readCount(*it);
    std::optional<GlucoseAlertKind> escalation;
    if (auto it = object.find("escalation"); it != object.end() && it->is_string())
        escalation = alertKindFromRawValue(it->get_ref<const std::string&>());
    std::optional<bool> delivered;
    if (auto it = object.find("delivered"); it != object.end() && it->is_boolean())
        delivered = it->get<bool>();

    // The constructor fills the gaps. An episode with a last alerted date, a count of "2" (a
    // string) and no delivered flag comes back with count 1 and delivered true; without that date
    // it gets 0 and false.
    return Episode(*start, *lastConfirmed, lastAlerted, std::move(subject), alertCount, escalation, delivered);
}

AlertState::AlertState(std::map<GlucoseAlertKind, Episode> episodes, std::map<GlucoseAlertKind, Date> snoozedUntil,
                       std::map<GlucoseAlertKind, std::vector<std::string>> unresolvedAlerts)
    : episodes(std::move(episodes))
    , snoozedUntil(std::move(snoozedUntil))
    , unresolvedAlerts(std::move(unresolvedAlerts))
{
}

bool AlertState::isSnoozed(GlucoseAlertKind kind, Date date) const
{
    auto it = snoozedUntil.find(kind);
    return it != snoozedUntil.end() && it->second > date;
}

bool AlertState::isEmpty() const
{
    return episodes.empty() && snoozedUntil.empty() && unresolvedAlerts.empty();
}

// Only open episodes count here; a kind that is merely snoozed or has unresolved alerts is not
// active.
std::set<GlucoseAlertKind> AlertState::activeKinds() const
{
    std::set<GlucoseAlertKind> kinds;
    for (const auto& [kind, episode] : episodes)
        kinds.insert(kind);
    return kinds;
}

json AlertState::toJSON(JSONDateForm form) const
{
    // Starting from an explicit object makes an empty map come out as {}; a default JSON value
    // would come out as null.
    json episodesJSON = json::object();
    for (const auto& [kind, episode] : episodes)
        episodesJSON[std::string(rawValue(kind))] = episode.toJSON(form);
    json snoozes = json::object();
    for (const auto& [kind, end] : snoozedUntil)
        snoozes[std::string(rawValue(kind))] = corla::encodeDate(end, form);
    json object = {{"episodes", std::move(episodesJSON)}, {"snoozedUntil", std::move(snoozes)}};
    if (!unresolvedAlerts.empty()) {
        json unresolved = json::object();
        for (const auto& [kind, ids] : unresolvedAlerts)
            unresolved[std::string(rawValue(kind))] = ids;
        object["unresolved"] = std::move(unresolved);
    }
    return object;
}

// A missing or null "episodes" or "snoozedUntil" leaves that map empty, but one of another type
// fails the whole state.
Decoded<AlertState> AlertState::fromJSON(const json& object, JSONDateForm form)
{
    if (!object.is_object())
        return std::unexpected(JSONDecodingError{"", "not an object"});
    AlertState state;

    if (auto it = object.find("episodes"); it != object.end() && !it->is_null()) {
        if (!it->is_object())
            return std::unexpected(JSONDecodingError{"episodes", "not an object"});
        for (const auto& [name, value] : it->items()) {
            auto kind = alertKindFromRawValue(name);
            // The skip comes before the value is decoded, so an entry under an unknown name cannot
            // fail the reading, whatever it holds.
            if (!kind)
                continue;
            auto episode = Episode::fromJSON(value, form);
            // One unreadable episode fails the whole state. The path grows from the inside out:
            // the member, then the kind's name, then "episodes".
            if (!episode)
                return std::unexpected(episode.error().inside(name).inside("episodes"));
            state.episodes.emplace(*kind, std::move(*episode));
        }
    }
    if (auto it = object.find("snoozedUntil"); it != object.end() && !it->is_null()) {
        if (!it->is_object())
            return std::unexpected(JSONDecodingError{"snoozedUntil", "not an object"});
        for (const auto& [name, value] : it->items()) {
            auto kind = alertKindFromRawValue(name);
            if (!kind)
                continue;
            auto end = corla::decodeDate(value, form);
            if (!end)
                return std::unexpected(end.error().inside(name).inside("snoozedUntil"));
            // A snooze that is already over is kept as it stands, as no current time is known
            // here; isSnoozed compares the end with the date it is given.
            state.snoozedUntil.emplace(*kind, *end);
        }
    }
    // Unresolved alerts are a convenience: anything unreadable here is dropped whole.
    if (auto it = object.find("unresolved"); it != object.end() && it->is_object()) {
        // The lists are gathered apart and moved into the state only at the end, so a bad entry
        // found late leaves no half-filled map behind. With one kind holding two good ids and
        // another holding a number, both are dropped.
        std::map<GlucoseAlertKind, std::vector<std::string>> unresolved;
        bool readable = true;
        for (const auto& [name, value] : it->items()) {
            auto kind = alertKindFromRawValue(name);
            if (!kind)
                continue;
            if (!value.is_array()) {
                readable = false;
                break;
            }
            std::vector<std::string> ids;
            for (const auto& id : value) {
                if (!id.is_string()) {
                    readable = false;
                    break;
                }
                ids.push_back(id.get<std::string>());
            }
            // The break on a bad id leaves only the inner loop; this check ends the outer one as
            // well.
            if (!readable)
                break;
            unresolved.emplace(*kind, std::move(ids));
        }
        if (readable)
            state.unresolvedAlerts = std::move(unresolved);
    }
    return state;
}

std::size_t hashValue(const AlertState::Episode& e)
{
    std::size_t seed = 0;
    hashCombine(seed, hashDouble(e.start));
    hashCombine(seed, hashDouble(e.lastConfirmed));
    hashCombine(seed, corla::hashOptional(e.lastAlerted, hashDouble));
    hashCombine(seed, corla::hashOptional(e.subject, std::hash<std::string>{}));
    hashCombine(seed, std::hash<std::int64_t>{}(e.alertCount));
    // The shift by one keeps a kind whose numeric value is 0 apart from no escalation at all.
    hashCombine(seed, e.escalation ? std::size_t(*e.escalation) + 1 : 0);
    hashCombine(seed, e.wasDelivered ? 1 : 2);
    return seed;
}

// The maps iterate in key order, so two states with the same entries hash alike however they were
// filled.
std::size_t hashValue(const AlertState& s)
{
    std::size_t seed = 0;
    for (const auto& [kind, episode] : s.episodes) {
        hashCombine(seed, std::size_t(kind));
        hashCombine(seed, hashValue(episode));
    }
    // The fixed values mixed in between the maps mark where one ends and the next begins, so that
    // entries of neighbouring maps do not simply run together.
    hashCombine(seed, 0x51);
    for (const auto& [kind, end] : s.snoozedUntil) {
        hashCombine(seed, std::size_t(kind));
        hashCombine(seed, hashDouble(end));
    }
    hashCombine(seed, 0x52);
    for (const auto& [kind, ids] : s.unresolvedAlerts) {
        hashCombine(seed, std::size_t(kind));
        for (const auto& id : ids)
            hashCombine(seed, std::hash<std::string>{}(id));
    }
    return seed;
}

} // namespace CorlaEngine
