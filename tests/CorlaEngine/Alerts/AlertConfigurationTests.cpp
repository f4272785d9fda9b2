/*
 * These tests fix the rules that keep alert settings usable: the permitted range of every value,
 * how neighbouring glucose limits give way to each other, and how stored JSON is read. Validation
 * can run alone, or with the settings being replaced, in which case the limit that was edited
 * gives way. Decoding replaces unreadable rules with the standard ones and then validates, so a
 * decoded configuration is already within its ranges. Most tests edit a copy of the standard
 * configuration and compare the result with exact numbers.
 */
#include "CorlaEngine/Alerts/AlertConfiguration.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

using namespace CorlaEngine;
using Kind = GlucoseAlertKind;

namespace {

// NaN compares false with everything, so plain range comparisons do not catch it; the tests use it
// to check that it is handled on its own.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// A file that cannot be opened yields an empty string. Decoding that gives no value, so the
// calling test stops at its assertion.
std::string fixture(const char* name)
{
    std::ifstream file(std::string(QB_TEST_DATA_DIR) + "/fixtures/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(AlertConfiguration, StandardIsValidAndRoundTripsThroughJSON)
{
    const auto& s = AlertConfiguration::standard;
    EXPECT_EQ(s, AlertConfiguration{});
    // The standard values must lie inside their own ranges, since they are also what invalid
    // values fall back to.
    EXPECT_EQ(s.validated(), s);
    auto decoded = AlertConfiguration::fromJSONText(s.toJSON().dump());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, s);
    // Equal configurations must have equal hashes, or lookups in hashed containers would miss
    // them.
    EXPECT_EQ(std::hash<AlertConfiguration>{}(*decoded), std::hash<AlertConfiguration>{}(s));
    // A rule without a repeat interval is written without that key, not with a null.
    EXPECT_EQ(s.toJSON()["fallingFast"], nlohmann::json::parse(R"({"isEnabled": false, "threshold": 2})"));
    EXPECT_EQ(s.toJSON()["urgentLow"],
              nlohmann::json::parse(R"({"isEnabled": true, "threshold": 55, "repeatInterval": 300})"));
    // One entry for each of the eight rules, so adding or dropping a rule in the JSON shows up
    // here.
    EXPECT_EQ(s.toJSON().size(), 8u);
}

TEST(AlertConfiguration, ValidationClampsEveryValue)
{
    // Plain function pointers are enough because the lambdas in the table capture nothing; their
    // auto parameters are fixed by these signatures.
    struct Case {
        const char* what;
        void (*edit)(AlertConfiguration&);
        void (*check)(const AlertConfiguration&);
    };
    // Finite values move to the nearest bound: a low limit of 150 becomes 100, a rate of 0.5
    // becomes 1. Non-finite ones return to the rule's standard value, so an infinite low limit
    // gives 70 and not 100. Urgent low is settled first, and low must stay at least 1 above it: 80
    // is cut to 70, which pushes low from 70 to 71. A missing repeat is allowed for low but not
    // for urgent low, which then repeats every 300 s.
    const Case cases[] = {
        {"urgent low above low pushes low", [](auto& c) { c.urgentLow.threshold = 80; },
         [](const auto& v) { EXPECT_EQ(v.urgentLow.threshold, 70); EXPECT_EQ(v.low.threshold, 71); }},
        {"low below urgent low", [](auto& c) { c.low.threshold = 30; },
         [](const auto& v) { EXPECT_EQ(v.low.threshold, 56); }},
        {"low too high", [](auto& c) { c.low.threshold = 150; },
         [](const auto& v) { EXPECT_EQ(v.low.threshold, 100); EXPECT_EQ(v.high.threshold, 250); }},
        {"high too low", [](auto& c) { c.high.threshold = 100; },
         [](const auto& v) { EXPECT_EQ(v.high.threshold, 120); }},
        {"high too high", [](auto& c) { c.high.threshold = 500; },
         [](const auto& v) { EXPECT_EQ(v.high.threshold, 400); }},
        {"high follows a raised low", [](auto& c) { c.low.threshold = 100; c.high.threshold = 110; },
         [](const auto& v) { EXPECT_EQ(v.high.threshold, 120); }},
        {"non-finite glucose limits", [](auto& c) { c.urgentLow.threshold = notANumber; c.low.threshold = infinity; c.high.threshold = -infinity; },
         [](const auto& v) { EXPECT_EQ(v.urgentLow.threshold, 55); EXPECT_EQ(v.low.threshold, 70); EXPECT_EQ(v.high.threshold, 250); }},
        {"rates", [](auto& c) { c.fallingFast.threshold = 0.5; c.risingFast.threshold = 9; },
         [](const auto& v) { EXPECT_EQ(v.fallingFast.threshold, 1); EXPECT_EQ(v.risingFast.threshold, 5); }},
        {"NaN rate", [](auto& c) { c.risingFast.threshold = notANumber; },
         [](const auto& v) { EXPECT_EQ(v.risingFast.threshold, 2); }},
        {"horizon, delay, lead time", [](auto& c) { c.urgentLowSoon.horizon = 300; c.signalLoss.delay = 7200; c.sensorEnding.leadTime = 0; },
         [](const auto& v) { EXPECT_EQ(v.urgentLowSoon.horizon, 600); EXPECT_EQ(v.signalLoss.delay, 3600); EXPECT_EQ(v.sensorEnding.leadTime, 3600); }},
        {"three days of lead time", [](auto& c) { c.sensorEnding.leadTime = 3 * 86400; },
         [](const auto& v) { EXPECT_EQ(v.sensorEnding.leadTime, 172800); }},
        {"urgent low repeat none", [](auto& c) { c.urgentLow.repeatInterval.reset(); },
         [](const auto& v) { EXPECT_EQ(v.urgentLow.repeatInterval, 300); }},
        {"urgent low repeat 60", [](auto& c) { c.urgentLow.repeatInterval = 60; },
         [](const auto& v) { EXPECT_EQ(v.urgentLow.repeatInterval, 300); }},
        {"urgent low repeat 3600", [](auto& c) { c.urgentLow.repeatInterval = 3600; },
         [](const auto& v) { EXPECT_EQ(v.urgentLow.repeatInterval, 1800); }},
        {"urgent low repeat infinite", [](auto& c) { c.urgentLow.repeatInterval = infinity; },
         [](const auto& v) { EXPECT_EQ(v.urgentLow.repeatInterval, 300); }},
        {"low repeat none", [](auto& c) { c.low.repeatInterval.reset(); },
         [](const auto& v) { EXPECT_EQ(v.low.repeatInterval, std::nullopt); }},
        {"low repeat NaN", [](auto& c) { c.low.repeatInterval = notANumber; },
         [](const auto& v) { EXPECT_EQ(v.low.repeatInterval, 900); }},
        {"low repeat 100000", [](auto& c) { c.low.repeatInterval = 100000; },
         [](const auto& v) { EXPECT_EQ(v.low.repeatInterval, 86400); }},
        {"low repeat 10", [](auto& c) { c.low.repeatInterval = 10; },
         [](const auto& v) { EXPECT_EQ(v.low.repeatInterval, 300); }},
        {"falling fast repeat infinite", [](auto& c) { c.fallingFast.repeatInterval = infinity; },
         [](const auto& v) { EXPECT_EQ(v.fallingFast.repeatInterval, std::nullopt); }},
        {"falling fast repeat 600", [](auto& c) { c.fallingFast.repeatInterval = 600; },
         [](const auto& v) { EXPECT_EQ(v.fallingFast.repeatInterval, 600); }},
        {"high repeat NaN", [](auto& c) { c.high.repeatInterval = notANumber; },
         [](const auto& v) { EXPECT_EQ(v.high.repeatInterval, 3600); }},
        {"switches untouched", [](auto& c) { c.urgentLow.isEnabled = false; c.fallingFast.isEnabled = true; },
         [](const auto& v) { EXPECT_FALSE(v.urgentLow.isEnabled); EXPECT_TRUE(v.fallingFast.isEnabled); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh standard configuration, so edits do not carry over from
        // one row to the next.
        AlertConfiguration configuration;
        c.edit(configuration);
        const auto v = configuration.validated();
        c.check(v);
        // Validating a second time must change nothing. This would fail if one limit were clamped
        // against a neighbour that was itself moved afterwards.
        EXPECT_EQ(v.validated(), v);
    }
}

TEST(AlertConfiguration, ThresholdBoundsAndEditAwareValidation)
{
    const auto& s = AlertConfiguration::standard;
    // The bounds depend on the other limits as they stand: urgent low may go up to 69, one below
    // the low limit of 70, and low may go down to 56, one above 55.
    EXPECT_EQ(s.thresholdBounds(Kind::urgentLow), (ClosedRange{40, 69}));
    EXPECT_EQ(s.thresholdBounds(Kind::low), (ClosedRange{56, 100}));
    EXPECT_EQ(s.thresholdBounds(Kind::high), (ClosedRange{120, 400}));
    // Signal loss is set by a delay and has no threshold, so there are no bounds to report.
    EXPECT_EQ(s.thresholdBounds(Kind::signalLoss), std::nullopt);

    auto edited = s;
    edited.urgentLow.threshold = 75;
    // Given the previous settings, validation sees that urgent low alone was changed. It stops at
    // 69 and leaves the user's low limit at 70.
    auto v = edited.validated(s);
    EXPECT_EQ(v.urgentLow.threshold, 69);
    EXPECT_EQ(v.low.threshold, 70);
    EXPECT_EQ(edited.validated().urgentLow.threshold, 70); // plain validation pushes low instead
    EXPECT_EQ(edited.validated().low.threshold, 71);

    edited = s;
    edited.low.threshold = 40;
    // The same holds from the other side: low stops at 56, and urgent low is not pushed down to
    // make room.
    EXPECT_EQ(edited.validated(s).low.threshold, 56);

    edited = s;
    edited.high.threshold = 90;
    EXPECT_EQ(edited.validated(s).high.threshold, 120);

    edited = s;
    edited.urgentLow.threshold = 75;
    edited.low.threshold = 60;
    // Both limits were changed, so neither can be held as the fixed one. The result is that of
    // plain validation: 75 is cut to 70, and low is raised from 60 to 71.
    v = edited.validated(s);
    EXPECT_EQ(v.urgentLow.threshold, 70);
    EXPECT_EQ(v.low.threshold, 71);

    // A non-finite edit keeps the replaced value.
    edited = s;
    edited.low.threshold = notANumber;
    EXPECT_EQ(edited.validated(s).low.threshold, 70);
}

TEST(AlertConfiguration, DecodingFallsBackPerRule)
{
    // The checks look at the rule under test, or at the whole configuration where nothing may
    // differ from the standard.
    struct Case {
        const char* json;
        void (*check)(const AlertConfiguration&);
    };
    // A rule is taken whole or not at all: without a threshold, or with a value of the wrong type,
    // it becomes the standard rule and its readable isEnabled is dropped too. A missing or null
    // repeat is no error and means no repeat, so low ends up with none and not the standard 900;
    // urgent low still gets 300 from validation. Unknown keys are ignored, and the 99,999 s delay
    // comes back as 3,600.
    const Case cases[] = {
        {"{}", [](const auto& c) { EXPECT_EQ(c, AlertConfiguration::standard); }},
        {R"({"low": {"isEnabled": false}})", [](const auto& c) { EXPECT_EQ(c.low, AlertConfiguration::standard.low); }},
        {R"({"low": {"isEnabled": false, "threshold": 65}})",
         [](const auto& c) { EXPECT_EQ(c.low, (AlertConfiguration::GlucoseRule{false, 65, std::nullopt})); }},
        {R"({"urgentLow": {"isEnabled": true, "threshold": 50}})",
         [](const auto& c) { EXPECT_EQ(c.urgentLow, (AlertConfiguration::GlucoseRule{true, 50, 300})); }},
        {R"({"high": 5, "low": {"isEnabled": true, "threshold": 80, "repeatInterval": 600}})",
         [](const auto& c) {
             // The unreadable high rule falls back alone; the low rule beside it keeps its stored
             // values.
             EXPECT_EQ(c.high, AlertConfiguration::standard.high);
             EXPECT_EQ(c.low, (AlertConfiguration::GlucoseRule{true, 80, 600}));
         }},
        {R"({"low": {"isEnabled": "yes", "threshold": 65}, "signalLoss": null, "extra": 1})",
         [](const auto& c) { EXPECT_EQ(c, AlertConfiguration::standard); }},
        {R"({"low": {"isEnabled": true, "threshold": 65, "repeatInterval": "often"}})",
         [](const auto& c) { EXPECT_EQ(c.low, AlertConfiguration::standard.low); }},
        {R"({"low": {"isEnabled": true, "threshold": 65, "repeatInterval": null}})",
         [](const auto& c) { EXPECT_EQ(c.low.repeatInterval, std::nullopt); }},
        {R"({"signalLoss": {"isEnabled": false, "delay": 99999}, "sensorEnding": {"isEnabled": true, "leadTime": 7200}})",
         [](const auto& c) {
             EXPECT_EQ(c.signalLoss, (AlertConfiguration::SignalLossRule{false, 3600}));
             EXPECT_EQ(c.sensorEnding.leadTime, 7200);
         }},
        {R"({"urgentLowSoon": {"isEnabled": false, "horizon": 900}})",
         [](const auto& c) { EXPECT_EQ(c.urgentLowSoon, (AlertConfiguration::ForecastRule{false, 900, std::nullopt})); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto decoded = AlertConfiguration::fromJSONText(c.json);
        ASSERT_TRUE(decoded.has_value());
        c.check(*decoded);
    }
    // Falling back per rule needs a JSON object to look into. Another type at the top level, text
    // that breaks off or an empty string gives no configuration at all, not the standard one.
    for (const char* bad : {"[]", "\"alerts\"", "3", "{\"low\":", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(AlertConfiguration::fromJSONText(bad).has_value());
    }
}

TEST(AlertConfiguration, StoredOutOfRangeValuesComeBackClamped)
{
    // This goes through a stored file instead of inline text, with several rules out of range at
    // once.
    auto decoded = AlertConfiguration::fromJSONText(fixture("alerts-out-of-range.json"));
    ASSERT_TRUE(decoded.has_value());
    // Urgent low and low come back at 70 and 71, the pair that results when urgent low is held at
    // its maximum and low has to stay above it.
    EXPECT_EQ(decoded->urgentLow, (AlertConfiguration::GlucoseRule{true, 70, 1800}));
    EXPECT_EQ(decoded->low.threshold, 71);
    EXPECT_EQ(decoded->high.threshold, 400);
    EXPECT_EQ(decoded->fallingFast, (AlertConfiguration::RateRule{true, 5, 300}));
    EXPECT_EQ(decoded->risingFast, AlertConfiguration::standard.risingFast); // unreadable rule
    EXPECT_EQ(decoded->urgentLowSoon.horizon, 600);
    EXPECT_EQ(decoded->sensorEnding.leadTime, 172800);
    // Callers can use a decoded configuration as it is, since validating it again changes nothing.
    EXPECT_EQ(*decoded, decoded->validated());
}
