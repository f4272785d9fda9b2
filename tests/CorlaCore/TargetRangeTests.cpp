/*
 * Pins down how a glucose value is placed against a target range, how range statuses are named and
 * grouped, and how the age of a reading becomes a freshness. Most tests walk a table whose rows
 * sit just on and beside a limit, because the side a limit belongs to is what a small edit breaks
 * first. Ranges come in two ways: the constructor sorts its bounds, while asGiven and JSON keep
 * them as they are. Values used as hash keys must also hash alike whenever they compare equal.
 */
#include "CorlaCore/Freshness.h"
#include "CorlaCore/JSONCoding.h"
#include "CorlaCore/TargetRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unordered_set>

using namespace corla;

namespace {

struct StatusCase {
    double low;
    double high;
    double value;
    RangeStatus expected;
};

} // namespace

TEST(TargetRange, ClassifiesValuesWithTheSharedThresholdsTestedFirst)
{
    // The fixed limits come first: under 54 is urgentLow and over 250 is veryHigh, whatever the
    // range. Then under low is low, over high is high, and the rest is inRange. So 54 with a low
    // bound of 70 is low, but with a low bound of 50 it is inRange. NaN fails each comparison and
    // falls through to inRange. For 180 to 70, the value 100 is beyond both bounds, and low wins
    // because it is tested first.
    const StatusCase cases[] = {
        // The standard range.
        {70, 180, 53.9, RangeStatus::urgentLow},
        {70, 180, 54, RangeStatus::low},
        {70, 180, 69.9, RangeStatus::low},
        {70, 180, 70, RangeStatus::inRange},
        {70, 180, 180, RangeStatus::inRange},
        {70, 180, 180.1, RangeStatus::high},
        {70, 180, 250, RangeStatus::high},
        {70, 180, 250.1, RangeStatus::veryHigh},
        {70, 180, NAN, RangeStatus::inRange},
        // A low bound under 54: the threshold still wins.
        {50, 180, 52, RangeStatus::urgentLow},
        {50, 180, 54, RangeStatus::inRange},
        // A high bound over 250: the threshold still wins.
        {70, 260, 255, RangeStatus::veryHigh},
        {70, 260, 250, RangeStatus::inRange},
        // A stored range out of order keeps its order.
        {180, 70, 100, RangeStatus::low},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + "–" + std::to_string(c.high) + ": " + std::to_string(c.value));
        // The constructor would turn 180 and 70 into 70 and 180, and the last case would then give
        // inRange.
        EXPECT_EQ(TargetRange::asGiven(c.low, c.high).status(c.value), c.expected);
    }
    // contains looks at the bounds alone, so 255 lies in a range up to 260 although its status is
    // veryHigh.
    EXPECT_TRUE(TargetRange(70, 260).contains(255));
}

TEST(TargetRange, BuildsOrderedRangesAndIncludesBothBounds)
{
    // Bounds passed in the wrong order are swapped; equal bounds are kept and make a range of one
    // value.
    EXPECT_EQ(TargetRange(180, 70), TargetRange::asGiven(70, 180));
    EXPECT_EQ(TargetRange(180, 70), TargetRange::standard);
    EXPECT_EQ(TargetRange(), TargetRange::standard);
    EXPECT_EQ(TargetRange(100, 100).low, 100);
    EXPECT_EQ(TargetRange(100, 100).high, 100);
    EXPECT_EQ(TargetRange::urgentLowThreshold, 54);
    EXPECT_EQ(TargetRange::veryHighThreshold, 250);

    EXPECT_TRUE(TargetRange::standard.contains(70));
    EXPECT_TRUE(TargetRange::standard.contains(180));
    EXPECT_FALSE(TargetRange::standard.contains(69.99));
    EXPECT_FALSE(TargetRange::standard.contains(180.01));
    // NaN is not contained, although status calls it inRange, so the two answers cannot stand in
    // for each other.
    EXPECT_FALSE(TargetRange::standard.contains(NAN));
}

// 0.0 and -0.0 compare equal but differ in their bits. A hash over the raw bits would put equal
// ranges in different buckets of an unordered container.
TEST(TargetRange, EqualityAndHashTreatSignedZerosAlike)
{
    const TargetRange positive = TargetRange::asGiven(0.0, 180);
    const TargetRange negative = TargetRange::asGiven(-0.0, 180);
    EXPECT_EQ(positive, negative);
    EXPECT_EQ(std::hash<TargetRange>{}(positive), std::hash<TargetRange>{}(negative));
    EXPECT_NE(TargetRange(70, 180), TargetRange(70, 181));
}

TEST(TargetRange, JSONKeepsStoredValuesAsTheyStand)
{
    // Decoding must not sort the bounds, and it ignores keys it does not know. With low at 180,
    // the value 100 is then low.
    const auto reversed = fromJSON<TargetRange>(nlohmann::json::parse(R"({"low": 180, "high": 70, "extra": true})"));
    ASSERT_TRUE(reversed.has_value());
    EXPECT_EQ(reversed->low, 180);
    EXPECT_EQ(reversed->high, 70);
    EXPECT_EQ(reversed->status(100), RangeStatus::low);

    EXPECT_EQ(fromJSON<TargetRange>(toJSON(TargetRange(65.5, 190))), TargetRange(65.5, 190));
    // No bound is filled in from the standard range: a missing, null or textual bound fails the
    // whole value, and so does an array.
    for (const char* text : {R"({"low": 70})", R"({"high": 180})", R"({"low": "70", "high": 180})",
                             R"({"low": 70, "high": null})", "[70, 180]"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromJSON<TargetRange>(nlohmann::json::parse(text)).has_value());
    }
    const auto missing = fromJSON<TargetRange>(nlohmann::json::parse(R"({"low": 70})"));
    EXPECT_EQ(missing.error().path, "high");
}

TEST(RangeStatus, NamesTitlesAndBands)
{
    struct Row {
        RangeStatus status;
        const char* raw;
        const char* title;
        bool low;
        bool inRange;
        bool high;
    };
    // The rows follow the order of allRangeStatuses, since the loop pairs both by index. Each
    // status belongs to exactly one band, and the urgent and very high ones count in theirs.
    const Row rows[] = {
        {RangeStatus::urgentLow, "urgentLow", "Urgent low", true, false, false},
        {RangeStatus::low, "low", "Low", true, false, false},
        {RangeStatus::inRange, "inRange", "In range", false, true, false},
        {RangeStatus::high, "high", "High", false, false, true},
        {RangeStatus::veryHigh, "veryHigh", "Very high", false, false, true},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(allRangeStatuses[i], row.status);
        EXPECT_EQ(rawValue(row.status), row.raw);
        EXPECT_EQ(id(row.status), row.raw);
        EXPECT_EQ(title(row.status), row.title);
        EXPECT_EQ(isLow(row.status), row.low);
        EXPECT_EQ(isInRange(row.status), row.inRange);
        EXPECT_EQ(isHigh(row.status), row.high);
        EXPECT_EQ(rangeStatusFromRawValue(row.raw), row.status);
        EXPECT_EQ(fromJSON<RangeStatus>(toJSON(row.status)), row.status);
    }
    // Raw values are case-sensitive, so the title "Low" is not taken for the raw "low", and a
    // number is not taken as a position in the list.
    EXPECT_EQ(rangeStatusFromRawValue("Low"), std::nullopt);
    EXPECT_FALSE(fromJSON<RangeStatus>(nlohmann::json("Low")).has_value());
    EXPECT_FALSE(fromJSON<RangeStatus>(nlohmann::json(1)).has_value());
}

TEST(Freshness, JudgesTheAgeOfTheNewestReading)
{
    // At now 0 the reading's date is exactly minus the age, so the ages come out exact.
    const Date now = 0;
    struct Row {
        TimeInterval age;
        Freshness expected;
    };
    // Each limit belongs to the worse state: 299.9 s is still fresh and 300 s is stale, 1199.9 s
    // is stale and 1200 s is signalLoss. A reading dated 10 s ahead of now has a negative age and
    // counts as fresh.
    const Row rows[] = {
        {0, Freshness::fresh()},
        {299.9, Freshness::fresh()},
        {300, Freshness::stale(300)},
        {1199.9, Freshness::stale(1199.9)},
        {1200, Freshness::signalLoss(1200)},
        {86'400, Freshness::signalLoss(86'400)},
        {-10, Freshness::fresh()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.age);
        EXPECT_EQ(Freshness(now - row.age, now), row.expected);
    }
    // A NaN date gives a NaN age, which reaches neither limit and so ends as fresh.
    EXPECT_EQ(Freshness(NAN, now), Freshness::fresh());
    // Only a stale or lost signal carries an age; a fresh one returns nullopt, even for a reading
    // from the future.
    EXPECT_EQ(Freshness(now - 300, now).age(), 300);
    EXPECT_EQ(Freshness(now + 10, now).age(), std::nullopt);
    EXPECT_TRUE(Freshness::fresh().isFresh());
    EXPECT_FALSE(Freshness::stale(300).isFresh());
    EXPECT_EQ(Freshness::staleAfter, 300);
    EXPECT_EQ(Freshness::signalLossAfter, 1200);
}

TEST(Freshness, EqualityComparesCaseAndAgeAndHashAgrees)
{
    EXPECT_NE(Freshness::stale(300), Freshness::stale(301));
    // The named makers take the case as told: stale(1300) stays stale although 1300 is past the
    // limit of 1200, so case and age must both be compared.
    EXPECT_NE(Freshness::stale(1300), Freshness::signalLoss(1300));
    EXPECT_EQ(Freshness::fresh(), Freshness::fresh());
    EXPECT_EQ(Freshness::stale(-0.0), Freshness::stale(0.0));
    EXPECT_EQ(std::hash<Freshness>{}(Freshness::stale(-0.0)), std::hash<Freshness>{}(Freshness::stale(0.0)));

    // Four entries leave three: the second stale(300) is a duplicate, while signalLoss(300)
    // differs from it by its case.
    const std::unordered_set<Freshness> set{Freshness::fresh(), Freshness::stale(300), Freshness::stale(300),
                                            Freshness::signalLoss(300)};
    EXPECT_EQ(set.size(), 3u);
}
