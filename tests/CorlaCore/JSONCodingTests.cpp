/*
 * Checks that patients, sensors, readings and the enumerations in them pass to and from JSON
 * unchanged, and that bad input is refused with the path of the key at fault. Accepted documents
 * come mostly from fixture files, refused ones from inline text or from a good fixture changed in
 * one place. The constant samplePatient mirrors patient.json, so the two have to change together.
 * The date form is an argument of the call, since a bare number does not tell which epoch it
 * counts from.
 */
#include "CorlaCore/JSONCoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace corla;
using nlohmann::json;

namespace {

// EXPECT is used because the fatal ASSERT macros cannot stand in a function that returns a value.
// With a missing file the text stays empty and json::parse throws, so the test fails either way,
// but the file's name is reported first.
json fixture(const std::string& name)
{
    std::ifstream file(std::string(QB_TEST_DATA_DIR) + "/fixtures/" + name);
    EXPECT_TRUE(file.good()) << name;
    std::stringstream text;
    text << file.rdbuf();
    return json::parse(text.str());
}

// The .25 of a second and the 72.5 are exact in binary, so equality needs no tolerance.
const Patient samplePatient{
    .id = "b2f6e3d4-1c8a-4f0e-9d57-3a61c2e0f7a9",
    .firstName = "Aurane",
    .lastName = "Pellevoix",
    .targetRange = TargetRange(72.5, 165),
    .accountUnit = GlucoseUnit::mmolL,
    .sensor = SensorInfo{.serialNumber = "5QX0917KB3",
                         .activatedAt = 1'765'432'109.25,
                         .lifetime = 1'296'000,
                         .warmup = 3'600},
};

} // namespace

TEST(JSONForms, StoredPatientDecodesToExactValues)
{
    EXPECT_EQ(fromJSON<Patient>(fixture("patient.json")), samplePatient);

    // This document holds an empty first name and a range of 180 to 70. Both must come through as
    // they stand, and the two optionals must come out empty.
    const auto minimal = fromJSON<Patient>(fixture("patient-without-optionals.json"));
    ASSERT_TRUE(minimal.has_value()) << minimal.error().message();
    // asGiven matters here: TargetRange(180, 70) would sort its bounds and compare unequal. The
    // outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(*minimal, (Patient{.id = "42",
                                 .firstName = "",
                                 .lastName = "Pellevoix",
                                 .targetRange = TargetRange::asGiven(180, 70),
                                 .accountUnit = std::nullopt,
                                 .sensor = std::nullopt}));
}

TEST(JSONForms, ReadingsDecodeInTheDateFormOfTheirDocument)
{
    // A notification counts from 2001: 787,125,309.5 s after it is 1,765,432,509.5 s after 1970.
    const auto alerted = fromJSON<GlucoseReading>(fixture("reading-in-notification.json"),
                                                  JSONDateForm::secondsSinceReferenceDate);
    EXPECT_EQ(alerted, (GlucoseReading{.date = 1'765'432'509.5, .mgdL = 52, .trend = TrendArrow::fallingQuickly}));

    const auto stored = fromJSON<GlucoseReading>(fixture("reading-without-trend.json"));
    EXPECT_EQ(stored, (GlucoseReading{.date = 1'765'432'109, .mgdL = 118.4, .trend = std::nullopt}));
}

TEST(JSONForms, EnumerationFormsDecodeFromStoredSettings)
{
    // The object is const, and the const operator[] of nlohmann::json requires the key to exist,
    // so the four keys read below have to stay in the fixture.
    const json values = fixture("settings-values.json");
    EXPECT_EQ(fromJSON<GlucoseUnitPreference>(values["unitPreference"]), GlucoseUnitPreference::automatic);
    EXPECT_EQ(fromJSON<GlucoseUnit>(values["accountUnit"]), GlucoseUnit::mgdL);
    EXPECT_EQ(fromJSON<TrendArrow>(values["trend"]), TrendArrow::unknown);
    EXPECT_EQ(fromJSON<RangeStatus>(values["status"]), RangeStatus::urgentLow);
}

TEST(JSONForms, RoundTripInBothDateFormsAndWriteOptionalKeysOnlyWhenPresent)
{
    const GlucoseReading withTrend{.date = 1'765'432'109.125, .mgdL = 97.5, .trend = TrendArrow::rising};
    const GlucoseReading withoutTrend{.date = 1'765'432'409, .mgdL = 401};
    // Serial number and activation are left out, so this sensor carries no date and reads the same
    // in both forms.
    const SensorInfo bareSensor{.lifetime = 1'209'600, .warmup = 3'600};
    Patient bare = samplePatient;
    bare.accountUnit = std::nullopt;
    bare.sensor = std::nullopt;

    // Writing and reading must use the same form. A mismatch would shift each date by 978,307,200
    // s, the distance from 1970 to 2001.
    for (JSONDateForm form : {JSONDateForm::secondsSince1970, JSONDateForm::secondsSinceReferenceDate}) {
        SCOPED_TRACE(static_cast<int>(form));
        for (const GlucoseReading& reading : {withTrend, withoutTrend}) {
            // Through text, as a document would travel.
            EXPECT_EQ(fromJSON<GlucoseReading>(json::parse(toJSON(reading, form).dump()), form), reading);
        }
        EXPECT_EQ(fromJSON<SensorInfo>(json::parse(toJSON(bareSensor, form).dump()), form), bareSensor);
        EXPECT_EQ(fromJSON<Patient>(json::parse(toJSON(samplePatient, form).dump()), form), samplePatient);
        EXPECT_EQ(fromJSON<Patient>(json::parse(toJSON(bare, form).dump()), form), bare);
    }

    // Comparing the whole object also proves that no "trend" key was written, not even as null.
    // With no form given, toJSON counts from 1970.
    EXPECT_EQ(toJSON(withoutTrend), (json{{"date", 1'765'432'409.0}, {"mgdL", 401.0}}));
    // 1,765,432,109.125 − 978,307,200 = 787,124,909.125; an eighth of a second is exact in a
    // double, so plain equality holds.
    EXPECT_EQ(toJSON(withTrend, JSONDateForm::secondsSinceReferenceDate)["date"], 787'124'909.125);
    EXPECT_EQ(toJSON(bareSensor), (json{{"lifetime", 1'209'600.0}, {"warmup", 3'600.0}}));
    const json barePatient = toJSON(bare);
    EXPECT_FALSE(barePatient.contains("accountUnit"));
    EXPECT_FALSE(barePatient.contains("sensor"));
    EXPECT_EQ(toJSON(samplePatient)["accountUnit"], "mmolL");
    EXPECT_EQ(toJSON(samplePatient)["targetRange"], (json{{"low", 72.5}, {"high", 165.0}}));
}

TEST(JSONForms, MissingRequiredKeysWrongKindsAndUnacceptedOptionalsFailTheWholeValue)
{
    // path is the dotted key the error must name; it is empty when the value itself has the wrong
    // kind.
    struct Case {
        const char* what;
        const char* text;
        const char* path;
    };
    // An optional key that is present but unreadable fails the reading. A trend of 9 must not turn
    // into "no trend", which would hide the bad data.
    const Case readings[] = {
        {"trend outside 0 to 5", R"({"date": 1, "mgdL": 100, "trend": 9})", "trend"},
        {"trend as text", R"({"date": 1, "mgdL": 100, "trend": "stable"})", "trend"},
        {"no date", R"({"mgdL": 100})", "date"},
        {"no value", R"({"date": 1})", "mgdL"},
        {"value as text", R"({"date": 1, "mgdL": "100"})", "mgdL"},
        {"date as text", R"({"date": "2025-12-11T05:48:29Z", "mgdL": 100})", "date"},
        {"null value", R"({"date": 1, "mgdL": null})", "mgdL"},
        {"not an object", R"([1, 100])", ""},
    };
    for (const Case& c : readings) {
        SCOPED_TRACE(c.what);
        const auto decoded = fromJSON<GlucoseReading>(json::parse(c.text));
        // Fatal, because the next line may read error() only when there is no value. A wrongly
        // accepted case therefore ends the whole test, and the trace names it.
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error().path, c.path);
    }

    // The serial number and the activation may be missing, but once present they must have the
    // right kind: 5 is not taken as the text "5".
    const Case sensors[] = {
        {"no lifetime", R"({"serialNumber": "A", "warmup": 3600})", "lifetime"},
        {"no warmup", R"({"lifetime": 3600})", "warmup"},
        {"serial as number", R"({"serialNumber": 5, "lifetime": 1, "warmup": 1})", "serialNumber"},
        {"activation as text", R"({"activatedAt": "yesterday", "lifetime": 1, "warmup": 1})", "activatedAt"},
    };
    for (const Case& c : sensors) {
        SCOPED_TRACE(c.what);
        const auto decoded = fromJSON<SensorInfo>(json::parse(c.text));
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error().path, c.path);
    }

    json patient = fixture("patient.json");
    // Works on a copy, so the fixture stays whole and each case has a single fault. It erases
    // top-level keys only.
    const auto without = [&](const char* key) {
        json copy = patient;
        copy.erase(key);
        return copy;
    };
    // A JSON pointer reaches nested keys too, as in /sensor/lifetime. This also works on a copy,
    // so the cases do not add up.
    const auto with = [&](const json::json_pointer& pointer, json value) {
        json copy = patient;
        copy[pointer] = std::move(value);
        return copy;
    };
    // Errors inside a nested object carry the parent's key in front, as in sensor.lifetime. If the
    // nested value is not an object at all, the path stops at sensor. The unit is stored as a name
    // such as mmolL, so the printed spelling mg/dL is refused.
    const std::pair<json, const char*> patients[] = {
        {without("targetRange"), "targetRange"},
        {without("id"), "id"},
        {without("firstName"), "firstName"},
        {with(json::json_pointer("/accountUnit"), "mg"), "accountUnit"},
        {with(json::json_pointer("/accountUnit"), "mg/dL"), "accountUnit"},
        {with(json::json_pointer("/lastName"), nullptr), "lastName"},
        {with(json::json_pointer("/sensor/lifetime"), "14d"), "sensor.lifetime"},
        {with(json::json_pointer("/targetRange/high"), nullptr), "targetRange.high"},
        {with(json::json_pointer("/sensor"), json::array()), "sensor"},
    };
    for (const auto& [value, path] : patients) {
        SCOPED_TRACE(path);
        const auto decoded = fromJSON<Patient>(value);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error().path, path);
        EXPECT_FALSE(decoded.error().message().empty());
    }
}

// Null stands for absence only where the field is optional; for a required key such as lastName or
// mgdL it is an error.
TEST(JSONForms, NullOptionalsReadAsAbsent)
{
    const auto sensor = fromJSON<SensorInfo>(
        json::parse(R"({"serialNumber": null, "activatedAt": null, "lifetime": 10, "warmup": 1})"));
    EXPECT_EQ(sensor, (SensorInfo{.lifetime = 10, .warmup = 1}));
    json patient = fixture("patient.json");
    patient["sensor"] = nullptr;
    const auto decoded = fromJSON<Patient>(patient);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->sensor, std::nullopt);
}
