/*
 * Converts alerts and their limits to JSON and back, derives the id of an alert episode, and
 * hashes alerts for unordered containers. Decoding works from the outside in: the alert decoder
 * reads its members through small typed helpers, passes nested objects to their own decoders, and
 * returns at the first failure with an error naming the member, so a partly filled alert never
 * gets out. Writer and reader must be given the same date form, because no member of the JSON says
 * which one was used.
 */
#include "CorlaEngine/Alerts/GlucoseAlert.h"

#include "CorlaCore/Hashing.h"
#include "CorlaEngine/Alerts/AlertJSONCoding.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace CorlaEngine {

namespace {

using json = nlohmann::json;
using corla::Decoded;
using corla::JSONDateForm;
using corla::JSONDecodingError;

// The member names that select a variant case. A name written by toJSON but absent here could not
// be read back, and a name added here without its own branch in fromJSON would be read as a
// duration.
const char* const thresholdKeys[] = {"glucose", "forecast", "rate", "duration"};

// Integers pass as well as fractions, so 70 and 70.0 both give 70.0. A null member is present but
// not numeric, and so fails as "not a number" rather than "missing".
Decoded<double> number(const json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end())
        return std::unexpected(JSONDecodingError{key, "missing"});
    if (!it->is_number())
        return std::unexpected(JSONDecodingError{key, "not a number"});
    return it->get<double>();
}

Decoded<std::string> string(const json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end())
        return std::unexpected(JSONDecodingError{key, "missing"});
    if (!it->is_string())
        return std::unexpected(JSONDecodingError{key, "not a string"});
    return it->get<std::string>();
}

// Checks the JSON type before the name, so the two mistakes give different errors: 5 is "not a
// string", while "Low" is "not an alert kind" because letter case counts.
Decoded<GlucoseAlertKind> kindMember(const json& object, const char* key)
{
    auto text = string(object, key);
    if (!text)
        return std::unexpected(text.error());
    auto kind = alertKindFromRawValue(*text);
    if (!kind)
        return std::unexpected(JSONDecodingError{key, "not an alert kind"});
    return *kind;
}

using AlertJSONCoding::dateMember;

} // namespace

json AlertThreshold::toJSON() const
{
    // The doubled braces matter: nlohmann turns a list into an object only if each element is a
    // pair starting with a string. A lone {"mgdL", 70} would become a two-element array.
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Glucose>)
                return {{"glucose", {{"mgdL", v.mgdL}}}};
            else if constexpr (std::is_same_v<T, Forecast>)
                return {{"forecast", {{"mgdL", v.mgdL}, {"horizon", v.horizon}}}};
            else if constexpr (std::is_same_v<T, Rate>)
                return {{"rate", {{"mgdLPerMinute", v.mgdLPerMinute}}}};
            else
                return {{"duration", {{"_0", v.seconds}}}};
        },
        value);
}

Decoded<AlertThreshold> AlertThreshold::fromJSON(const json& object)
{
    if (!object.is_object())
        return std::unexpected(JSONDecodingError{"", "not an object"});
    const char* found = nullptr;
    int count = 0;
    // Looks at all the names instead of stopping at the first match, so an object holding both
    // glucose and rate is refused rather than read as glucose. A known name with a null value
    // counts too, then fails the payload check.
    for (const char* key : thresholdKeys) {
        if (object.contains(key)) {
            found = key;
            ++count;
        }
    }
    if (count != 1)
        return std::unexpected(JSONDecodingError{"", "Invalid number of keys found, expected one."});
    const json& payload = object.at(found);
    if (!payload.is_object())
        return std::unexpected(JSONDecodingError{found, "not an object"});
    // A string_view makes the comparisons below compare text; == between two char pointers would
    // compare addresses.
    const std::string_view key = found;
    // Wraps a payload error in the case name, so a forecast without its horizon is reported as
    // horizon inside forecast.
    auto fail = [&](const JSONDecodingError& e) { return std::unexpected(e.inside(found)); };
    if (key == "glucose") {
        auto mgdL = number(payload, "mgdL");
        if (!mgdL)
            return fail(mgdL.error());
        return glucose(*mgdL);
    }
    if (key == "forecast") {
        auto mgdL = number(payload, "mgdL");
        if (!mgdL)
            return fail(mgdL.error());
        auto horizon = number(payload, "horizon");
        if (!horizon)
            return fail(horizon.error());
        return forecast(*mgdL, *horizon);
    }
    if (key == "rate") {
        auto r = number(payload, "mgdLPerMinute");
        if (!r)
            return fail(r.error());
        return rate(*r);
    }
    // Only duration can be left here, since found is one of the four names and the other three
    // have returned.
    auto seconds = number(payload, "_0");
    if (!seconds)
        return fail(seconds.error());
    return duration(*seconds);
}

// Rounding, range checks and cast must stay in this order, because casting a double that does not
// fit the integer type is undefined behaviour. 1800.5 gives 1801, -0.5 gives -1, and the
// infinities are caught by the range checks.
std::int64_t wholeSeconds(Date date)
{
    if (std::isnan(date))
        return 0;
    const double rounded = std::round(date); // halves away from zero
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (rounded >= limit)
        return std::numeric_limits<std::int64_t>::max();
    // Strictly less, unlike the upper test: -2^63 is itself the smallest 64-bit value and converts
    // exactly.
    if (rounded < -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

// Inside the initializers the names mean the parameters, not the members, so the snooze kind falls
// back to the kind passed in, whatever order the members are declared in.
GlucoseAlert::GlucoseAlert(std::string id, Kind kind, std::string title, std::string body,
                           std::optional<Threshold> threshold, std::optional<GlucoseReading> reading,
                           InterruptionLevel interruptionLevel, Date date, Date episodeStart, bool isRepeat,
                           std::optional<std::string> patientName, std::optional<Kind> snoozeKind)
    : id(std::move(id))
    , kind(kind)
    , title(std::move(title))
    , body(std::move(body))
    , threshold(std::move(threshold))
    , reading(reading)
    , interruptionLevel(interruptionLevel)
    , date(date)
    , episodeStart(episodeStart)
    , isRepeat(isRepeat)
    , patientName(std::move(patientName))
    , snoozeKind(snoozeKind.value_or(kind))
{
}

// Starts that round to the same second share an id: 1800.6 and 1801.4 both end in 1801. The same
// kind with a start of 1800.4 gets 1800 and counts as another episode.
std::string GlucoseAlert::idFor(Kind kind, Date episodeStart)
{
    return std::string(rawValue(kind)) + "." + std::to_string(wholeSeconds(episodeStart));
}

json GlucoseAlert::toJSON(JSONDateForm form) const
{
    json object = {
        {"id", id},
        {"kind", rawValue(kind)},
        {"title", title},
        {"body", body},
        {"interruptionLevel", rawValue(interruptionLevel)},
        {"date", corla::encodeDate(date, form)},
        {"episodeStart", corla::encodeDate(episodeStart, form)},
        {"isRepeat", isRepeat},
        {"snoozeKind", rawValue(snoozeKind)},
    };
    // Empty optionals are left out instead of being written as null; fromJSON accepts either form.
    if (threshold)
        object["threshold"] = threshold->toJSON();
    if (reading)
        object["reading"] = corla::toJSON(*reading, form);
    if (patientName)
        object["patientName"] = *patientName;
    return object;
}

Decoded<GlucoseAlert> GlucoseAlert::fromJSON(const json& object, JSONDateForm form)
{
    if (!object.is_object())
        return std::unexpected(JSONDecodingError{"", "not an object"});
    GlucoseAlert alert;
// Unwraps a decoded value into its target, or returns the error from the enclosing function. The
// do-while makes each use a single statement and keeps the name decoded local to it.
#define QB_TAKE(target, expression)                                                                                    \
    do {                                                                                                               \
        auto decoded = (expression);                                                                                   \
        if (!decoded)                                                                                                  \
            return std::unexpected(decoded.error());                                                                   \
        target = std::move(*decoded);                                                                                  \
    } while (false)
    // When several members are bad, this order decides which one is reported. The id is taken as
    // stored and not compared with what idFor would give for the kind and start.
    QB_TAKE(alert.id, string(object, "id"));
    QB_TAKE(alert.kind, kindMember(object, "kind"));
    QB_TAKE(alert.title, string(object, "title"));
    QB_TAKE(alert.body, string(object, "body"));
    // Absent and null both leave the threshold empty. Any other value has to decode, so a
    // malformed threshold rejects the whole alert instead of being dropped.
    if (auto it = object.find("threshold"); it != object.end() && !it->is_null()) {
        auto threshold = AlertThreshold::fromJSON(*it);
        if (!threshold)
            return std::unexpected(threshold.error().inside("threshold"));
        alert.threshold = *threshold;
    }
    if (auto it = object.find("reading"); it != object.end() && !it->is_null()) {
        auto reading = corla::fromJSON<GlucoseReading>(*it, form);
        if (!reading)
            return std::unexpected(reading.error().inside("reading"));
        alert.reading = *reading;
    }
    {
        auto level = string(object, "interruptionLevel");
        if (!level)
            return std::unexpected(level.error());
        auto parsed = interruptionLevelFromRawValue(*level);
        if (!parsed)
            return std::unexpected(JSONDecodingError{"interruptionLevel", "not an interruption level"});
        alert.interruptionLevel = *parsed;
    }
    QB_TAKE(alert.date, dateMember(object, "date", form));
    QB_TAKE(alert.episodeStart, dateMember(object, "episodeStart", form));
    {
        auto it = object.find("isRepeat");
        if (it == object.end())
            return std::unexpected(JSONDecodingError{"isRepeat", "missing"});
        // Numbers are not converted: 0 or 1 is refused here.
        if (!it->is_boolean())
            return std::unexpected(JSONDecodingError{"isRepeat", "not a Boolean"});
        alert.isRepeat = it->get<bool>();
    }
    if (auto it = object.find("patientName"); it != object.end() && !it->is_null()) {
        if (!it->is_string())
            return std::unexpected(JSONDecodingError{"patientName", "not a string"});
        alert.patientName = it->get<std::string>();
    }
    // Required here, although the constructor can derive it from the kind; toJSON always writes
    // it.
    QB_TAKE(alert.snoozeKind, kindMember(object, "snoozeKind"));
#undef QB_TAKE
    return alert;
}

std::size_t hashValue(const AlertThreshold& t)
{
    // Seeding with the case index makes glucose(70) and duration(70) start from different values
    // although they hold the same number.
    std::size_t seed = t.value.index();
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, AlertThreshold::Glucose>)
                corla::hashCombine(seed, corla::hashDouble(v.mgdL));
            else if constexpr (std::is_same_v<T, AlertThreshold::Forecast>) {
                corla::hashCombine(seed, corla::hashDouble(v.mgdL));
                corla::hashCombine(seed, corla::hashDouble(v.horizon));
            } else if constexpr (std::is_same_v<T, AlertThreshold::Rate>)
                corla::hashCombine(seed, corla::hashDouble(v.mgdLPerMinute));
            else
                corla::hashCombine(seed, corla::hashDouble(v.seconds));
        },
        t.value);
    return seed;
}

// Mixes in all twelve members that the defaulted == compares. Equal alerts must have equal hashes,
// so a member excluded from == would have to be removed here too, while one missing only here
// would merely cause more collisions.
std::size_t hashValue(const GlucoseAlert& a)
{
    std::size_t seed = std::hash<std::string>{}(a.id);
    corla::hashCombine(seed, std::size_t(a.kind));
    corla::hashCombine(seed, std::hash<std::string>{}(a.title));
    corla::hashCombine(seed, std::hash<std::string>{}(a.body));
    corla::hashCombine(seed, corla::hashOptional(a.threshold, [](const auto& t) { return hashValue(t); }));
    corla::hashCombine(seed, corla::hashOptional(a.reading, std::hash<GlucoseReading>{}));
    corla::hashCombine(seed, std::size_t(a.interruptionLevel));
    corla::hashCombine(seed, corla::hashDouble(a.date));
    corla::hashCombine(seed, corla::hashDouble(a.episodeStart));
    corla::hashCombine(seed, a.isRepeat ? 1 : 2);
    corla::hashCombine(seed, corla::hashOptional(a.patientName, std::hash<std::string>{}));
    corla::hashCombine(seed, std::size_t(a.snoozeKind));
    return seed;
}

} // namespace CorlaEngine
