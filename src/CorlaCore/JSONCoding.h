#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/Patient.h"
#include "CorlaCore/SensorInfo.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaCore/TrendArrow.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

// The JSON forms of the domain values, as stored in the history and carried in notifications.
// Reading ignores unknown keys; a missing required key, a value of the wrong kind, or an
// optional key whose value its type does not accept fails the whole value.
namespace corla {

/// How the enclosing document writes instants: a JSON number of seconds since 1970 (history
/// files) or since 2001-01-01T00:00:00Z (what travels in notifications). Fractions allowed.
enum class JSONDateForm {
    secondsSince1970,
    secondsSinceReferenceDate,
};

/// Why a JSON value could not be read. `path` names where, from the value that was decoded
/// (e.g. "sensor.lifetime"; empty for the value itself). No input text is quoted.
struct JSONDecodingError {
    std::string path;
    std::string reason;

    /// The same error seen from an enclosing object, under `key`.
    JSONDecodingError inside(std::string_view key) const;
    /// "path: reason", or the reason alone at the top.
    std::string message() const;

    friend bool operator==(const JSONDecodingError&, const JSONDecodingError&) = default;
};

template <typename T>
using Decoded = std::expected<T, JSONDecodingError>;

nlohmann::json encodeDate(Date date, JSONDateForm form);
Decoded<Date> decodeDate(const nlohmann::json& json, JSONDateForm form);

nlohmann::json toJSON(GlucoseUnit unit);
nlohmann::json toJSON(GlucoseUnitPreference preference);
nlohmann::json toJSON(TrendArrow trend);
nlohmann::json toJSON(RangeStatus status);
nlohmann::json toJSON(const TargetRange& range);
nlohmann::json toJSON(const GlucoseReading& reading, JSONDateForm form = JSONDateForm::secondsSince1970);
nlohmann::json toJSON(const SensorInfo& sensor, JSONDateForm form = JSONDateForm::secondsSince1970);
nlohmann::json toJSON(const Patient& patient, JSONDateForm form = JSONDateForm::secondsSince1970);

/// Reads a value of type T (one of the types `toJSON` writes). `form` matters only for
/// values that hold instants.
template <typename T>
Decoded<T> fromJSON(const nlohmann::json& json, JSONDateForm form = JSONDateForm::secondsSince1970);

template <> Decoded<GlucoseUnit> fromJSON<GlucoseUnit>(const nlohmann::json&, JSONDateForm);
template <> Decoded<GlucoseUnitPreference> fromJSON<GlucoseUnitPreference>(const nlohmann::json&, JSONDateForm);
template <> Decoded<TrendArrow> fromJSON<TrendArrow>(const nlohmann::json&, JSONDateForm);
template <> Decoded<RangeStatus> fromJSON<RangeStatus>(const nlohmann::json&, JSONDateForm);
template <> Decoded<TargetRange> fromJSON<TargetRange>(const nlohmann::json&, JSONDateForm);
template <> Decoded<GlucoseReading> fromJSON<GlucoseReading>(const nlohmann::json&, JSONDateForm);
template <> Decoded<SensorInfo> fromJSON<SensorInfo>(const nlohmann::json&, JSONDateForm);
template <> Decoded<Patient> fromJSON<Patient>(const nlohmann::json&, JSONDateForm);

} // namespace corla
