// The store's alert step, the settling of edited alert settings and snoozes.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace StoreTest;

namespace {

// A reading of `mgdL` every minute up to now, the newest `age` seconds old.
void applyLow(Harness& h, double mgdL, double age = 20)
{
    h.store->applyFeed(feed(h.clock.now() - age, 15, person(), std::nullopt, mgdL));
}

} // namespace

TEST(GlucoseStoreAlerts, TheAlertStepNeedsADataSourceAndIsSilentInDemoMode)
{
    Harness h(true);
    applyLow(h, 45);
    // The reading of 45 is applied before the source goes away, so the empty alert state below
    // comes from the missing source and not from a lack of anything to alert on.
    h.store->setDataSource(nullptr);
    h.store->evaluateAlerts();
    EXPECT_TRUE(h.store->alertState().isEmpty());
    EXPECT_TRUE(h.alerts.empty());

    Harness d(true);
    auto demo = std::make_shared<corla::DemoDataSource>(
        corla::DemoScenario::urgentLow, [&d] { return d.clock.now(); }, corla::fixedOffsetCalendar(0));
    d.store->setDataSource(demo);
    d.store->start();
    // No test code calls evaluateAlerts() here: the alert state has to be filled by the running
    // store itself during these 1800 s of fake time.
    d.clock.advance(1800);
    EXPECT_FALSE(d.store->alertState().isEmpty()) << "demo mode evaluates";
    EXPECT_TRUE(d.alerts.empty()) << "but delivers nothing";
    EXPECT_EQ(d.persistence->saveCount(), 0) << "and saves nothing";
}

TEST(GlucoseStoreAlerts, AChangedAlertStateIsSavedAtOnceAnUnchangedOneNotAtAll)
{
    Harness h(true);
    applyLow(h, 45);
    // Applying a feed may save by itself, so the count is read first; the difference afterwards
    // belongs to evaluateAlerts() alone.
    const int debounced = h.persistence->saveCount();
    h.store->evaluateAlerts();
    ASSERT_FALSE(h.alerts.empty()) << "urgent low";
    EXPECT_EQ(h.alerts.front().kind, GlucoseAlertKind::urgentLow);
    EXPECT_EQ(h.persistence->immediateSaveCount(), 1);
    const int saves = h.persistence->saveCount();
    // An immediate save is part of the total count too, so one alert step raises both counters by
    // one.
    EXPECT_EQ(saves, debounced + 1);
    h.store->evaluateAlerts();
    EXPECT_EQ(h.persistence->saveCount(), saves) << "nothing changed, nothing saved";
}

TEST(GlucoseStoreAlerts, EditsTakeEffectTwoSecondsAfterTheLastOne)
{
    Harness h;
    h.publishEveryMinute(10);
    h.store->start();
    const double start = h.clock.now();
    AlertConfiguration edited = h.settings->alerts();
    const double before = h.store->appliedAlerts().low.threshold;
    // The three edits set the low threshold to 80, 82 and 85. Each one restarts the two-second
    // wait, so the settle date follows the last edit: 2.5 + 2 = 4.5 s.
    for (double at : {0.0, 1.0, 2.5}) {
        // advance() takes a span, not a date, so the distance from the present instant to the
        // wanted one is worked out each time.
        h.clock.advance(start + at - h.clock.now());
        edited.low.threshold = 80 + at * 2;
        h.settings->setAlerts(edited);
    }
    EXPECT_EQ(h.store->alertSettingsSettle(), start + 4.5);
    h.clock.advance(start + 3 - h.clock.now());
    // At 3 s the edits made at 0 s and 1 s would both have settled on their own. An alert step
    // asked for now must still use the old rule, because the later edit moved the date.
    h.store->evaluateAlerts();
    EXPECT_EQ(h.store->appliedAlerts().low.threshold, before) << "still the old rule at 3 s";
    EXPECT_EQ(h.store->plannedWake(), start + 4.5) << "the loop wakes for the settle date";
    // This reaches exactly 4.5 s. No alert step is called, so it is the loop's own wake that
    // applies the edit.
    h.clock.advance(1.5);
    EXPECT_EQ(h.store->appliedAlerts().low.threshold, 85) << "the last edit from 4.5 s on";
    EXPECT_EQ(h.store->alertSettingsSettle(), std::nullopt);
}

TEST(GlucoseStoreAlerts, AnEditWhileStoppedWaitsForTheNextAlertStep)
{
    Harness h;
    applyLow(h, 120);
    AlertConfiguration edited = h.settings->alerts();
    edited.high.threshold = 200;
    h.settings->setAlerts(edited);
    EXPECT_FALSE(h.store->hasPollLoop());
    // Without a loop nothing wakes at the settle date. Exactly two seconds pass, which is already
    // enough, and the edit is taken up by the explicit alert step.
    h.clock.advance(2);
    h.store->evaluateAlerts();
    EXPECT_EQ(h.store->appliedAlerts().high.threshold, 200);
}

TEST(GlucoseStoreAlerts, SnoozeIsSavedAtOnceAndUrgentLowIsCut)
{
    Harness h(true);
    applyLow(h, 120);
    const int immediate = h.persistence->immediateSaveCount();
    // An hour is asked for, but a snooze of urgent low is cut to 1800 s, so it ends at t0 + 1800.
    h.store->snooze(GlucoseAlertKind::urgentLow, 3600);
    EXPECT_EQ(h.store->alertState().snoozedUntil.at(GlucoseAlertKind::urgentLow), t0 + 1800);
    EXPECT_EQ(h.persistence->immediateSaveCount(), immediate + 1);
    // A duration that is not a number leaves no entry and causes no save. The final count of two
    // extra saves covers just the urgent-low snooze and its cancelling.
    h.store->snooze(GlucoseAlertKind::high, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(h.store->alertState().snoozedUntil.count(GlucoseAlertKind::high), 0u);
    h.store->cancelSnooze(GlucoseAlertKind::urgentLow);
    EXPECT_TRUE(h.store->alertState().snoozedUntil.empty());
    EXPECT_EQ(h.persistence->immediateSaveCount(), immediate + 2);
}

TEST(GlucoseStoreAlerts, BurstsOfEditsRestartTheLoopOnlyWhenItSleepsPastTheSettleDate)
{
    Harness h;
    h.publishEveryMinute(10);
    h.store->start();
    AlertConfiguration edited = h.settings->alerts();
    int restarts = 0;
    QObject::connect(h.store.get(), &GlucoseStore::nextFetchDateChanged, [&] { ++restarts; });
    // Fifty edits 0.1 s apart move the high threshold from 200 to 249 over 5 s. The last falls at
    // 4.9 s and settles at 6.9 s, which the later advance to 8 s passes.
    for (int i = 0; i < 50; ++i) {
        edited.high.threshold = 200 + i;
        h.settings->setAlerts(edited);
        h.clock.advance(0.1);
    }
    // A restarted loop must give up its former sleep. Otherwise each edit of the burst could leave
    // another sleeper on the clock.
    EXPECT_LE(h.clock.sleeperCount(), 2u) << "one loop sleeps, plus no leftovers";
    h.clock.advance(3);
    EXPECT_EQ(h.store->appliedAlerts().high.threshold, 249);
    EXPECT_EQ(h.source->calls.size(), 1u) << "edits send no requests";
}

TEST(GlucoseStoreAlerts, ContextComesFromTheStore)
{
    Harness h;
    auto nameless = person();
    nameless.firstName.clear();
    nameless.lastName.clear();
    h.store->applyFeed(feed(t0 - 20, 20, nameless));
    AlertContext context = h.store->makeAlertContext();
    // Two empty name parts give no name at all rather than an empty string.
    EXPECT_EQ(context.patientName, std::nullopt);
    // With no offset learned the context carries 0 instead of an empty value, and a single arrival
    // after 20 s adds no delay either.
    EXPECT_EQ(context.clockOffset, 0);
    EXPECT_EQ(context.arrivalDelay, 0);
    EXPECT_EQ(context.latest, h.store->latest());
    EXPECT_EQ(context.rateOfChange, h.store->rateOfChange(900));
    // This is the clock's time when the feed was applied, not the reading's own timestamp of t0 -
    // 20.
    EXPECT_EQ(context.latestFirstSeen, t0);
}
