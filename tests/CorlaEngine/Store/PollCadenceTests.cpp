/*
 * Checks how the poll schedule learns the delay between a reading's timestamp and its appearance,
 * and picks the next poll from it. observe() updates a window of lower and upper delays in
 * seconds; nextPollDate() combines it with the newest reading and the last poll. Both take the
 * time as an argument, so no clock is needed.
 */
#include "CorlaEngine/Store/PollCadence.h"

#include <gtest/gtest.h>

using CorlaEngine::PollCadence;
using CorlaEngine::PollingPolicy;

namespace {

// 12:00:00 local time.
constexpr double r = 1'800'000'000.0;
using Bounds = PollCadence::Bounds;

} // namespace

TEST(PollCadence, FirstPollProbesTheMiddleThenAimsJustAfterTheWindow)
{
    const PollingPolicy p;
    PollCadence cadence;
    EXPECT_EQ(cadence.nextPollDate(r, p), r + 60) << "no poll yet: an interval from now";

    // Seen 15 s after its timestamp, so the upper bound is 15 and the lower one an interval less,
    // -45. The middle is -15, which puts the probe at 60 - 15 = 45.
    cadence.observe(r, r + 15, p);
    EXPECT_EQ(cadence.bounds, (Bounds{-45, 15}));
    EXPECT_EQ(cadence.newestReading, r);
    EXPECT_EQ(cadence.lastPoll, r + 15);
    EXPECT_EQ(cadence.nextPollDate(r + 15, p), r + 45) << "the probe in the middle of a wide window";

    // The reading due at r + 60 is not out at r + 45, so the lower bound rises to 45 - 60 = -15.
    // The next poll is then 60 + upper bound 15 + margin 3 = 78.
    cadence.observe(r, r + 45, p);
    EXPECT_EQ(cadence.bounds, (Bounds{-15, 15}));
    EXPECT_EQ(cadence.probedReading, r + 60);
    EXPECT_EQ(cadence.nextPollDate(r + 45, p), r + 78) << "probed already: aligned, 12:01:18";
}

TEST(PollCadence, WorkedExamplesOfChoosingTheNextPoll)
{
    const PollingPolicy p;
    struct Case {
        const char* name;
        PollCadence cadence;
        double expected;
    };
    // The aligned time is newest reading + 60 + upper bound + 3. For {10, 14} that is r + 77;
    // {-59, -58} gives r + 5 and {56, 57} gives r + 120, both outside the 10 to 90 s allowed from
    // now.
    const std::vector<Case> cases{
        {"narrow window: aligned", {Bounds{10, 14}, r, std::nullopt, r + 13}, r + 77},
        {"aligned already polled: the recheck", {Bounds{10, 14}, r, std::nullopt, r + 77}, r + 97},
        {"readings stopped: an interval after the last poll", {Bounds{10, 14}, r - 600, std::nullopt, r}, r + 60},
        {"too soon: clamped to ten seconds", {Bounds{-59, -58}, r, std::nullopt, r}, r + 10},
        {"too late: clamped to ninety seconds", {Bounds{56, 57}, r, std::nullopt, r}, r + 90},
        {"no bounds: an interval after the last poll", {std::nullopt, r, std::nullopt, r}, r + 60},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.cadence.nextPollDate(r, p), c.expected) << c.name;
    }
}

TEST(PollCadence, LearningTheWindow)
{
    const PollingPolicy p;
    {
        PollCadence cadence{Bounds{10, 14}, r, std::nullopt, r + 77};
        cadence.observe(r, r + 77, p);
        EXPECT_EQ(cadence.bounds, (Bounds{10, 14})) << "a late poll at or beyond the upper bound teaches nothing";
        EXPECT_EQ(cadence.probedReading, std::nullopt);
    }
    {
        PollCadence cadence{Bounds{10, 14}, r, std::nullopt, r + 30};
        cadence.observe(r + 60, r + 460, p);
        EXPECT_EQ(cadence.newestReading, r + 60) << "a reading seen 400 s late is remembered";
        EXPECT_EQ(cadence.bounds, (Bounds{10, 14})) << "but teaches nothing";
    }
    {
        // The reading appeared between the polls at 20 and 25 s, which cannot overlap {2, 8}.
        PollCadence other{Bounds{2, 8}, r - 60, std::nullopt, r + 20};
        other.observe(r, r + 25, p);
        EXPECT_EQ(other.bounds, (Bounds{20, 25})) << "disjoint windows: the new one replaces the old";
    }
    {
        PollCadence cadence{Bounds{3, 9}, r - 60, std::nullopt, r + 5};
        cadence.observe(r, r + 12, p);
        EXPECT_EQ(cadence.bounds, (Bounds{5, 9})) << "overlap: M = max(2.98, 5), N = min(12, 9)";
    }
    {
        PollCadence cadence{Bounds{3, 9}, r, std::nullopt, r + 5};
        cadence.observe(std::nullopt, r + 40, p);
        EXPECT_EQ(cadence, (PollCadence{Bounds{3, 9}, r, std::nullopt, r + 40})) << "no reading: only the poll moves";
    }
}
