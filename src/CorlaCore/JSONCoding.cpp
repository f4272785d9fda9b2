/*
 * Writes the domain types as JSON and reads them back, reporting bad input as a returned error
 * with a path instead of an exception. Small readers check a value's kind before extracting it;
 * required and optional look up a member, run a reader on it and put the member's key in front of
 * any error, so the path grows from the inside out. The object decoders chain these steps and stop
 * at the first failure. Encoders leave out absent optionals, which the decoders accept as absent.
 * Dates must be read with the same form they were written in.
 */
#include "CorlaCore/JSONCoding.h"

#include <cmath>
#include <type_traits>
#include <utility>

namespace corla {

using nlohmann::json;

// Builds a new error whose path starts with key and whose reason is unchanged. The path "lifetime"
// inside "sensor" becomes "sensor.lifetime", while "[2].date" inside "readings" becomes
// "readings[2].date", since an index takes no dot.
JSONDecodingError JSONDecodingError::inside(std::string_view key) const
{
    std::string outer(key);
    if (!path.empty()) {
        outer += (path.front() == '[' ? "" : ".") + path;
    }
    return {std::move(outer), reason};
}

std::string JSONDecodingError::message() const
{
    // A failure at the top level has no path and shows its reason alone; otherwise the text reads
    // like "targetRange.low: missing required key".
    return path.empty() ? reason : path + ": " + reason;
}

namespace {

// Starts with an empty path because a reader doesn't know which member it was given; the callers
// add the keys on the way out.
std::unexpected<JSONDecodingError> failure(std::string reason)
{
    return std::unexpected(JSONDecodingError{"", std::move(reason)});
}

Decoded<double> decodeNumber(const json& value)
{
    // Accepts whole and fractional numbers alike, so 120 and 120.0 both read as 120. The check
    // comes first because get throws on a mismatched kind.
    if (!value.is_number()) {
        return failure("expected a number");
    }
    return value.get<double>();
}

Decoded<std::string> decodeText(const json& value)
{
    if (!value.is_string()) {
        return failure("expected a text");
    }
    return value.get<std::string>();
}

/// An integer, also when written as a number with a zero fraction (3.0).
Decoded<std::int64_t> decodeInteger(const json& value)
{
    // The library counts unsigned values as integers too. They are excluded here so that they
    // reach the range check below.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        // Anything above 9223372036854775807 would not survive the cast to a signed integer.
        if (unsignedValue > static_cast<std::uint64_t>(INT64_MAX)) {
            return failure("integer out of range");
        }
        return static_cast<std::int64_t>(unsignedValue);
    }
    if (value.is_number_float()) {
        // 3.0 reads as 3, while 3.5 fails the trunc test. NaN is unequal to itself and infinities
        // lie outside the bounds, so neither reaches the cast, which would be undefined for them.
        const double number = value.get<double>();
        // Range-checked before the conversion; 2^63 itself does not fit.
        if (std::trunc(number) == number && number >= -9'223'372'036'854'775'808.0 &&
            number < 9'223'372'036'854'775'808.0) {
            return static_cast<std::int64_t>(number);
        }
        return failure("expected an integer");
    }
    return failure("expected an integer");
}

/// A case of a text-backed enumeration, read by its raw value with `parse`.
template <typename Parse>
auto decodeRawValue(const json& value, Parse parse, const char* what)
    -> Decoded<typename std::invoke_result_t<Parse, std::string_view>::value_type>
{
    // A value that isn't a text fails with the text reader's own message; only a text that parse
    // doesn't know is reported as "not a ...".
    Decoded<std::string> text = decodeText(value);
    if (!text) {
        return std::unexpected(text.error());
    }
    if (const auto found = parse(*text)) {
        return *found;
    }
    return failure(std::string("not a ") + what);
}

// On success the pointer refers to the caller's value and owns nothing. The decoders use only the
// success test. Without it, a lookup in a number or text would find nothing and be reported as a
// missing key.
Decoded<const json*> requireObject(const json& value)
{
    if (!value.is_object()) {
        return failure("expected an object");
    }
    return &value;
}

/// The member `key`, failing when it is missing.
template <typename T, typename Read>
Decoded<T> required(const json& object, std::string_view key, Read read)
{
    // A null member counts as present and goes to the reader, so {"low": null} fails with "low:
    // expected a number", not as a missing key.
    const auto found = object.find(key);
    if (found == object.end()) {
        return std::unexpected(JSONDecodingError{std::string(key), "missing required key"});
    }
    Decoded<T> value = read(*found);
    if (!value) {
        return std::unexpected(value.error().inside(key));
    }
    return value;
}

/// The member `key`; missing or null reads as absent, anything else must read as a T.
template <typename T, typename Read>
Decoded<std::optional<T>> optional(const json& object, std::string_view key, Read read)
{
    // The result has two layers: the outer one tells whether reading failed, the inner one whether
    // the member was there. A present member of the wrong kind is an error and isn't quietly
    // treated as absent.
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return std::optional<T>{};
    }
    Decoded<T> value = read(*found);
    if (!value) {
        return std::unexpected(value.error().inside(key));
    }
    return std::optional<T>(std::move(*value));
}

} // namespace

json encodeDate(Date date, JSONDateForm form)
{
    // Any form other than secondsSinceReferenceDate writes the date's number unchanged.
    return form == JSONDateForm::secondsSinceReferenceDate ? referenceSeconds(date) : date;
}

Decoded<Date> decodeDate(const json& value, JSONDateForm form)
{
    Decoded<double> number = decodeNumber(value);
    if (!number) {
        return std::unexpected(number.error());
    }
    // Reverses encodeDate. The number itself doesn't reveal its form, so a mismatched form yields
    // a wrong date without an error.
    return form == JSONDateForm::secondsSinceReferenceDate ? dateFromReferenceSeconds(*number) : *number;
}

json toJSON(GlucoseUnit unit)
{
    return std::string(rawValue(unit));
}

json toJSON(GlucoseUnitPreference preference)
{
    return std::string(rawValue(preference));
}

json toJSON(TrendArrow trend)
{
    // Written as the arrow's raw number, unlike the other enumerations, which are written as
    // texts; fromJSON<TrendArrow> accordingly reads an integer.
    return rawValue(trend);
}

json toJSON(RangeStatus status)
{
    return std::string(rawValue(status));
}

json toJSON(const TargetRange& range)
{
    return json{{"low", range.low}, {"high", range.high}};
}

json toJSON(const GlucoseReading& reading, JSONDateForm form)
{
    json object{{"date", encodeDate(reading.date, form)}, {"mgdL", reading.mgdL}};
    // No trend means no key. TrendArrow::unknown is a present value and is written, so the two
    // stay distinct after reading back.
    if (reading.trend) {
        object["trend"] = toJSON(*reading.trend);
    }
    return object;
}

json toJSON(const SensorInfo& sensor, JSONDateForm form)
{
    // Starts as an explicit empty object, then gains the optional keys only when they have values.
    json object = json::object();
    if (sensor.serialNumber) {
        object["serialNumber"] = *sensor.serialNumber;
    }
    if (sensor.activatedAt) {
        object["activatedAt"] = encodeDate(*sensor.activatedAt, form);
    }
    // Written unconditionally, because the decoder requires both lifetime and warmup.
    object["lifetime"] = sensor.lifetime;
    object["warmup"] = sensor.warmup;
    return object;
}

json toJSON(const Patient& patient, JSONDateForm form)
{
    json object{
        {"id", patient.id},
        {"firstName", patient.firstName},
        {"lastName", patient.lastName},
        {"targetRange", toJSON(patient.targetRange)},
    };
    if (patient.accountUnit) {
        object["accountUnit"] = toJSON(*patient.accountUnit);
    }
    if (patient.sensor) {
        // The form is passed on because the sensor's activation date is the only date inside a
        // patient.
        object["sensor"] = toJSON(*patient.sensor, form);
    }
    return object;
}

template <>
Decoded<GlucoseUnit> fromJSON<GlucoseUnit>(const json& value, JSONDateForm)
{
    return decodeRawValue(value, glucoseUnitFromRawValue, "glucose unit");
}

template <>
Decoded<GlucoseUnitPreference> fromJSON<GlucoseUnitPreference>(const json& value, JSONDateForm)
{
    return decodeRawValue(value, glucoseUnitPreferenceFromRawValue, "glucose unit preference");
}

template <>
Decoded<TrendArrow> fromJSON<TrendArrow>(const json& value, JSONDateForm)
{
    // Going through decodeInteger means an arrow stored as 2.0 reads like 2, while the text "2"
    // fails.
    Decoded<std::int64_t> number = decodeInteger(value);
    if (!number) {
        return std::unexpected(number.error());
    }
    // A whole number that matches no arrow is an error, not an absent trend.
    if (const auto trend = trendArrowFromRawValue(*number)) {
        return *trend;
    }
    return failure("not a trend arrow");
}

template <>
Decoded<RangeStatus> fromJSON<RangeStatus>(const json& value, JSONDateForm)
{
    return decodeRawValue(value, rangeStatusFromRawValue, "range status");
}

template <>
Decoded<TargetRange> fromJSON<TargetRange>(const json& value, JSONDateForm)
{
    // Only the success of the check is used; the members are then read from value itself.
    if (auto object = requireObject(value); !object) {
        return std::unexpected(object.error());
    }
    // Low is read before high, so when both are bad the error names low.
    const auto low = required<double>(value, "low", decodeNumber);
    if (!low) {
        return std::unexpected(low.error());
    }
    const auto high = required<double>(value, "high", decodeNumber);
    if (!high) {
        return std::unexpected(high.error());
    }
    // Stored ranges are taken as they stand, even when out of order.
    return TargetRange::asGiven(*low, *high);
}

template <>
Decoded<GlucoseReading> fromJSON<GlucoseReading>(const json& value, JSONDateForm form)
{
    if (auto object = requireObject(value); !object) {
        return std::unexpected(object.error());
    }
    // The lookup helpers call a reader with the member alone, so the date form is captured here.
    const auto readDate = [form](const json& member) { return decodeDate(member, form); };
    const auto date = required<Date>(value, "date", readDate);
    if (!date) {
        return std::unexpected(date.error());
    }
    const auto mgdL = required<double>(value, "mgdL", decodeNumber);
    if (!mgdL) {
        return std::unexpected(mgdL.error());
    }
    // The lambda leaves out the date form, which an arrow doesn't use. A bad trend rejects the
    // whole reading: its error comes back with the path "trend".
    const auto trend = optional<TrendArrow>(value, "trend", [](const json& member) {
        return fromJSON<TrendArrow>(member);
    });
    if (!trend) {
        return std::unexpected(trend.error());
    }
    return GlucoseReading{.date = *date, .mgdL = *mgdL, .trend = *trend};
}

template <>
Decoded<SensorInfo> fromJSON<SensorInfo>(const json& value, JSONDateForm form)
{
    if (auto object = requireObject(value); !object) {
        return std::unexpected(object.error());
    }
    // Not const, so that the text can be moved into the result below instead of copied.
    auto serialNumber = optional<std::string>(value, "serialNumber", decodeText);
    if (!serialNumber) {
        return std::unexpected(serialNumber.error());
    }
    const auto readDate = [form](const json& member) { return decodeDate(member, form); };
    const auto activatedAt = optional<Date>(value, "activatedAt", readDate);
    if (!activatedAt) {
        return std::unexpected(activatedAt.error());
    }
    // Both durations must be present; a sensor object without a lifetime fails with "lifetime:
    // missing required key".
    const auto lifetime = required<double>(value, "lifetime", decodeNumber);
    if (!lifetime) {
        return std::unexpected(lifetime.error());
    }
    const auto warmup = required<double>(value, "warmup", decodeNumber);
    if (!warmup) {
        return std::unexpected(warmup.error());
    }
    return SensorInfo{
        .serialNumber = std::move(*serialNumber),
        .activatedAt = *activatedAt,
        .lifetime = *lifetime,
        .warmup = *warmup,
    };
}

template <>
Decoded<Patient> fromJSON<Patient>(const json& value, JSONDateForm form)
{
    if (auto object = requireObject(value); !object) {
        return std::unexpected(object.error());
    }
    auto id = required<std::string>(value, "id", decodeText);
    if (!id) {
        return std::unexpected(id.error());
    }
    auto firstName = required<std::string>(value, "firstName", decodeText);
    if (!firstName) {
        return std::unexpected(firstName.error());
    }
    auto lastName = required<std::string>(value, "lastName", decodeText);
    if (!lastName) {
        return std::unexpected(lastName.error());
    }
    // The inner decoder names its own member and this call adds the outer key, giving paths such
    // as "targetRange.high".
    const auto targetRange = required<TargetRange>(value, "targetRange", [](const json& member) {
        return fromJSON<TargetRange>(member);
    });
    if (!targetRange) {
        return std::unexpected(targetRange.error());
    }
    // A missing or null unit leaves the account without one, but an unknown text such as "mg/dL"
    // fails the whole patient, because only the raw values are accepted.
    const auto accountUnit = optional<GlucoseUnit>(value, "accountUnit", [](const json& member) {
        return fromJSON<GlucoseUnit>(member);
    });
    if (!accountUnit) {
        return std::unexpected(accountUnit.error());
    }
    // The form must be handed down here, or the activation date would be read in the default form.
    // A malformed sensor rejects the patient; only a missing or null one reads as absent.
    auto sensor = optional<SensorInfo>(value, "sensor", [form](const json& member) {
        return fromJSON<SensorInfo>(member, form);
    });
    if (!sensor) {
        return std::unexpected(sensor.error());
    }
    // Reached only after every member has been read, so each dereference has a value and no partly
    // filled patient is returned. The texts and the sensor are moved because the locals aren't
    // used again.
    return Patient{
        .id = std::move(*id),
        .firstName = std::move(*firstName),
        .lastName = std::move(*lastName),
        .targetRange = *targetRange,
        .accountUnit = *accountUnit,
        .sensor = std::move(*sensor),
    };
}

} // namespace corla
