/*
 * Checks the statistics over a window of readings: weighted mean and spread, shares per band,
 * coverage and the equality of results. The tests build readings from offsets to a fixed start and
 * compare with weights worked out by hand. Each reading weighs the seconds to the next one, at
 * least 1 and at most three spacings; the last weighs one spacing or what is left of the window.
 * Nearly all expected figures follow from these weights, so a change to the rule reaches most
 * tests here.
 */
#include "CorlaCore/GlucoseStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>
#include <vector>

using namespace corla;

namespace {

// Offsets in the tests count from here, and the day window covers offsets 0 to 86,400 with both
// ends included.
constexpr Date start = 1'765'000'000;
constexpr DateInterval day{start, 86'400};

GlucoseReading at(TimeInterval offset, double mgdL)
{
    return GlucoseReading{.date = start + offset, .mgdL = mgdL};
}

// Computes with a spacing of 300 s, which caps a weight at 900 s. A missing result is recorded as
// a failure and replaced by a default value, because an ASSERT cannot be used in a function that
// returns something.
GlucoseStatistics statistics(const std::vector<GlucoseReading>& readings, DateInterval interval = day,
                             const TargetRange& range = TargetRange::standard)
{
    const auto result = GlucoseStatistics::compute(readings, range, interval, 300);
    EXPECT_TRUE(result.has_value());
    return result.value_or(GlucoseStatistics{});
}

} // namespace

TEST(TimeInRange, GoalsEmptyAndFractionPerBand)
{
    EXPECT_EQ(TimeInRange::empty, (TimeInRange{0, 0, 0, 0, 0}));
    // The goals add up to 1.05, so they are figures for single bands and cannot be read as the
    // shares of one day.
    EXPECT_EQ(TimeInRange::consensusGoals, (TimeInRange{0.01, 0.04, 0.70, 0.25, 0.05}));
    const TimeInRange shares{.veryLow = 0.1, .low = 0.2, .inRange = 0.3, .high = 0.15, .veryHigh = 0.25};
    EXPECT_EQ(shares.fraction(RangeStatus::urgentLow), 0.1);
    EXPECT_EQ(shares.fraction(RangeStatus::low), 0.2);
    EXPECT_EQ(shares.fraction(RangeStatus::inRange), 0.3);
    EXPECT_EQ(shares.fraction(RangeStatus::high), 0.15);
    EXPECT_EQ(shares.fraction(RangeStatus::veryHigh), 0.25);
    // Minus zero equals zero, so both must hash alike; hashing the raw bits would break lookups in
    // unordered containers.
    EXPECT_EQ(std::hash<TimeInRange>{}(TimeInRange{-0.0, 0, 0, 0, 0}), std::hash<TimeInRange>{}(TimeInRange::empty));
    EXPECT_NE(shares, TimeInRange::empty);
}

TEST(GlucoseStatistics, NothingInsideTheWindowGivesNothing)
{
    // One second outside each end of the window.
    const std::vector<GlucoseReading> outside{at(-1, 100), at(86'401, 100)};
    EXPECT_EQ(GlucoseStatistics::compute(outside, TargetRange::standard, day, 300), std::nullopt);
    EXPECT_EQ(GlucoseStatistics::compute({}, TargetRange::standard, day, 300), std::nullopt);
    // Comparisons with a date that is not a number are false, so even a window of infinite length
    // must not take it in.
    const std::vector<GlucoseReading> undated{GlucoseReading{.date = NAN, .mgdL = 100}};
    EXPECT_EQ(GlucoseStatistics::compute(undated, TargetRange::standard, DateInterval{-INFINITY, INFINITY}, 300),
              std::nullopt);
    // A window that runs backwards holds nothing.
    EXPECT_EQ(GlucoseStatistics::compute(std::vector{at(0, 100)}, TargetRange::standard,
                                         DateInterval{start + 10, -20}, 300),
              std::nullopt);
}

TEST(GlucoseStatistics, OneReadingInADay)
{
    const GlucoseStatistics result = statistics({at(3'600, 120)});
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.mean, 120);
    EXPECT_EQ(result.standardDeviation, 0);
    EXPECT_EQ(result.coefficientOfVariation, 0);
    EXPECT_EQ(result.minimum, 120);
    EXPECT_EQ(result.maximum, 120);
    EXPECT_EQ(result.timeInRange, (TimeInRange{.inRange = 1}));
    // A lone reading has no next one and weighs one spacing, 300 s of the day's 86,400.
    EXPECT_DOUBLE_EQ(result.coverage, 300.0 / 86'400);
    EXPECT_DOUBLE_EQ(result.gmi, 3.31 + 0.02392 * 120);
    EXPECT_EQ(result.interval, day);
}

TEST(GlucoseStatistics, WeightsAreTheGapToTheNextReadingBetweenOneSecondAndThreeSpacings)
{
    struct Row {
        const char* what;
        std::vector<GlucoseReading> readings;
        double inRangeWeight; // weight of the first reading (in range)
        double highWeight;    // weight of the second reading (high)
    };
    // Two hours are cut to 900 s, and gaps of zero or half a second are raised to 1 s so that no
    // reading loses its weight. A last reading 100 s before the end weighs 100, and one right at
    // the end weighs 1.
    const Row rows[] = {
        {"ten minutes apart", {at(0, 100), at(600, 200)}, 600, 300},
        {"two hours apart", {at(0, 100), at(7'200, 200)}, 900, 300},
        {"same date", {at(0, 100), at(0, 200)}, 1, 300},
        {"half a second apart", {at(0, 100), at(0.5, 200)}, 1, 300},
        {"last at the window's end", {at(86'000, 100), at(86'400, 200)}, 400, 1},
        {"last 100 s before the end", {at(86'000, 100), at(86'300, 200)}, 300, 100},
        {"given out of order", {at(600, 200), at(0, 100)}, 600, 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const GlucoseStatistics result = statistics(row.readings);
        const double total = row.inRangeWeight + row.highWeight;
        EXPECT_EQ(result.count, 2);
        EXPECT_DOUBLE_EQ(result.timeInRange.inRange, row.inRangeWeight / total);
        EXPECT_DOUBLE_EQ(result.timeInRange.high, row.highWeight / total);
        EXPECT_DOUBLE_EQ(result.mean, (100 * row.inRangeWeight + 200 * row.highWeight) / total);
        EXPECT_DOUBLE_EQ(result.coverage, total / 86'400);
        EXPECT_EQ(result.minimum, 100);
        EXPECT_EQ(result.maximum, 200);
    }
}

TEST(GlucoseStatistics, ReadingsWithTheSameDateKeepTheirInputOrder)
{
    // The first of two same-date readings weighs 1 s; which one is first follows the input.
    const GlucoseStatistics lowFirst = statistics({at(0, 60), at(0, 100)});
    EXPECT_DOUBLE_EQ(lowFirst.timeInRange.low, 1.0 / 301);
    const GlucoseStatistics inRangeFirst = statistics({at(0, 100), at(0, 60)});
    EXPECT_DOUBLE_EQ(inRangeFirst.timeInRange.low, 300.0 / 301);
    // Also when a sort is needed.
    const GlucoseStatistics shuffled = statistics({at(900, 150), at(0, 100), at(0, 60)});
    EXPECT_DOUBLE_EQ(shuffled.timeInRange.low, 900.0 / 1201);
}

TEST(GlucoseStatistics, MeanSpreadAndVariabilityAreTimeWeighted)
{
    // 100 for 900 s (capped from an hour's gap), then 200 and 200 five minutes apart.
    const GlucoseStatistics result = statistics({at(0, 100), at(3'600, 200), at(3'900, 200)});
    const double w = 900 + 300 + 300;
    const double mean = (100 * 900 + 200 * 600) / w;
    // The weighted squares are divided by the full weight, with no correction for a sample: (900 ·
    // 1,600 + 600 · 3,600) / 1,500 = 2,400, a deviation of about 49.
    const double variance = (900 * (100 - mean) * (100 - mean) + 600 * (200 - mean) * (200 - mean)) / w;
    EXPECT_DOUBLE_EQ(result.mean, 140);
    EXPECT_DOUBLE_EQ(result.mean, mean);
    EXPECT_DOUBLE_EQ(result.standardDeviation, std::sqrt(variance));
    EXPECT_DOUBLE_EQ(result.coefficientOfVariation, std::sqrt(variance) / 140 * 100);
    EXPECT_EQ(result.count, 3);

    EXPECT_NEAR(statistics({at(0, 154)}).gmi, 6.99368, 1e-12);
    EXPECT_EQ(statistics({at(0, 0), at(300, 0)}).coefficientOfVariation, 0);
    // The two weights are equal, so the mean is 0. The coefficient is then set to 0, as dividing
    // by the mean would give infinity.
    EXPECT_EQ(statistics({at(0, -10), at(300, 10)}).coefficientOfVariation, 0); // mean 0
}

TEST(GlucoseStatistics, CoverageOfAFullAndOfAShiftedSeries)
{
    const DateInterval hour{start, 3'600};
    std::vector<GlucoseReading> full;
    std::vector<GlucoseReading> shifted;
    for (int i = 0; i < 12; ++i) {
        full.push_back(at(i * 300.0, 120));
        shifted.push_back(at(i * 300.0 + 60, 120));
    }
    EXPECT_EQ(statistics(full, hour).coverage, 1);
    const GlucoseStatistics later = statistics(shifted, hour);
    // The last reading is at 3,360 s and has 240 s left in the hour. The 60 s before the first
    // reading are not covered either: 3,540 / 3,600.
    EXPECT_DOUBLE_EQ(later.coverage, (11 * 300.0 + 240) / 3'600);
    EXPECT_LT(later.coverage, 1);

    // Coverage never exceeds 1, and a window without length has none.
    std::vector<GlucoseReading> dense;
    // The 121 readings weigh 120 · 30 s plus 1 s for the one at the end, 3,601 s in an hour of
    // 3,600, so the ratio has to be capped.
    for (int i = 0; i <= 120; ++i) {
        dense.push_back(at(i * 30.0, 120));
    }
    EXPECT_EQ(statistics(dense, hour).coverage, 1);
    // A window without length still holds a reading dated exactly at it, so there is a result, but
    // its coverage must not be a division by zero.
    const GlucoseStatistics instant = statistics({at(0, 120)}, DateInterval{start, 0});
    EXPECT_EQ(instant.coverage, 0);
    EXPECT_EQ(instant.count, 1);
}

TEST(GlucoseStatistics, BandsFollowTheRangeRuleWithThresholdsFirst)
{
    struct Row {
        double low;
        double high;
        double value;
        RangeStatus band;
    };
    // The outer limits 54 and 250 are fixed, belong to the inner bands and are tried before the
    // person's own range. So 52 is urgently low although the range starts at 50, and 255 is very
    // high although the range ends at 260.
    const Row rows[] = {
        {70, 180, 54, RangeStatus::low},      {70, 180, 53.9, RangeStatus::urgentLow},
        {70, 180, 250, RangeStatus::high},    {70, 180, 250.1, RangeStatus::veryHigh},
        {70, 180, 70, RangeStatus::inRange},  {70, 180, 180, RangeStatus::inRange},
        {50, 180, 52, RangeStatus::urgentLow}, {70, 260, 255, RangeStatus::veryHigh},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        const GlucoseStatistics result = statistics({at(0, row.value)}, day, TargetRange(row.low, row.high));
        EXPECT_EQ(result.timeInRange.fraction(row.band), 1);
    }
    // Shares of a mixed day add up to one.
    const GlucoseStatistics mixed =
        statistics({at(0, 40), at(300, 60), at(600, 120), at(900, 200), at(1'200, 300), at(1'500, 120)});
    const TimeInRange& t = mixed.timeInRange;
    EXPECT_DOUBLE_EQ(t.veryLow + t.low + t.inRange + t.high + t.veryHigh, 1);
    // The readings are 300 s apart, and the last also weighs 300 s, so the shares are plain
    // counts: two of six.
    EXPECT_DOUBLE_EQ(t.inRange, 2.0 / 6);
    EXPECT_EQ(mixed.minimum, 40);
    EXPECT_EQ(mixed.maximum, 300);
}

TEST(GlucoseStatistics, ASpacingThatIsNotANumberWeighsTheLastReadingOneSecond)
{
    const auto result =
        GlucoseStatistics::compute(std::vector{at(0, 100), at(300, 200)}, TargetRange::standard, day, NAN);
    ASSERT_TRUE(result.has_value());
    // The gap of 300 s still counts for the first reading; only the last one depends on the
    // spacing and falls back to the minimum.
    EXPECT_DOUBLE_EQ(result->timeInRange.high, 1.0 / 301);
}

TEST(GlucoseStatistics, EqualityAndHashCoverEveryField)
{
    const GlucoseStatistics a = statistics({at(0, 100), at(300, 150)});
    GlucoseStatistics b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<GlucoseStatistics>{}(a), std::hash<GlucoseStatistics>{}(b));
    // Only the window differs now, so the statistics are the same numbers and yet must not be
    // equal.
    b.interval.duration += 1;
    EXPECT_NE(a, b);
    const std::unordered_set<GlucoseStatistics> set{a, b, a};
    EXPECT_EQ(set.size(), 2u);
}

TEST(GlucoseStatistics, OrderedAndShuffledInputGiveTheSameResult)
{
    // Five-minute readings over three days, of which the middle day is the window: ordered
    // input is sliced in place, any other order is copied and sorted.
    std::vector<GlucoseReading> ordered;
    for (int i = -288; i < 2 * 288; ++i) {
        // The 17 s shift keeps readings off the window's ends. Index 287 falls at 86,117 s, inside
        // the day, and index 288 at 86,417 s, outside.
        ordered.push_back(at(i * 300.0 + 17, 100 + 90 * std::sin(i / 20.0)));
    }
    std::vector<GlucoseReading> shuffled = ordered;
    // A fixed pattern of swaps instead of random ones, so the order is the same in each run and no
    // reading is lost or doubled.
    for (std::size_t i = 0; i < shuffled.size(); ++i) {
        std::swap(shuffled[i], shuffled[(i * 7919) % shuffled.size()]);
    }
    ASSERT_NE(shuffled, ordered);
    const GlucoseStatistics fromOrdered = statistics(ordered);
    EXPECT_EQ(fromOrdered.count, 288);
    // Exact equality works because the sorted copy has the same readings in the same order as the
    // slice, so the rounding in the sums is the same too.
    EXPECT_EQ(statistics(shuffled), fromOrdered);
    // The last reading in the window stands only for the 283 s up to its end.
    EXPECT_DOUBLE_EQ(fromOrdered.coverage, (287 * 300.0 + 283) / 86'400);

    // A reading whose date is not a number never counts, in either path.
    std::vector<GlucoseReading> withUndated = ordered;
    // Position 300 is among the window's own readings, where a search that relies on order would
    // meet it. Its 400 would show as the maximum, since the others stay at or below 190.
    withUndated.insert(withUndated.begin() + 300, GlucoseReading{.date = NAN, .mgdL = 400});
    EXPECT_EQ(statistics(withUndated), fromOrdered);
}
