// The snapshot every surface preview draws: the store's latest reading, or the steady demo
// example while the store has none.
#include "StoreTestSupport.h"

#include "CorlaEngine/Store/GlanceReading.h"

using namespace StoreTest;
using corla::Freshness;
using corla::RangeStatus;
using corla::TrendArrow;

TEST(GlanceReading, EmptyStoreShowsTheSteadyExampleInTheUsersUnit)
{
    Harness h;
    h.settings->setUnitPreference(corla::GlucoseUnitPreference::mmolL);
    const GlanceReading g = GlanceReading::make(*h.store);
    // Built independently with the same scenario, time and calendar, so each field of the snapshot
    // can be compared with its source.
    const corla::GlucoseFeed steady =
        corla::DemoDataSource::feed(corla::DemoScenario::steady, t0, corla::systemLocalCalendar());
    // The lines below dereference this optional, so the test must end here if it is empty.
    ASSERT_TRUE(steady.current);
    EXPECT_TRUE(g.isExample);
    EXPECT_FALSE(g.isDemo) << "signed out is no demo";
    EXPECT_EQ(g.now, t0);
    EXPECT_EQ(g.unit, corla::GlucoseUnit::mmolL);
    EXPECT_EQ(g.mgdL, steady.current->mgdL);
    EXPECT_EQ(g.trend, steady.current->trend);
    EXPECT_EQ(g.freshness, Freshness::fresh());
    EXPECT_EQ(g.date, steady.current->date);
    EXPECT_EQ(g.status, steady.patient.targetRange.status(steady.current->mgdL));
    EXPECT_EQ(g.targetRange, steady.patient.targetRange);
    EXPECT_EQ(g.patientName, steady.patient.firstName);
    ASSERT_FALSE(g.history.empty());
    // The current reading is expected as the last history entry, so a chart drawn from the history
    // ends at the value shown.
    EXPECT_EQ(g.history.back(), *steady.current);
}

TEST(GlanceReading, ExampleFromAFeedTakesItsChangeAgainstTheReadingFiveMinutesOlder)
{
    corla::GlucoseFeed feed;
    feed.patient = person();
    // The current reading is itself 30 seconds old. Ages in the table count back from it, not from
    // t0, so a mix-up of the two would shift the exact five-minute case.
    feed.current = reading(t0 - 30, 130, TrendArrow::rising);
    struct Case {
        const char* name;
        std::vector<double> ages; // of the history readings, before the current one, oldest first
        std::optional<double> delta;
    };
    // A reading 299 seconds older is one second too young, while 300 counts. In the third case
    // both 900 and 420 are old enough and the newer one wins: 130 - 100 = 30. With no candidate
    // the change is absent, not zero.
    const std::vector<Case> cases{
        {"all younger than five minutes", {299, 120, 60}, std::nullopt},
        {"exactly five minutes", {600, 300, 120}, 130 - 100.0},
        {"newest of the older ones", {900, 420, 200}, 130 - 100.0},
        {"no history", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feed.history.clear();
        for (std::size_t i = 0; i < c.ages.size(); ++i) {
            // The one at 300 s or 420 s is 100 mg/dL; the others differ so a wrong pick shows.
            const double age = c.ages[i];
            // In the third case the values are 50, 100 and 52, so picking the wrong neighbour
            // would give 80 or 78 instead of 30.
            const double value = (age == 300 || age == 420) ? 100 : 50 + static_cast<double>(i);
            feed.history.push_back(reading(t0 - 30 - age, value));
        }
        const GlanceReading g = GlanceReading::example(feed, t0, corla::GlucoseUnit::mgdL, true);
        EXPECT_EQ(g.delta, c.delta);
        EXPECT_TRUE(g.isDemo);
        EXPECT_TRUE(g.isExample);
        // The extra entry is the current reading, which the example appends to the feed's history.
        EXPECT_EQ(g.history.size(), c.ages.size() + 1);
    }
}

TEST(GlanceReading, ExampleWithoutACurrentReadingIs112Stable)
{
    // With neither a current reading nor history there is nothing to take a change from, so delta
    // has to be absent although a value is shown.
    corla::GlucoseFeed feed; // the standard range, no reading at all
    const GlanceReading g = GlanceReading::example(feed, t0, corla::GlucoseUnit::mgdL, false);
    EXPECT_EQ(g.mgdL, 112);
    EXPECT_EQ(g.trend, TrendArrow::stable);
    EXPECT_EQ(g.date, t0);
    EXPECT_EQ(g.status, RangeStatus::inRange);
    EXPECT_EQ(g.freshness, Freshness::fresh());
    EXPECT_EQ(g.delta, std::nullopt);
}

TEST(GlanceReading, ExampleBandsUseThePersonsRangeAndTheFixedBoundsOnly)
{
    corla::GlucoseFeed feed;
    // The range is wider than the fixed bounds on both sides, so they show through: 53 is urgent
    // low and 251 very high although both lie within 50 to 260. The bounds themselves, 54 and 250,
    // still count as in range.
    feed.patient.targetRange = corla::TargetRange(50, 260);
    const std::vector<std::pair<double, RangeStatus>> cases{
        {53, RangeStatus::urgentLow}, {54, RangeStatus::inRange}, {250, RangeStatus::inRange},
        {251, RangeStatus::veryHigh},
    };
    for (const auto& [value, status] : cases) {
        feed.current = reading(t0 - 60, value);
        EXPECT_EQ(GlanceReading::example(feed, t0, corla::GlucoseUnit::mgdL, false).status, status) << value;
    }
    // Now the range is narrower than the fixed bounds. 54 is below 60 but not below 54, so it is
    // only low, and 250 is above 240 but not above 250, so it is only high.
    feed.patient.targetRange = corla::TargetRange(60, 240);
    feed.current = reading(t0 - 60, 54);
    EXPECT_EQ(GlanceReading::example(feed, t0, corla::GlucoseUnit::mgdL, false).status, RangeStatus::low);
    feed.current = reading(t0 - 60, 250);
    EXPECT_EQ(GlanceReading::example(feed, t0, corla::GlucoseUnit::mgdL, false).status, RangeStatus::high);
}

TEST(GlanceReading, LiveReadingTakesTheStoresBandFreshnessAndHistory)
{
    struct Case {
        const char* name;
        double age;
        double mgdL;
        RangeStatus status;
        Freshness freshness;
    };
    // The first five cases vary the value at a fixed age, the last two vary the age at a fixed
    // value, so band and freshness are tested apart.
    const std::vector<Case> cases{
        {"urgent low", 60, 50, RangeStatus::urgentLow, Freshness::fresh()},
        {"low", 60, 65, RangeStatus::low, Freshness::fresh()},
        {"in range", 60, 120, RangeStatus::inRange, Freshness::fresh()},
        {"high", 60, 200, RangeStatus::high, Freshness::fresh()},
        {"very high", 60, 300, RangeStatus::veryHigh, Freshness::fresh()},
        {"six minutes old", 360, 120, RangeStatus::inRange, Freshness::stale(360)},
        {"two hours old", 7200, 120, RangeStatus::inRange, Freshness::signalLoss(7200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // A service clock 30 s ahead: dates are moved onto the local clock.
        h.store->learnClockOffset(30);
        // The feed carries the service's time. For an age of 360 the reading is stamped t0 - 330,
        // and taking off the 30-second offset gives t0 - 360. If the offset were ignored, the
        // freshness would be stale(330).
        h.store->applyFeed(feed(t0 + 30 - c.age, 12, person(), 30, c.mgdL));
        const GlanceReading g = GlanceReading::make(*h.store);
        EXPECT_FALSE(g.isExample);
        EXPECT_EQ(g.mgdL, c.mgdL);
        EXPECT_EQ(g.status, c.status);
        EXPECT_EQ(g.freshness, c.freshness);
        EXPECT_EQ(g.date, t0 - c.age);
        EXPECT_EQ(g.patientName, "Ada");
        EXPECT_EQ(g.targetRange, corla::TargetRange(70, 180));
        EXPECT_DOUBLE_EQ(g.serviceClockOffset, 30);
        // The change must agree with the store's own figure at the same moment, so the two can't
        // drift apart.
        EXPECT_EQ(g.delta, h.store->currentFiveMinuteDelta(t0));
        ASSERT_FALSE(g.history.empty());
        EXPECT_EQ(g.history.back().date, t0 + 30 - c.age) << "history keeps the service's dates";
        // The lower limit is measured in service time too, because the history dates aren't
        // shifted.
        EXPECT_GE(g.history.front().date, t0 + 30 - GlanceReading::historySpan);
    }
}

TEST(GlanceReading, LiveReadingFollowsTheDisplayUnit)
{
    Harness h;
    corla::Patient p = person();
    // The account's unit differs from the one chosen later, so each expectation can be met by only
    // one of the two sources.
    p.accountUnit = corla::GlucoseUnit::mmolL;
    h.store->applyFeed(feed(t0 - 60, 1, p));
    EXPECT_EQ(GlanceReading::make(*h.store).unit, corla::GlucoseUnit::mmolL) << "the account's unit";
    // No new feed is applied after this. The next snapshot must pick up the changed preference
    // from the settings, and an explicit choice overrides the account's unit.
    h.settings->setUnitPreference(corla::GlucoseUnitPreference::mgdL);
    EXPECT_EQ(GlanceReading::make(*h.store).unit, corla::GlucoseUnit::mgdL) << "the user's choice";
}
