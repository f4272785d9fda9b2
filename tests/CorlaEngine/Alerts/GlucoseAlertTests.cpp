/*
 * Checks the alert value type and its JSON form: names of kinds and levels, ids, thresholds, and
 * the way to JSON and back. Alerts are built in code or read from a stored fixture, encoded or
 * damaged, and decoded again. Decoding returns either a value or an error, so the tests for bad
 * input look for a missing value rather than an exception.
 */
#include "CorlaEngine/Alerts/GlucoseAlert.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

using namespace CorlaEngine;
using Kind = GlucoseAlertKind;
using Level = AlertInterruptionLevel;
using nlohmann::json;

namespace {

// A file that can't be opened leaves the text empty, and json::parse then throws, so a missing
// fixture fails the test instead of passing unnoticed.
json fixture(const char* name)
{
    std::ifstream file(std::string(QB_TEST_DATA_DIR) + "/fixtures/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return json::parse(text.str());
}

// The alert date carries a quarter second, which a double holds exactly, so the comparisons after
// encoding can demand equality. The episode start is a different value, which would reveal two
// swapped dates.
GlucoseAlert sampleAlert()
{
    return GlucoseAlert(GlucoseAlert::idFor(Kind::low, 1765843200), Kind::low, "Low glucose",
                        "68 mg/dL and falling. Below the low limit of 70 mg/dL.", AlertThreshold::glucose(70),
                        GlucoseReading{1765843190, 68, corla::TrendArrow::falling}, Level::timeSensitive, 1765843200.25,
                        1765843200, false, "Sam");
}

} // namespace

TEST(GlucoseAlert, KindsAndLevels)
{
    EXPECT_EQ(alertKindFromRawValue("urgentLow"), Kind::urgentLow);
    // Names match by exact case; a near miss gives no kind rather than a guess.
    EXPECT_EQ(alertKindFromRawValue("UrgentLow"), std::nullopt);
    for (auto kind : allAlertKinds)
        EXPECT_EQ(alertKindFromRawValue(rawValue(kind)), kind);
    // Urgent low can be snoozed for 30 minutes at most, while low has no upper bound of its own.
    EXPECT_EQ(maximumSnooze(Kind::urgentLow), 1800);
    EXPECT_EQ(maximumSnooze(Kind::low), std::nullopt);
    EXPECT_EQ(defaultInterruptionLevel(Kind::risingFast), Level::active);
    EXPECT_EQ(defaultInterruptionLevel(Kind::sensorEnding), Level::active);
    EXPECT_EQ(defaultInterruptionLevel(Kind::signalLoss), Level::timeSensitive);
    EXPECT_GT(Level::critical, Level::timeSensitive);
    EXPECT_GT(Level::timeSensitive, Level::active);
    EXPECT_GT(Level::active, Level::passive);
    // The list must run from the lowest level to the highest, in the same order as the comparison
    // operators.
    EXPECT_TRUE(std::is_sorted(allInterruptionLevels.begin(), allInterruptionLevels.end()));
    EXPECT_EQ(interruptionLevelFromRawValue("timeSensitive"), Level::timeSensitive);
    EXPECT_EQ(interruptionLevelFromRawValue("urgent"), std::nullopt);
}

TEST(GlucoseAlert, IdsRoundHalvesAwayFromZeroAndStayDefinedForAbsurdDates)
{
    // An id is the kind's name, a dot and the episode start in whole seconds, so alerts of one
    // kind whose starts round to the same second share it.
    EXPECT_EQ(GlucoseAlert::idFor(Kind::urgentLow, 1800.4), "urgentLow.1800");
    EXPECT_EQ(GlucoseAlert::idFor(Kind::urgentLow, 1800.5), "urgentLow.1801");
    EXPECT_EQ(GlucoseAlert::idFor(Kind::low, -0.5), "low.-1");
    EXPECT_EQ(GlucoseAlert::idFor(Kind::high, 0), "high.0");
    // Out-of-range dates saturate rather than overflow the 64-bit conversion.
    EXPECT_EQ(GlucoseAlert::idFor(Kind::high, 1e300), "high.9223372036854775807");
    EXPECT_EQ(GlucoseAlert::idFor(Kind::high, -1e300), "high.-9223372036854775808");
    EXPECT_EQ(GlucoseAlert::idFor(Kind::high, std::numeric_limits<double>::infinity()), "high.9223372036854775807");
    EXPECT_EQ(GlucoseAlert::idFor(Kind::high, std::numeric_limits<double>::quiet_NaN()), "high.0");
    // As a double this literal becomes 2^63, one more than the largest 64-bit integer. A direct
    // cast would be undefined, and a check for "greater than the maximum" would miss it, because
    // the maximum rounds to the same double.
    EXPECT_EQ(wholeSeconds(9223372036854775807.0), std::numeric_limits<std::int64_t>::max());
}

TEST(GlucoseAlert, SnoozeKindDefaultsToKindAndIsRequiredOnReading)
{
    // The snooze kind is left out here, so the constructor fills in the alert's own kind.
    GlucoseAlert alert("risingFast.1", Kind::risingFast, "t", "b", std::nullopt, std::nullopt, Level::active, 1, 1, false);
    EXPECT_EQ(alert.snoozeKind, Kind::risingFast);
    json encoded = alert.toJSON();
    EXPECT_EQ(encoded["snoozeKind"], "risingFast");
    // No threshold, reading or name: those members are left out, and it reads back equal.
    EXPECT_FALSE(encoded.contains("threshold"));
    EXPECT_FALSE(encoded.contains("reading"));
    EXPECT_FALSE(encoded.contains("patientName"));
    EXPECT_EQ(GlucoseAlert::fromJSON(encoded), alert);
    // Only the constructor has that default. The encoder writes the member even when it equals the
    // kind, and the decoder refuses an alert without it.
    encoded.erase("snoozeKind");
    EXPECT_FALSE(GlucoseAlert::fromJSON(encoded).has_value());
}

TEST(GlucoseAlert, NotificationFormCountsDatesFrom2001)
{
    const GlucoseAlert alert = sampleAlert();
    const json encoded = alert.toJSON();
    // 978307200 is the number of seconds from 1970 to the start of 2001 in UTC, so 1765843200.25
    // is stored as 787536000.25. The nested reading date is shifted the same way.
    EXPECT_EQ(encoded["date"].get<double>(), 1765843200.25 - 978307200);
    EXPECT_EQ(encoded["episodeStart"].get<double>(), 1765843200 - 978307200);
    EXPECT_EQ(encoded["reading"]["date"].get<double>(), 1765843190 - 978307200);
    EXPECT_EQ(encoded["threshold"], json::parse(R"({"glucose": {"mgdL": 70}})"));
    EXPECT_EQ(encoded["id"], "low.1765843200");
    // Going through text also shows that the printed numbers parse back to the same doubles.
    auto decoded = GlucoseAlert::fromJSON(json::parse(encoded.dump()));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, alert);
    // Equal alerts must hash alike, or lookups in unordered containers would miss them.
    EXPECT_EQ(std::hash<GlucoseAlert>{}(*decoded), std::hash<GlucoseAlert>{}(alert));
}

TEST(GlucoseAlert, ReadsAStoredNotificationAndRejectsDamagedOnes)
{
    auto stored = fixture("notification-alert.json");
    auto decoded = GlucoseAlert::fromJSON(stored);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    EXPECT_EQ(decoded->id, "signalLoss.1765843200");
    EXPECT_EQ(decoded->kind, Kind::signalLoss);
    // The snooze kind differs from the alert's kind here, so a decoder that copied the kind would
    // fail.
    EXPECT_EQ(decoded->snoozeKind, Kind::urgentLow);
    EXPECT_EQ(decoded->interruptionLevel, Level::critical);
    EXPECT_EQ(decoded->date, 787536000 + 978307200.0);
    EXPECT_EQ(decoded->threshold, AlertThreshold::duration(600));
    EXPECT_EQ(decoded->reading, (GlucoseReading{787535000 + 978307200.0, 52, corla::TrendArrow::falling}));
    EXPECT_TRUE(decoded->isRepeat);

    const char* required[] = {"id", "kind", "title", "body", "interruptionLevel", "date", "episodeStart", "isRepeat"};
    for (const char* member : required) {
        SCOPED_TRACE(member);
        // A fresh copy for each member keeps the damage to one missing entry at a time.
        auto damaged = stored;
        damaged.erase(member);
        EXPECT_FALSE(GlucoseAlert::fromJSON(damaged).has_value());
    }
    // The names are of the right type but unknown; "Low" differs from a valid kind only in its
    // capital letter.
    for (auto [member, value] : {std::pair{"kind", "Low"}, {"snoozeKind", "snooze"}, {"interruptionLevel", "loud"}}) {
        SCOPED_TRACE(member);
        auto damaged = stored;
        damaged[member] = value;
        EXPECT_FALSE(GlucoseAlert::fromJSON(damaged).has_value());
    }
}

TEST(GlucoseAlert, ThresholdNeedsExactlyOneCaseMember)
{
    // The member's name selects the case, so two known names are ambiguous and none leaves nothing
    // to decode. Unknown names don't count: "other" alone is zero, and the "note" below does no
    // harm beside a valid rate.
    for (const char* text : {R"({"glucose": {"mgdL": 70}, "rate": {"mgdLPerMinute": 2}})", "{}", R"({"other": 1})"}) {
        SCOPED_TRACE(text);
        auto decoded = AlertThreshold::fromJSON(json::parse(text));
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error().message(), "Invalid number of keys found, expected one.");
    }
    EXPECT_EQ(AlertThreshold::fromJSON(json::parse(R"({"rate": {"mgdLPerMinute": 2}, "note": "x"})")),
              AlertThreshold::rate(2));
    EXPECT_EQ(AlertThreshold::fromJSON(json::parse(R"({"duration": {"_0": 1200}})")), AlertThreshold::duration(1200));
    // A forecast without its horizon is rejected; no default is filled in.
    EXPECT_FALSE(AlertThreshold::fromJSON(json::parse(R"({"forecast": {"mgdL": 55}})")).has_value());
    for (auto t : {AlertThreshold::glucose(55), AlertThreshold::forecast(55, 1200), AlertThreshold::rate(2.5),
                   AlertThreshold::duration(86400)})
        EXPECT_EQ(AlertThreshold::fromJSON(t.toJSON()), t);
    EXPECT_EQ(AlertThreshold::forecast(55, 1200).toJSON(), json::parse(R"({"forecast": {"mgdL": 55, "horizon": 1200}})"));
}
