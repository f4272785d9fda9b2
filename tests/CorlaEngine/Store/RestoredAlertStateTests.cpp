// Joining the saved alert state with the live one when the saved history arrives late.
#include "CorlaEngine/Alerts/GlucoseAlert.h"
#include "CorlaEngine/Store/RestoredAlertState.h"

#include <gtest/gtest.h>

using namespace CorlaEngine;
using Kind = GlucoseAlertKind;
using Episode = AlertState::Episode;

namespace {

// An episode whose alert has gone out: the alert time is also passed as the second date, so the
// two agree until a merge changes one of them.
Episode delivered(Date start, Date lastAlerted) { return Episode(start, lastAlerted, lastAlerted, std::nullopt, 1, std::nullopt, true); }
// An episode with no alert time yet, which is what makes the merge treat it as never told.
Episode confirming(Date start, Date seen) { return Episode(start, seen, std::nullopt, std::nullopt, 0, std::nullopt, false); }

} // namespace

// Each case merges whole states and compares the whole result, so a snooze, episode or alert id
// that is wrongly lost or added fails too.
TEST(RestoredAlertState, TheSavedStateJoinsTheLiveOne)
{
    const Date t = 1'800'000'000;
    struct Case {
        const char* name;
        AlertState live;
        AlertState saved;
        AlertState expected;
    };
    // When the saved episode replaces a confirming one, it keeps its start t - 900 and alert time
    // t - 600 but takes the live second date t. When both were told, the id built from the saved
    // start t - 900 joins the ids to withdraw, and "old", present on both sides, is listed once.
    const std::vector<Case> cases{
        {"nothing live: the saved state as it is",
         {},
         AlertState({{Kind::low, delivered(t - 900, t - 600)}}, {{Kind::low, t + 900}}, {{Kind::high, {"high-1"}}}),
         AlertState({{Kind::low, delivered(t - 900, t - 600)}}, {{Kind::low, t + 900}}, {{Kind::high, {"high-1"}}})},
        {"a snooze holds until the later end",
         AlertState({}, {{Kind::urgentLow, t + 60}, {Kind::high, t + 3600}}, {}),
         AlertState({}, {{Kind::urgentLow, t + 1800}, {Kind::high, t + 600}}, {}),
         AlertState({}, {{Kind::urgentLow, t + 1800}, {Kind::high, t + 3600}}, {})},
        {"an episode told before the restart goes on rather than one still confirming",
         AlertState({{Kind::low, confirming(t - 10, t)}}, {}, {}),
         AlertState({{Kind::low, delivered(t - 900, t - 600)}}, {}, {}),
         AlertState({{Kind::low, Episode(t - 900, t, t - 600, std::nullopt, 1, std::nullopt, true)}}, {}, {})},
        {"both told: the live episode goes on and the saved alert waits to be withdrawn",
         AlertState({{Kind::urgentLow, delivered(t - 10, t - 10)}}, {}, {{Kind::urgentLow, {"old"}}}),
         AlertState({{Kind::urgentLow, delivered(t - 900, t - 300)}}, {}, {{Kind::urgentLow, {"old"}}}),
         AlertState({{Kind::urgentLow, delivered(t - 10, t - 10)}}, {},
                    {{Kind::urgentLow, {"old", GlucoseAlert::idFor(Kind::urgentLow, t - 900)}}})},
        {"a saved episode never told leaves the live one alone",
         AlertState({{Kind::high, delivered(t - 10, t - 10)}}, {}, {}),
         AlertState({{Kind::high, confirming(t - 900, t - 300)}}, {}, {}),
         AlertState({{Kind::high, delivered(t - 10, t - 10)}}, {}, {})},
    };
    for (const Case& c : cases) {
        // The cases share one assertion line, so the trace is what tells which of them failed.
        SCOPED_TRACE(c.name);
        // The argument order matters: when both episodes were told, the first argument's one
        // survives.
        EXPECT_EQ(mergedAlertState(c.live, c.saved), c.expected);
    }
}
