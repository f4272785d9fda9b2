// What a fetch result does to the store's state.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace StoreTest;

TEST(GlucoseStoreApply, TheSameFeedTwiceCountsAnUnchangedPollAndSavesNothing)
{
    Harness h(true);
    h.settings->setSelectedPatientID("person-a");
    const GlucoseFeed f = feed(t0 - 30, 5);
    h.store->applyFeed(f);
    EXPECT_EQ(h.store->history().size(), 5u);
    EXPECT_EQ(h.store->latest(), f.current);
    EXPECT_EQ(h.store->unchangedPollCount(), 0);
    EXPECT_EQ(h.store->latestFirstSeen(), t0);
    const int saves = h.persistence->saveCount();
    EXPECT_EQ(saves, 1);

    int historySignals = 0;
    QObject::connect(h.store.get(), &GlucoseStore::historyChanged, [&] { ++historySignals; });
    // A failure between the two equal feeds shows that an unchanged poll still counts as a
    // success: it clears the error and the failure streak below.
    h.store->recordFailure(CorlaError::network("x"));
    h.clock.advance(5);
    h.store->applyFeed(f);
    EXPECT_EQ(h.store->unchangedPollCount(), 1);
    EXPECT_TRUE(h.store->latestPollWasUnchanged());
    EXPECT_EQ(historySignals, 0) << "an equal history notifies nobody";
    EXPECT_EQ(h.persistence->saveCount(), saves);
    EXPECT_TRUE(h.store->phase().isLive());
    EXPECT_EQ(h.store->lastError(), std::nullopt);
    EXPECT_EQ(h.store->failingSince(), std::nullopt);

    // An older missing reading: saved, still unchanged, no arrival.
    GlucoseFeed older = f;
    // This adds a reading ten minutes older than the newest one. Whether a poll is unchanged
    // depends on the newest reading, while saving depends on the content, so the two counts part
    // ways here.
    older.history.insert(older.history.begin(), reading(t0 - 30 - 600));
    h.store->applyFeed(older);
    EXPECT_EQ(h.store->history().size(), 6u);
    EXPECT_EQ(h.store->unchangedPollCount(), 2);
    EXPECT_EQ(h.store->arrivalAges().size(), 1u);
    EXPECT_EQ(h.persistence->saveCount(), saves + 1);

    // Another person with identical readings is saved too.
    GlucoseFeed renamed = older;
    // The saved state includes the person, so a new name alone makes it differ from the last save.
    renamed.patient.firstName = "Grace";
    h.store->applyFeed(renamed);
    EXPECT_EQ(h.persistence->saveCount(), saves + 2);
}

TEST(GlucoseStoreApply, FutureReadingsAreDroppedAndReported)
{
    Harness h;
    // Ten minutes ahead is beyond the 300 s by which a reading may lead the clock.
    GlucoseFeed ahead = feed(t0 + 600, 1);
    h.store->applyFeed(ahead);
    EXPECT_TRUE(h.store->futureReadingsIgnored());
    EXPECT_TRUE(h.store->history().empty());
    EXPECT_EQ(h.store->cadence().newestReading, std::nullopt) << "the cadence learns no newest reading";
    // The poll itself still counts although its only reading was dropped.
    EXPECT_EQ(h.store->cadence().lastPoll, t0);
    // The report describes the latest feed only: one with an acceptable reading takes it back.
    h.store->applyFeed(feed(t0 - 10, 1));
    EXPECT_FALSE(h.store->futureReadingsIgnored());
}

TEST(GlucoseStoreApply, ClockOffsetIsLearnedInStepsOfFiveSeconds)
{
    Harness h;
    h.store->learnClockOffset(120);
    // With an offset of 120 s, the stamp t0 + 100 means t0 - 20 on the local clock. It is
    // therefore no future reading and gives an arrival age.
    h.store->applyFeed(feed(t0 + 100, 3));
    ASSERT_EQ(h.store->arrivalAges().size(), 1u);
    // A difference of 3 s from the learned 120 is below the step and changes nothing, whereas 125
    // differs by the full 5 s and is taken. Small jitter thus does not throw away the learned
    // ages.
    h.store->learnClockOffset(123);
    EXPECT_EQ(h.store->serverClockOffset(), 120);
    EXPECT_EQ(h.store->arrivalAges().size(), 1u);
    h.store->learnClockOffset(125);
    EXPECT_EQ(h.store->serverClockOffset(), 125);
    // Ages measured under the old offset do not fit the new one, so they and the cadence are
    // dropped together.
    EXPECT_TRUE(h.store->arrivalAges().empty()) << "arrival learning starts again";
    EXPECT_EQ(h.store->cadence(), PollCadence{});
    h.store->learnClockOffset(std::nullopt);
    EXPECT_EQ(h.store->serverClockOffset(), 125) << "a learned offset survives a feed without one";
    // Neither a value that is not a number nor one of more than a day replaces the learned offset.
    h.store->learnClockOffset(std::numeric_limits<double>::quiet_NaN());
    h.store->learnClockOffset(100'000);
    EXPECT_EQ(h.store->serverClockOffset(), 125);

    // A new offset under which the newest reading lies in the future drops it.
    h.store->learnClockOffset(-500);
    // At an offset of -500 the service's now is t0 - 500, so the reading stamped t0 + 100 lies 600
    // s ahead, past the 300 s allowed.
    EXPECT_TRUE(h.store->futureReadingsIgnored());
    EXPECT_TRUE(h.store->history().empty() || h.store->history().back().date <= t0 - 500 + 300);
    // The first-seen date belongs to the dropped reading and must go with it.
    EXPECT_EQ(h.store->latestFirstSeen(), std::nullopt);
}

TEST(GlucoseStoreApply, ArrivalAgesGiveTheMedianDelayAndTheSteadyAllowance)
{
    Harness h;
    double newest = t0;
    // Each new reading arrives `age` seconds after its timestamp.
    const auto arrive = [&](double age) {
        // Each reading must be newer than the last, and the clock may only move forward. The first
        // argument gives at least 60 s between stamps, the second keeps the advance below at least
        // 1 s long. For age 30 the stamp is t0 + 60 and the clock moves to t0 + 90.
        newest = std::max(newest + 60, h.clock.now() - age + 1);
        h.clock.advance(newest + age - h.clock.now());
        h.store->applyFeed(feed(newest, 1));
    };
    // Ages 30, 40, 50, 1000: the median of an even count is the mean of the middle two.
    for (double age : {30.0, 40.0, 50.0, 1000.0}) {
        arrive(age);
    }
    // The middle two of 30, 40, 50 and 1000 are 40 and 50, so the delay is 45; the single late
    // arrival does not pull it up.
    EXPECT_EQ(h.store->readingDelay(), 45);
    for (int i = 0; i < 7; ++i) {
        arrive(20);
    }
    EXPECT_EQ(h.store->arrivalAges().size(), 10u) << "the last ten of eleven";

    for (double age : {400.0, 500.0, 650.0}) {
        arrive(age);
    }
    // The window of ten now holds seven ages of 20 and these three, so its median is still 20. The
    // allowance follows the recent run instead and equals the smallest of the three late ages.
    EXPECT_EQ(h.store->arrivalAllowance(), 400);
    EXPECT_TRUE(h.store->clockSkewSuspected()) << "no offset, but a steady lateness";
    // One prompt arrival is enough to end the allowance, because the lateness is no longer steady.
    arrive(10);
    EXPECT_EQ(h.store->arrivalAllowance(), std::nullopt);
}

TEST(GlucoseStoreApply, ArrivalAgeIsMeasuredOnTheLocalClock)
{
    for (double offset : {600.0, -600.0}) {
        Harness h;
        h.store->learnClockOffset(offset);
        // Stamped by the service 20 s before our now, on its own clock.
        h.store->applyFeed(feed(t0 + offset - 20, 1, person(), offset));
        EXPECT_EQ(h.store->arrivalAges(), std::vector<double>{20}) << offset;
        EXPECT_EQ(h.store->readingDelay(), 20);
        EXPECT_TRUE(h.store->currentReading(t0)) << "fresh on the local clock";
        // From t0 - 20 to t0 + 100 on the local clock is 120 s, whatever the offset.
        EXPECT_EQ(h.store->age(*h.store->latest(), t0 + 100), 120);
        EXPECT_TRUE((h.store->displayState(t0).isLive()));
        EXPECT_EQ(h.store->makeAlertContext().clockOffset, offset);
    }
}

TEST(GlucoseStoreApply, RecordingFailures)
{
    Harness h;
    h.store->applyFeed(feed(t0 - 10, 1));
    const double success = t0;
    h.clock.advance(30);

    h.store->recordFailure(CorlaError::network("x"));
    EXPECT_TRUE(h.store->phase().isLive()) << "a retryable error leaves a live phase alone";
    EXPECT_EQ(h.store->consecutiveFailures(), 1);
    EXPECT_EQ(h.store->failingSince(), t0 + 30);
    // Two dates are kept apart: the last success at t0 and the start of the failure streak at t0 +
    // 30.
    EXPECT_EQ(h.store->unconfirmedSince(), success);
    // After one network failure the next refresh is allowed 10 s later.
    EXPECT_EQ(h.store->refreshAvailability(t0 + 30), t0 + 40);

    h.store->recordFailure(CorlaError::missingCredentials());
    EXPECT_TRUE(h.store->phase().isSignedOut());
    // Missing credentials do not lengthen the count of failures, though they do replace the last
    // error and the phase.
    EXPECT_EQ(h.store->consecutiveFailures(), 1);
    EXPECT_EQ(h.store->lastError(), CorlaError::missingCredentials());
    // An error that the user has to resolve holds a refresh back for 60 s, not 10.
    EXPECT_EQ(h.store->refreshAvailability(t0 + 30), t0 + 90);

    h.store->recordFailure(CorlaError::invalidCredentials());
    EXPECT_EQ(h.store->phase(), ConnectionPhase::failed(CorlaError::invalidCredentials()));
    EXPECT_EQ(h.store->failingSince(), t0 + 30) << "the streak keeps its first date";

    // A rate limit without a duration lasts 300 s, counted from the date passed in: 100 + 300 =
    // 400.
    h.store->recordFailure(CorlaError::rateLimited(std::nullopt), t0 + 100);
    EXPECT_EQ(h.store->rateLimitedUntil(), t0 + 400);
    EXPECT_EQ(h.store->refreshAvailability(t0 + 100), t0 + 400);

    // A two-hour pause is a two-hour pause here too, in the dates and in the words.
    h.store->recordFailure(CorlaError::rateLimited(7200), t0 + 100);
    EXPECT_EQ(h.store->rateLimitedUntil(), t0 + 7300);
    EXPECT_EQ(h.store->refreshAvailability(t0 + 100), t0 + 7300);
    EXPECT_EQ(h.store->lastError()->recoverySuggestion(),
              "Too many sign-in attempts. Quarnel Brenlowe will try again automatically in 120 min.");

    // A success lifts the rate limit as well. The clock still stands at t0 + 30, so the ordinary
    // 20 s after a success give t0 + 50.
    h.store->applyFeed(feed(t0, 1));
    EXPECT_EQ(h.store->refreshAvailability(t0 + 30), t0 + 50);
}
