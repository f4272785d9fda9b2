/*
 * Pins down the rules by which stored and incoming glucose readings become one history, and how
 * that history is queried. Readings are first filtered by date and value, then those close
 * together are reduced to one; appending applies the same result to a feed while leaving older
 * readings alone. Slices, index searches and estimates then work on the sorted outcome. Expected
 * values come from a fixed time, so the results do not depend on the clock.
 */
#include "CorlaEngine/History/HistoryMerging.h"

#include "HistoryTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace CorlaEngine;
using corla::TrendArrow;
using HistoryTest::reading;

namespace {
constexpr double now = HistoryTest::historyT0;
// A missing arrow is different from TrendArrow::unknown, and the merge ranks the two differently.
const std::optional<TrendArrow> none = std::nullopt;
} // namespace

TEST(HistoryMerging, StorableReadingsLieInTheWindowWithPlausibleValues)
{
    struct Case {
        double date;
        double mgdL;
        bool storable;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Both limits are inclusive: from 1,209,600 seconds (14 days) before now to 300 seconds after
    // it, and from 10 to 1000 mg/dL. The cases a thousandth of a second or a hundredth of a unit
    // beyond must fail, as must NaN and the infinities.
    const std::vector<Case> cases = {
        {now + 300, 100, true},      {now + 300.001, 100, false}, {now - 1'209'600, 100, true},
        {now - 1'209'600.001, 100, false}, {now, 10, true},       {now, 1000, true},
        {now, 9.99, false},          {now, 1000.01, false},       {now, std::numeric_limits<double>::quiet_NaN(), false},
        {now, inf, false},           {now, -inf, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isStorableReading(reading(c.date, c.mgdL), now), c.storable) << c.date - now << " " << c.mgdL;
    // Uses the same edge as the storable window: exactly 300 seconds ahead does not yet count as
    // future.
    EXPECT_FALSE(containsFutureReading(std::vector{reading(now + 300)}, now));
    EXPECT_TRUE(containsFutureReading(std::vector{reading(now), reading(now + 300.001)}, now));
}

// A cluster spans 30 seconds from its earliest reading and keeps one. A reading with an arrow
// beats one without; between two arrows the incoming one wins, and between equals in one list the
// earlier.
TEST(HistoryMerging, ClustersKeepTheBestReading)
{
    struct Case {
        const char* name;
        std::vector<corla::GlucoseReading> stored;
        std::vector<corla::GlucoseReading> incoming;
        std::vector<corla::GlucoseReading> expected;
    };
    const double t = now - 3600;
    // The anchor does not move. Readings at t, t + 20 and t + 40 give two clusters, since the last
    // is 40 seconds from t. When t + 25 replaces t, the cluster still ends at t + 30, so t + 40
    // survives only 15 seconds after the kept reading.
    const std::vector<Case> cases = {
        {"incoming arrow beats stored none", {reading(t, 100, none)}, {reading(t, 101, TrendArrow::rising)},
         {reading(t, 101, TrendArrow::rising)}},
        {"stored arrow beats incoming none", {reading(t, 100, TrendArrow::falling)}, {reading(t, 101, none)},
         {reading(t, 100, TrendArrow::falling)}},
        {"both arrows: incoming", {reading(t, 100, TrendArrow::falling)}, {reading(t, 101, TrendArrow::rising)},
         {reading(t, 101, TrendArrow::rising)}},
        {"unknown beats none", {reading(t, 100, TrendArrow::unknown)}, {reading(t + 5, 101, none)},
         {reading(t, 100, TrendArrow::unknown)}},
        {"same list, first in order", {reading(t, 100, none), reading(t + 10, 101, none)}, {}, {reading(t, 100, none)}},
        {"exactly 30 s is one cluster", {reading(t), reading(t + 30)}, {}, {reading(t)}},
        {"30.001 s is two", {reading(t), reading(t + 30.001)}, {}, {reading(t), reading(t + 30.001)}},
        {"anchor stays with the first", {reading(t), reading(t + 20), reading(t + 40)}, {}, {reading(t), reading(t + 40)}},
        {"kept reading may move inside its cluster", {reading(t, 100, none)},
         {reading(t + 25, 101, TrendArrow::stable), reading(t + 40, 102, TrendArrow::stable)},
         {reading(t + 25, 101, TrendArrow::stable), reading(t + 40, 102, TrendArrow::stable)}},
        {"unsorted and unstorable input", {reading(t + 120), reading(t), reading(t + 60, 5)}, {reading(now + 400)},
         {reading(t), reading(t + 120)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mergedHistory(c.stored, c.incoming, now), c.expected) << c.name;
}

TEST(HistoryMerging, AppendingMergesOnlyTheOverlappingTail)
{
    // The last reading is at now - 60, and the minute spacing exceeds 30 seconds, so no two stored
    // readings form a cluster.
    const auto history = HistoryTest::readings(now - 2 * 86400, 2 * 24 * 60, 60); // two days, a minute apart
    // An empty feed, or one with nothing storable, only drops what left the window.
    EXPECT_EQ(appendingReadings({}, history, now), history);
    EXPECT_EQ(appendingReadings(std::vector{reading(now, 5)}, history, now), history);
    // Thirteen days on, the 14-day window opens at now - 86400, in the middle of the two-day
    // history: the older part goes and the rest must stay.
    const auto later = now + 13 * 86400;
    const auto trimmed = appendingReadings({}, history, later);
    ASSERT_FALSE(trimmed.empty());
    EXPECT_GE(trimmed.front().date, later - historyRetention);

    // A feed ten minutes after the last stored reading is appended, the history kept as it is.
    const auto feed = HistoryTest::readings(history.back().date + 600, 10, 60);
    // The feed runs from now + 540 to now + 1080, past the 300 seconds allowed ahead, so the call
    // needs a later present for it to be storable.
    auto appended = appendingReadings(feed, history, now + 3600);
    ASSERT_EQ(appended.size(), history.size() + feed.size());
    EXPECT_TRUE(std::equal(history.begin(), history.end(), appended.begin()));

    // A feed repeating the last hour gives an equal history back.
    const std::vector<corla::GlucoseReading> lastHour(history.end() - 60, history.end());
    EXPECT_EQ(appendingReadings(lastHour, history, now), history);
}

TEST(HistoryMerging, SlicesIncludeBothEnds)
{
    const auto history = HistoryTest::readings(now, 10, 60);
    // The interval is a start and a length: now + 60 to now + 180, which takes in the readings at
    // 60, 120 and 180.
    const auto slice = readingsSlice(history, corla::DateInterval{now + 60, 120});
    ASSERT_EQ(slice.size(), 3u);
    EXPECT_EQ(slice.front().date, now + 60);
    EXPECT_EQ(slice.back().date, now + 180);
    // Because nothing is copied, a slice is valid only while the history lives and its storage
    // does not move.
    EXPECT_EQ(slice.data(), history.data() + 1) << "a slice shares the history's storage";
    // Covers now + 61 to now + 119, which falls between two readings.
    EXPECT_TRUE(readingsSlice(history, corla::DateInterval{now + 61, 58}).empty());
    // The two searches differ only on an exact match: the first stops at the equal reading, the
    // second just past it. With nothing later, the index is the size, so check it before use.
    EXPECT_EQ(firstReadingIndexNotBefore(now + 60, history), 1u);
    EXPECT_EQ(firstReadingIndexAfter(now + 60, history), 2u);
    EXPECT_EQ(firstReadingIndexAfter(now + 1e6, history), history.size());
}

TEST(HistoryMerging, EstimatedGlucose)
{
    const double T = now;
    const double B = now + 10'000;
    struct Case {
        const char* name;
        std::vector<corla::GlucoseReading> history;
        double bound;
        double tolerance;
        std::optional<EstimatedGlucose> expected;
    };
    // With 330 as the gap limit, readings 300 seconds apart are interpolated: 100 + 50 * 60 / 300
    // = 110, dated T. At 360 seconds the nearer reading is used with its own date, if it lies
    // within the tolerance. A reading half a second after T counts as T itself, even with
    // tolerance 0. The bound is exclusive, so a reading exactly on it is ignored.
    const std::vector<Case> cases = {
        {"reading just after", {reading(T + 0.5, 130)}, B, 0, EstimatedGlucose{130, T}},
        {"interpolated", {reading(T - 60, 100), reading(T + 240, 150)}, B, 0, EstimatedGlucose{110, T}},
        {"gap too wide: nearer before within tolerance", {reading(T - 60, 100), reading(T + 300, 150)}, B, 90,
         EstimatedGlucose{100, T - 60}},
        {"gap too wide, beyond tolerance", {reading(T - 60, 100), reading(T + 300, 150)}, B, 30, std::nullopt},
        {"tie goes to the reading before", {reading(T - 200, 100), reading(T + 200, 150)}, B, 300, EstimatedGlucose{100, T - 200}},
        {"empty", {}, B, 300, std::nullopt},
        {"only readings at or after the bound", {reading(T + 10, 100)}, T + 10, 300, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(estimatedGlucose(T, c.history, c.bound, 330, c.tolerance), c.expected) << c.name;
}
