// What every surface asks the store: bands, freshness, the display state and its next change.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace StoreTest;
using corla::RangeStatus;
using S = GlucoseDisplayState;

namespace {

// The warm-up comes before the lifetime here, but after it in SensorInfo. Keep the swap in mind
// when passing both by position.
corla::SensorInfo sensor(double activatedAt, double warmup = 3600, double lifetime = 14 * 86'400.0)
{
    return corla::SensorInfo{"S1", activatedAt, lifetime, warmup};
}

} // namespace

TEST(GlucoseStoreDerived, BandsWidenWithTheEnabledAlertThresholds)
{
    Harness h;
    h.store->applyFeed(feed(t0 - 20));
    AlertConfiguration alerts = h.settings->alerts();
    // Each case sets all three rules. The threshold of a disabled rule is filled in as well and
    // must have no effect on the band.
    struct Case {
        const char* name;
        bool urgentLowOn;
        double urgentLow;
        bool lowOn;
        double low;
        bool highOn;
        double high;
        corla::GlucoseUnitPreference unit;
        double value;
        RangeStatus expected;
    };
    using P = corla::GlucoseUnitPreference;
    // Thresholds and values are compared as displayed. With a limit of 80, 79.4 shows as 79 and is
    // low, while 79.6 shows as 80 and is not. In mmol/L 79.0 and 80 both show as 4.4, so 79.0 is
    // in range. An enabled urgent-low rule replaces the fixed 54: at a threshold of 50 a value of
    // 52 is merely low, at 60 a value of 58 is urgent.
    const std::vector<Case> cases{
        {"at the urgent-low threshold", true, 50, false, 70, false, 250, P::mgdL, 50, RangeStatus::urgentLow},
        {"below 54 but above the threshold", true, 50, false, 70, false, 250, P::mgdL, 52, RangeStatus::low},
        {"urgent-low rule off: below 54", false, 50, false, 70, false, 250, P::mgdL, 52, RangeStatus::urgentLow},
        {"urgent low at 60", true, 60, false, 70, false, 250, P::mgdL, 58, RangeStatus::urgentLow},
        {"79.4 shows 79, below a low limit of 80", true, 55, true, 80, false, 250, P::mgdL, 79.4, RangeStatus::low},
        {"79.6 shows 80", true, 55, true, 80, false, 250, P::mgdL, 79.6, RangeStatus::inRange},
        {"in mmol/L 79.0 shows 4.4 like the limit", true, 55, true, 80, false, 250, P::mmolL, 79.0, RangeStatus::inRange},
        {"high rule at 240: 245", true, 55, true, 70, true, 240, P::mgdL, 245, RangeStatus::high},
        {"high rule at 240: 260", true, 55, true, 70, true, 240, P::mgdL, 260, RangeStatus::veryHigh},
        {"250 is not very high", true, 55, true, 70, false, 240, P::mgdL, 250, RangeStatus::high},
        {"range bounds are in range", true, 55, false, 70, false, 250, P::mgdL, 180, RangeStatus::inRange},
    };
    for (const auto& c : cases) {
        alerts.urgentLow.isEnabled = c.urgentLowOn;
        alerts.urgentLow.threshold = c.urgentLow;
        alerts.low.isEnabled = c.lowOn;
        alerts.low.threshold = c.low;
        alerts.high.isEnabled = c.highOn;
        alerts.high.threshold = c.high;
        // The band follows the new settings at once. The clock does not move in this loop, so the
        // two-second settling of alert edits plays no part.
        h.settings->setAlerts(alerts);
        h.settings->setUnitPreference(c.unit);
        EXPECT_EQ(h.store->status(c.value), c.expected) << c.name;
    }
}

TEST(GlucoseStoreDerived, ImplausibleTargetRangesFallBackToTheStandard)
{
    Harness h;
    // In turn the range has no width, a low end of 30, a high end of 420, and a bound that is not
    // a number. Each is rejected as a whole, not repaired bound by bound.
    for (auto range : {corla::TargetRange::asGiven(65, 65), corla::TargetRange::asGiven(30, 180),
                       corla::TargetRange::asGiven(70, 420),
                       corla::TargetRange::asGiven(std::numeric_limits<double>::quiet_NaN(), 180)}) {
        corla::Patient p = person();
        p.targetRange = range;
        h.store->applyFeed(feed(t0 - 20, 1, p));
        EXPECT_EQ(h.store->targetRange(), corla::TargetRange::standard);
    }
    corla::Patient p = person();
    // A plausible range replaces the standard again, so the earlier fallbacks leave nothing
    // behind.
    p.targetRange = corla::TargetRange{80, 160};
    h.store->applyFeed(feed(t0 - 20, 1, p));
    EXPECT_EQ(h.store->targetRange(), (corla::TargetRange{80, 160}));
}

TEST(GlucoseStoreDerived, FreshStaleAndLost)
{
    for (double offset : {0.0, 600.0, -600.0}) {
        Harness h;
        // The zero case passes no offset at all, so it covers a service that gives none.
        h.store->learnClockOffset(offset == 0 ? std::nullopt : std::optional(offset));
        // The stamp is on the service's clock and means t0 locally, so all three rounds expect the
        // same dates.
        h.store->applyFeed(feed(t0 + offset, 1));
        const double local = t0;
        EXPECT_TRUE(h.store->displayState(local + 299.9).isLive()) << offset;
        // The limit itself is already stale: live up to 299.9 s, delayed from 300 s on.
        EXPECT_EQ(h.store->currentReading(local + 300), std::nullopt);
        EXPECT_EQ(h.store->displayState(local + 300), (S{S::Delayed{300}}));
        EXPECT_EQ(h.store->freshness(local + 300), corla::Freshness::stale(300));
        // First seen at t0: still delayed while the arrival is recent… it is not, 1200 s on.
        EXPECT_EQ(h.store->displayState(local + 1200), (S{S::SignalLost{1200}}));
        // Each call names the next boundary after the given instant, so asking exactly at 300 s
        // gives the one at 1200 s and not 300 s again.
        EXPECT_EQ(h.store->nextDisplayChange(local + 100), local + 300);
        EXPECT_EQ(h.store->nextDisplayChange(local + 300), local + 1200);
    }
    // A reading that arrives late: delayed, not lost, for 300 s after it first came.
    Harness h;
    // The reading is first seen at t0 + 1000. Its age alone would make it lost at t0 + 1200, but
    // the 300 s after its arrival run until t0 + 1300.
    h.clock.advance(1000);
    h.store->applyFeed(feed(t0, 1));
    EXPECT_EQ(h.store->displayState(t0 + 1200), (S{S::Delayed{1200}}));
    EXPECT_EQ(h.store->displayState(t0 + 1300), (S{S::SignalLost{1300}}));
    EXPECT_EQ(h.store->nextDisplayChange(t0 + 1200), t0 + 1300);
}

TEST(GlucoseStoreDerived, NoticesAndTheOfflineGrace)
{
    Harness h;
    h.store->applyFeed(feed(t0 - 10, 1));
    h.store->recordFailure(CorlaError::network("x"));
    // The grace runs for 60 s from the last success at t0, and its end is excluded: no notice at
    // 59 s, one at 60 s.
    EXPECT_EQ(h.store->connectionNotice(t0 + 59), std::nullopt);
    EXPECT_TRUE(h.store->displayState(t0 + 59).isLive());
    EXPECT_EQ(h.store->connectionNotice(t0 + 60), (ConnectionNotice{ConnectionNotice::Offline{CorlaError::network("x"), t0}}));
    EXPECT_TRUE(h.store->displayState(t0 + 60).isLive()) << "a current reading outranks the notice";
    // The reading would go stale only at t0 + 290, so the end of the grace comes first. It counts
    // as a change although the display state stays live, because the notice appears then.
    EXPECT_EQ(h.store->nextDisplayChange(t0), t0 + 60) << "the end of the offline grace";

    Harness none;
    none.store->recordFailure(CorlaError::network("x"));
    // Without a reading to show there is no grace: the store is offline after 10 s already, dated
    // from the failure.
    EXPECT_EQ(none.store->displayState(t0 + 10), (S{S::Offline{CorlaError::network("x"), t0}}));
    none.store->recordFailure(CorlaError::rateLimited(120));
    EXPECT_EQ(none.store->displayState(t0), (S{S::RateLimited{t0 + 120}}));
    // At its very end the limit no longer applies, and the notice falls back to offline with the
    // same error.
    EXPECT_EQ(none.store->connectionNotice(t0 + 120), (ConnectionNotice{ConnectionNotice::Offline{CorlaError::rateLimited(120), t0}}))
        << "a limit ending now is over";

    Harness attention;
    attention.store->recordFailure(CorlaError::termsAcceptanceRequired());
    EXPECT_EQ(attention.store->displayState(t0), (S{S::NeedsAttention{CorlaError::termsAcceptanceRequired()}}));
    // Removing the source outranks the error that needed the user's attention.
    attention.store->setDataSource(nullptr);
    EXPECT_EQ(attention.store->displayState(t0), (S{S::SignedOut{}}));

    Harness fresh;
    EXPECT_EQ(fresh.store->displayState(t0), (S{S::Connecting{}}));
    // A feed without readings still proves the connection, so the state moves on from connecting.
    // With no reading to age, no change lies ahead.
    fresh.store->applyFeed(GlucoseFeed{person(), std::nullopt, {}, t0, std::nullopt});
    EXPECT_EQ(fresh.store->displayState(t0), (S{S::NoReadings{}}));
    EXPECT_EQ(fresh.store->nextDisplayChange(t0), std::nullopt);
}

TEST(GlucoseStoreDerived, SensorWarmUpAndEnd)
{
    Harness h;
    corla::Patient p = person();
    // Activated at t0 - 600 with an hour of warm-up, the sensor is ready at t0 + 3000. Seen from
    // t0 - 500 that leaves 3500 s.
    p.sensor = sensor(t0 - 600);
    h.store->applyFeed(feed(t0 - 900, 1, p));
    h.store->applyFeed(feed(t0 - 700, 1, p));
    // The previous sensor's reading is still fresh: the warm-up wins.
    EXPECT_EQ(h.store->displayState(t0 - 500), (S{S::SensorWarmingUp{3500}}));
    // The last reading is stamped t0 - 700 and goes stale 300 s later, long before the warm-up
    // ends.
    EXPECT_EQ(h.store->nextDisplayChange(t0 - 500), t0 - 400) << "the old reading goes stale";
    h.store->applyFeed(feed(t0 - 60, 1, p));
    EXPECT_EQ(h.store->sensorWarmupEnd(t0), std::nullopt) << "a reading after activation ends the warm-up";
    EXPECT_TRUE(h.store->displayState(t0).isLive());

    Harness ended;
    corla::Patient q = person();
    // The 14 days ended 100 s before t0, and the reading below came 100 s before that end.
    q.sensor = sensor(t0 - 14 * 86'400.0 - 100, 3600);
    ended.store->applyFeed(feed(t0 - 200, 1, q));
    EXPECT_TRUE(ended.store->displayState(t0).isLive()) << "a fresh reading from a sensor past its end";
    // An empty feed does not remove the earlier reading. Stamped t0 - 200, it goes stale at t0 +
    // 100, and only from then on does the ended sensor show.
    ended.store->applyFeed(GlucoseFeed{q, std::nullopt, {}, t0, std::nullopt});
    EXPECT_EQ(ended.store->displayState(t0 + 100), (S{S::SensorEnded{}}));
    EXPECT_EQ(ended.store->nextDisplayChange(t0), t0 + 100);

    Harness soon;
    corla::Patient r = person();
    r.sensor = sensor(t0 - 13 * 86'400.0, 3600);
    soon.store->applyFeed(feed(t0 - 20, 1, r));
    // Of 14 days 13 have passed, so 86,400 s remain. At the end itself there is no time left to
    // announce.
    EXPECT_EQ(soon.store->sensorEndingSoon(t0), 86'400);
    EXPECT_EQ(soon.store->sensorEndingSoon(t0 + 86'400), std::nullopt);
}

TEST(GlucoseStoreDerived, DeltasRatesWindowsAndStatistics)
{
    Harness h;
    GlucoseFeed f;
    f.patient = person();
    // The 21 readings cover 1200 s and rise by 2 a minute, hence 10 in five minutes, 30 in fifteen
    // and a rate of 2.
    for (int i = 0; i <= 20; ++i) {
        f.history.push_back(reading(t0 - 1200 + 60.0 * i, 100 + 2 * i));
    }
    h.store->applyFeed(f);
    EXPECT_DOUBLE_EQ(*h.store->fiveMinuteDelta(), 10);
    EXPECT_DOUBLE_EQ(*h.store->fifteenMinuteDelta(), 30);
    EXPECT_DOUBLE_EQ(*h.store->rateOfChange(900), 2);
    EXPECT_EQ(h.store->delta(0), std::nullopt);
    // The current delta needs a fresh reading, and at t0 + 400 the newest is past the 300 s limit.
    EXPECT_EQ(h.store->currentFiveMinuteDelta(t0 + 400), std::nullopt);
    EXPECT_EQ(h.store->rateOfChange(240), std::nullopt) << "five readings over 240 s";
    EXPECT_EQ(h.store->rateOfChange(-5), std::nullopt);
    // A negative span behaves like an empty one and still includes its end point.
    EXPECT_EQ(h.store->readings(-5, t0).size(), 1u) << "only the reading at the end";
    // Both ends count: 600 s at one reading a minute give 11, not 10.
    EXPECT_EQ(h.store->readings(600, t0).size(), 11u);
    EXPECT_EQ(h.store->statistics(0, t0), std::nullopt);
    const auto stats = h.store->statistics(3600, t0);
    ASSERT_TRUE(stats);
    // Statistics exist for these twenty minutes of readings, but they are too few for a meaningful
    // GMI.
    EXPECT_FALSE(GlucoseStore::isGMIMeaningful(*stats));

    // A gap: no reading within 90 s of five minutes before, and the neighbours too far apart.
    Harness gap;
    GlucoseFeed g;
    g.patient = person();
    // The delta looks for t0 - 300. The nearest reading is 200 s away from it, and the two around
    // it lie 700 s apart, too far to interpolate between.
    g.history = {reading(t0 - 800, 100), reading(t0 - 100, 120), reading(t0, 130)};
    gap.store->applyFeed(g);
    EXPECT_EQ(gap.store->fiveMinuteDelta(), std::nullopt);
}

TEST(GlucoseStoreDerived, EqualWritesNotifyNobodyAndDisplayInputsAreCoalesced)
{
    Harness h;
    int phase = 0;
    int derived = 0;
    QObject::connect(h.store.get(), &GlucoseStore::phaseChanged, [&] { ++phase; });
    QObject::connect(h.store.get(), &GlucoseStore::displayInputsChanged, [&] { ++derived; });
    // Each step is done twice. The repeat writes an equal phase, so four calls give two signals.
    h.store->applyFeed(feed(t0 - 20, 3));
    h.store->applyFeed(feed(t0 - 20, 3));
    h.store->recordFailure(CorlaError::invalidCredentials());
    h.store->recordFailure(CorlaError::invalidCredentials());
    EXPECT_EQ(phase, 2) << "live, then failed";
    EXPECT_EQ(derived, 0) << "not before the event loop turns";
    // The display signal is held until the event loop runs, and by then all changes since the
    // first have merged into one.
    TestSupport::processEvents();
    EXPECT_EQ(derived, 1);
}
