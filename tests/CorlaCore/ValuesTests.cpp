/*
 * Covers the plain value types: the name a patient is shown by, the times worked out from a
 * sensor's activation, and equality and hashing of readings, patients and feeds. Sensor times are
 * asked for a given moment instead of reading a clock, so the tests pick moments around activation
 * and expiry. The equality tests change a copy in one place, then count a hash set to show that
 * the variants stay apart and duplicates merge.
 */
#include "CorlaCore/GlucoseFeed.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/Patient.h"
#include "CorlaCore/SensorInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unordered_set>

using namespace corla;

TEST(Patient, DisplayNameJoinsTheNonEmptyNamesWithoutTrimming)
{
    struct Row {
        const char* first;
        const char* last;
        const char* expected;
    };
    // The separating space appears only between two non-empty names. A name of one space is not
    // empty and is not trimmed, so the last row gets two spaces: the name itself and the
    // separator.
    const Row rows[] = {
        {"Aurane", "Pellevoix", "Aurane Pellevoix"},
        {"Aurane", "", "Aurane"},
        {"", "Pellevoix", "Pellevoix"},
        {"", "", ""},
        {" ", "Pellevoix", "  Pellevoix"},
    };
    for (const Row& row : rows) {
        const Patient patient{.id = "p", .firstName = row.first, .lastName = row.last};
        EXPECT_EQ(patient.displayName(), row.expected);
    }
}

TEST(SensorInfo, WithoutActivationHasNoLifeToReport)
{
    // The missing activation decides alone; a zero or negative lifetime must not change the
    // answer.
    for (double lifetime : {0.0, 1'209'600.0, -5.0}) {
        const SensorInfo sensor{.serialNumber = "X", .lifetime = lifetime, .warmup = 3600};
        EXPECT_EQ(sensor.expiresAt(), std::nullopt);
        EXPECT_EQ(sensor.remaining(0), std::nullopt);
        EXPECT_EQ(sensor.progress(0), std::nullopt);
        EXPECT_FALSE(sensor.isWarmingUp(0));
    }
}

TEST(SensorInfo, LifeWarmupAndProgressAroundActivationAndExpiry)
{
    const Date start = 1'750'000'000;
    const SensorInfo sensor{.activatedAt = start, .lifetime = 1'209'600, .warmup = 3'600};
    const Date expiry = start + 1'209'600;

    EXPECT_EQ(sensor.expiresAt(), expiry);
    // Warm-up ends exactly at start + 3,600: one second earlier still counts, that second itself
    // no longer does.
    EXPECT_TRUE(sensor.isWarmingUp(start + 3'599));
    EXPECT_FALSE(sensor.isWarmingUp(start + 3'600));
    EXPECT_TRUE(sensor.isWarmingUp(start - 100)); // before activation counts as warming up

    // After expiry both values stay at their limits, so a day later the remaining time is 0 and
    // not -86,400.
    EXPECT_EQ(sensor.remaining(expiry), 0);
    EXPECT_EQ(sensor.progress(expiry), 1);
    EXPECT_EQ(sensor.remaining(expiry + 86'400), 0);
    EXPECT_EQ(sensor.progress(expiry + 86'400), 1);

    // Before activation, progress is held at 0 but the remaining time is not capped: a day ahead
    // it is 1,209,600 + 86,400 = 1,296,000 s.
    EXPECT_EQ(sensor.progress(start - 86'400), 0);
    EXPECT_GT(*sensor.remaining(start - 86'400), sensor.lifetime);

    // Half of the lifetime: 604,800 / 1,209,600 = 0.5.
    EXPECT_DOUBLE_EQ(*sensor.progress(start + 604'800), 0.5);
    EXPECT_EQ(sensor.remaining(start + 604'800), 604'800);
}

TEST(SensorInfo, ZeroLifetimeAndNotANumberStayInsideTheirBounds)
{
    const Date start = 1'750'000'000;
    const SensorInfo instant{.activatedAt = start, .lifetime = 0, .warmup = 0};
    // A lifetime of 0 leaves nothing to divide by, so there is no progress, while the remaining
    // time can still be counted to the expiry.
    EXPECT_EQ(instant.progress(start), std::nullopt);
    EXPECT_EQ(instant.remaining(start - 60), 60);
    EXPECT_EQ(instant.remaining(start + 60), 0);

    const SensorInfo sensor{.activatedAt = start, .lifetime = 1'209'600, .warmup = 3'600};
    EXPECT_EQ(sensor.remaining(NAN), 0);
    EXPECT_EQ(sensor.progress(NAN), 0); // a share that is not a number would break any drawing of it
    // With a NaN lifetime no share exists, so progress is nullopt and not 0. A check written as
    // lifetime <= 0 would miss this, because comparisons with NaN are false.
    const SensorInfo broken{.activatedAt = start, .lifetime = NAN, .warmup = 3'600};
    EXPECT_EQ(broken.progress(start), std::nullopt);
    EXPECT_EQ(broken.remaining(start), 0);
}

TEST(GlucoseReading, IdentityIsTheDateWhileEqualityAndHashCoverEveryField)
{
    const GlucoseReading a{.date = 100, .mgdL = 120, .trend = TrendArrow::stable};
    const GlucoseReading b{.date = 100, .mgdL = 121, .trend = TrendArrow::stable};
    // Two readings of the same date share an id even when their values differ, so an equal id does
    // not mean equal content.
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    EXPECT_NE(a, (GlucoseReading{.date = 100, .mgdL = 120}));
    // A trend reported as unknown is not the same as no trend at all.
    EXPECT_NE((GlucoseReading{.date = 100, .mgdL = 120, .trend = TrendArrow::unknown}),
              (GlucoseReading{.date = 100, .mgdL = 120}));
    EXPECT_EQ(GlucoseReading{}.trend, std::nullopt);

    const GlucoseReading zero{.date = 0.0, .mgdL = 0.0};
    const GlucoseReading negativeZero{.date = -0.0, .mgdL = -0.0};
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(std::hash<GlucoseReading>{}(zero), std::hash<GlucoseReading>{}(negativeZero));

    // All entries have the date 100. The repeated a merges, which leaves a, b and the reading
    // without a trend.
    const std::unordered_set<GlucoseReading> set{a, b, a, GlucoseReading{.date = 100, .mgdL = 120}};
    EXPECT_EQ(set.size(), 3u);
}

TEST(Patient, EqualityAndHashCoverEveryField)
{
    const Patient base{.id = "1",
                       .firstName = "A",
                       .lastName = "B",
                       .targetRange = TargetRange::standard,
                       .accountUnit = GlucoseUnit::mgdL,
                       .sensor = SensorInfo{.serialNumber = "S", .lifetime = 10, .warmup = 1}};
    // Entry 0 stays equal to base and the other six each differ from it in one place, so the loop
    // starts at 1 and the set must keep all seven.
    std::vector<Patient> variants(7, base);
    variants[1].id = "2";
    variants[2].firstName = "a";
    variants[3].targetRange = TargetRange(70, 181);
    variants[4].accountUnit = std::nullopt;
    // A date of 0 is a real moment, so it must differ from a sensor with no activation.
    variants[5].sensor->activatedAt = 0;
    variants[6].sensor = std::nullopt;
    for (std::size_t i = 1; i < variants.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(variants[i], base);
    }
    const std::unordered_set<Patient> set(variants.begin(), variants.end());
    EXPECT_EQ(set.size(), variants.size());
    Patient copy = base;
    EXPECT_EQ(copy, base);
    EXPECT_EQ(std::hash<Patient>{}(copy), std::hash<Patient>{}(base));
}

TEST(GlucoseFeed, EqualityAndHashCoverHistoryInOrder)
{
    const GlucoseFeed feed{.patient = Patient{.id = "1"},
                           .current = GlucoseReading{.date = 600, .mgdL = 100},
                           .history = {GlucoseReading{.date = 0, .mgdL = 90}, GlucoseReading{.date = 300, .mgdL = 95}},
                           .fetchedAt = 620};
    GlucoseFeed reordered = feed;
    std::swap(reordered.history[0], reordered.history[1]);
    GlucoseFeed shorter = feed;
    shorter.history.pop_back();
    GlucoseFeed measured = feed;
    // An offset measured as zero is different from one that was never measured.
    measured.serverClockOffset = 0.0;

    EXPECT_EQ(feed, GlucoseFeed(feed));
    EXPECT_NE(feed, reordered);
    EXPECT_NE(feed, shorter);
    EXPECT_NE(feed, measured);
    EXPECT_EQ(GlucoseFeed{}.current, std::nullopt);
    EXPECT_EQ(GlucoseFeed{}.serverClockOffset, std::nullopt);
    // feed goes in twice, so five entries leave four.
    const std::unordered_set<GlucoseFeed> set{feed, reordered, shorter, measured, feed};
    EXPECT_EQ(set.size(), 4u);
}
