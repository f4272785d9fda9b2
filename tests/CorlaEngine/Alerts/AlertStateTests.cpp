/*
 * Checks how the alert state is written to JSON and read back, and how its snoozes and active
 * kinds are queried. Reading is lenient with some members and strict with others: damaged extras
 * fall back to defaults or are dropped, while a broken episode date or snooze date rejects the
 * whole state. The tests compare decoded states with ones built in code, so they also rely on the
 * equality of states and episodes.
 */
#include "CorlaEngine/Alerts/AlertState.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

using namespace CorlaEngine;
using Kind = GlucoseAlertKind;
using Episode = AlertState::Episode;
using nlohmann::json;

namespace {

// The text must be well-formed JSON, since json::parse throws otherwise. An empty result therefore
// means that fromJSON rejected the content.
corla::Decoded<AlertState> decode(const char* text) { return AlertState::fromJSON(json::parse(text)); }

} // namespace

TEST(AlertState, EmptyStateEncodesWithoutUnresolvedAndRoundTrips)
{
    const AlertState empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.toJSON(), json::parse(R"({"episodes": {}, "snoozedUntil": {}})"));
    EXPECT_EQ(AlertState::fromJSON(empty.toJSON()), empty);
    EXPECT_EQ(decode("{}"), empty);
    // A null member counts as absent, and an unknown one is ignored.
    EXPECT_EQ(decode(R"({"episodes": null, "snoozedUntil": null, "unresolved": null, "other": 3})"), empty);
}

TEST(AlertState, FullStateRoundTripsAndEncodesUnresolvedAsObject)
{
    // The constructor takes start, lastConfirmed, lastAlerted, subject, alertCount, escalation and
    // wasDelivered in that order. The start date and the alert date differ by half a second to
    // show that fractions survive.
    AlertState state({{Kind::urgentLow, Episode(1000, 1300, 1000.5, std::nullopt, 3, std::nullopt, true)},
                      {Kind::signalLoss, Episode(2000, 2100, 2000, "1999", 1, Kind::low, true)},
                      {Kind::high, Episode(3000, 3000)}},
                     {{Kind::low, 5000}}, {{Kind::urgentLow, {"urgentLow.900"}}});
    const json encoded = state.toJSON();
    EXPECT_EQ(encoded["unresolved"], json::parse(R"({"urgentLow": ["urgentLow.900"]})"));
    EXPECT_EQ(encoded["episodes"]["signalLoss"]["escalation"], "low");
    EXPECT_EQ(encoded["episodes"]["signalLoss"]["delivered"], true);
    // Optional members are left out when none.
    EXPECT_EQ(encoded["episodes"]["high"], json::parse(R"({"start": 3000, "lastConfirmed": 3000, "alertCount": 0, "delivered": false})"));
    // Going through text, and not just the json object, also covers the printing and parsing of
    // the numbers.
    auto decoded = AlertState::fromJSON(json::parse(encoded.dump()));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, state);
    // Equal states must have equal hashes, or lookups in hashed containers would miss them.
    EXPECT_EQ(std::hash<AlertState>{}(*decoded), std::hash<AlertState>{}(state));
    // Only open episodes count as active: low has a snooze and no episode, so it isn't listed.
    EXPECT_EQ(state.activeKinds(), (std::set<Kind>{Kind::urgentLow, Kind::high, Kind::signalLoss}));
}

// Damage in a member the state can do without costs that member alone, so the remaining episodes
// and snoozes are kept.
TEST(AlertState, LenientReadingOfOlderAndDamagedFiles)
{
    // Kind names are exact: "Low" is dropped, "low" is kept.
    auto s = decode(R"({"episodes": {"low": {"start": 1, "lastConfirmed": 2}, "Low": {"start": 5, "lastConfirmed": 6}}})");
    ASSERT_TRUE(s.has_value());
    ASSERT_EQ(s->episodes.size(), 1u);
    EXPECT_EQ(s->episodes.at(Kind::low).start, 1);

    // An unreadable "unresolved" is dropped and the rest survives.
    for (const char* unresolved : {R"("urgentLow.5")", R"({"low": [1, 2]})", R"({"low": "x"})"}) {
        SCOPED_TRACE(unresolved);
        auto text = std::string(R"({"snoozedUntil": {"high": 99}, "unresolved": )") + unresolved + "}";
        auto state = AlertState::fromJSON(json::parse(text));
        ASSERT_TRUE(state.has_value());
        EXPECT_TRUE(state->unresolvedAlerts.empty());
        EXPECT_EQ(state->snoozedUntil.at(Kind::high), 99);
    }

    struct EpisodeCase {
        const char* json;
        std::int64_t alertCount;
        bool delivered;
        std::optional<Kind> escalation;
    };
    // Without a readable alertCount or delivered flag, both follow from lastAlerted: if it is
    // present they are 1 and true, otherwise 0 and false. A count of "7" or 2.5 is as good as
    // missing. Readable values take precedence, as in the last row, which is delivered without a
    // lastAlerted. An unknown escalation becomes none.
    const EpisodeCase episodes[] = {
        {R"({"start": 1, "lastConfirmed": 2, "lastAlerted": 1})", 1, true, std::nullopt},
        {R"({"start": 1, "lastConfirmed": 2})", 0, false, std::nullopt},
        {R"({"start": 1, "lastConfirmed": 2, "lastAlerted": null, "subject": null})", 0, false, std::nullopt},
        {R"({"start": 1, "lastConfirmed": 2, "lastAlerted": 1, "alertCount": "7", "escalation": "URGENT"})", 1, true, std::nullopt},
        {R"({"start": 1, "lastConfirmed": 2, "alertCount": 4, "escalation": "urgentLowSoon", "delivered": "yes"})", 4, false, Kind::urgentLowSoon},
        {R"({"start": 1, "lastConfirmed": 2, "alertCount": 2.5, "escalation": 3, "delivered": true})", 0, true, std::nullopt},
    };
    for (const auto& c : episodes) {
        SCOPED_TRACE(c.json);
        auto episode = Episode::fromJSON(json::parse(c.json));
        ASSERT_TRUE(episode.has_value());
        EXPECT_EQ(episode->alertCount, c.alertCount);
        EXPECT_EQ(episode->wasDelivered, c.delivered);
        EXPECT_EQ(episode->escalation, c.escalation);
    }
}

// These members have no usable default, so one defect rejects everything, including healthy
// entries beside it. Both start and lastConfirmed are required as numbers. A subject of the wrong
// type is fatal too, unlike a wrong alertCount.
TEST(AlertState, DefectsThatFailTheWholeState)
{
    for (const char* text : {
             R"({"episodes": []})",
             R"({"snoozedUntil": [1]})",
             R"({"snoozedUntil": {"low": "soon"}})",
             R"({"episodes": {"low": {"start": 1}}})",
             R"({"episodes": {"low": {"start": "1", "lastConfirmed": 2}}})",
             R"({"episodes": {"low": {"start": 1, "lastConfirmed": 2, "subject": 5}}})",
             R"({"episodes": {"low": 4}})",
             R"([])",
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(decode(text).has_value());
    }
}

// The end date itself is no longer snoozed: 999 is, 1000 isn't.
TEST(AlertState, SnoozeEndsAtItsEndDate)
{
    AlertState state({}, {{Kind::low, 1000}}, {});
    EXPECT_FALSE(state.isSnoozed(Kind::high, 0));
    EXPECT_TRUE(state.isSnoozed(Kind::low, 999));
    EXPECT_FALSE(state.isSnoozed(Kind::low, 1000));
    // A snooze without any episode is enough to make the state count as filled.
    EXPECT_FALSE(state.isEmpty());
}

TEST(AlertState, ReadsStateFileFixtureFromAnEarlierVersion)
{
    std::ifstream file(std::string(QB_TEST_DATA_DIR) + "/fixtures/alert-state-earlier-version.json");
    std::stringstream text;
    text << file.rdbuf();
    // If the file can't be opened the text is empty, and json::parse throws, which fails the test.
    auto state = AlertState::fromJSON(json::parse(text.str()));
    ASSERT_TRUE(state.has_value());
    const auto& low = state->episodes.at(Kind::low);
    // Given only three dates, the constructor derives a count of 1 and a delivered alert from the
    // last one, just as reading the file does.
    EXPECT_EQ(low, Episode(1765843200, 1765844100, 1765843800));
    EXPECT_EQ(low.alertCount, 1);
    EXPECT_TRUE(low.wasDelivered);
    EXPECT_FALSE(state->episodes.at(Kind::high).wasDelivered);
    EXPECT_EQ(state->snoozedUntil.size(), 1u);
    EXPECT_TRUE(state->unresolvedAlerts.empty());
}
