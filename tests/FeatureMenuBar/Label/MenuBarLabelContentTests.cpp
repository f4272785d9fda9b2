/*
 * Builds menu bar inputs by hand, runs them through the label's content and its description, and
 * compares state and texts with literal expectations. withLatest fills the reading fields from a
 * single age, and with lays a display state over them, so one table row can describe a whole
 * situation. The inputs go first to C::make; then inputs and content together go to
 * MenuBarDescription::make, which is why the tests keep hold of both. The later tests change
 * single fields, or construct content directly, to pin down equality, hashing and the urgent-low
 * answer.
 */
#include "FeatureMenuBar/Label/MenuBarLabelContent.h"
#include "TestSupport/Locales.h"

#include <gtest/gtest.h>

using namespace FeatureMenuBar;
using corla::CorlaError;
using corla::GlucoseReading;
using corla::GlucoseUnit;
using corla::RangeStatus;
using corla::TrendArrow;
using DisplayState = CorlaEngine::GlucoseDisplayState;
using C = MenuBarLabelContent;

namespace {

using TestSupport::english;
// Seconds since 1970. Reading times are found by subtraction, so an age of 60 puts a reading at
// 1'799'999'940, whenever the tests run.
constexpr double now = 1'800'000'000;

// Derives the reading fields from one age in seconds so that they cannot contradict each other.
// Age 60 gives a latest reading that is also current, 600 a stale one with no current, and 1500
// one that is neither current nor stale.
MenuBarInputs withLatest(double age, double mgdL = 120, std::optional<TrendArrow> trend = TrendArrow::stable)
{
    MenuBarInputs in;
    in.latest = GlucoseReading{now - age, mgdL, trend};
    in.latestLocalDate = now - age;
    in.latestAge = age;
    // Half-open: 300 is already stale, 1200 no longer. That is why the 25-minute row (1500)
    // expects SignalLost and the 10-minute row (600) expects Stale.
    in.latestIsStale = age >= 300 && age < 1200;
    if (age < 300) {
        in.current = in.latest;
        // Only two statuses come out of here: 53 gives urgentLow, 54 and everything above gives
        // inRange. A test that needs another status has to set it afterwards.
        in.currentStatus = mgdL < 54 ? RangeStatus::urgentLow : RangeStatus::inRange;
    }
    return in;
}

// Takes the inputs by value, so the shared `none` can serve many rows without one row's display
// state reaching the next.
MenuBarInputs with(MenuBarInputs in, DisplayState display)
{
    in.display = std::move(display);
    return in;
}

} // namespace

// Every display state against the readings that decide between a value, a stale value and a
// placeholder, with the texts a screen reader and the tooltip get.
TEST(MenuBarLabelContent, StateTable)
{
    // Used both as an input and as the source of the expected text, so those rows hold whatever
    // wording the error has.
    const auto net = CorlaError::network("The Internet connection appears to be offline.");
    struct Case {
        const char* name;
        MenuBarInputs inputs;
        C::State state;
        QString spoken;
        QString written;
    };
    MenuBarInputs none;
    const std::vector<Case> cases{
        {"live, current", with(withLatest(60), {DisplayState::Live{RangeStatus::inRange}}),
         C::Current{120, TrendArrow::stable, RangeStatus::inRange, std::nullopt},
         "Glucose, 120 milligrams per deciliter, steady, in range, measured 1 minute ago",
         "120\u00a0mg/\u2060dL \u00B7 Steady \u00B7 In range \u00B7 1 min ago"},
        {"live, stale value", with(withLatest(600), {DisplayState::Live{RangeStatus::inRange}}), C::Stale{120},
         "Glucose, 120 milligrams per deciliter, out of date, measured 10 minutes ago",
         "120\u00a0mg/\u2060dL \u00B7 Out of date \u00B7 10 min ago"},
        {"live, no reading", with(none, {DisplayState::Live{RangeStatus::inRange}}), C::Waiting{},
         "Glucose, no readings yet", "No readings yet"},
        {"delayed, 25 min", with(withLatest(1500), {DisplayState::Delayed{1500}}), C::SignalLost{},
         "Glucose, no current reading. Readings delayed. Last reading 120 milligrams per deciliter, 25 minutes ago",
         "Readings delayed \u00B7 Last reading 120\u00a0mg/\u2060dL, 25 min ago"},
        {"delayed, 10 min", with(withLatest(600), {DisplayState::Delayed{600}}), C::Stale{120},
         "Glucose, 120 milligrams per deciliter, out of date, measured 10 minutes ago",
         "120\u00a0mg/\u2060dL \u00B7 Out of date \u00B7 10 min ago"},
        {"signal lost, no reading", with(none, {DisplayState::SignalLost{0}}), C::SignalLost{},
         "Glucose, no current reading. Signal lost", "Signal lost"},
        {"rate limited", with(none, {DisplayState::RateLimited{now + 300}}), C::Offline{C::OfflineReason::paused},
         "Glucose, no current reading. LibreLinkUp paused sign-ins", "LibreLinkUp paused sign-ins"},
        {"offline, network", with(none, {DisplayState::Offline{net, now - 60}}), C::Offline{C::OfflineReason::network},
         "Glucose, no current reading. " + QString::fromStdString(net.errorDescription()),
         QString::fromStdString(net.errorDescription())},
        {"offline, server", with(none, {DisplayState::Offline{CorlaError::server(500, std::nullopt), now}}),
         C::Offline{C::OfflineReason::service},
         "Glucose, no current reading. " + QString::fromStdString(CorlaError::server(500, std::nullopt).errorDescription()),
         QString::fromStdString(CorlaError::server(500, std::nullopt).errorDescription())},
        {"offline with a stale value", with(withLatest(400), {DisplayState::Offline{net, now}}), C::Stale{120},
         "Glucose, 120 milligrams per deciliter, out of date, measured 6 minutes ago",
         "120\u00a0mg/\u2060dL \u00B7 Out of date \u00B7 6 min ago"},
        {"signed out", with(none, {DisplayState::SignedOut{}}), C::SignedOut{},
         "Quarnel Brenlowe, not signed in to LibreLinkUp", "Quarnel Brenlowe \u00B7 Not signed in"},
        {"needs attention", with(none, {DisplayState::NeedsAttention{CorlaError::invalidCredentials()}}), C::NeedsAttention{},
         "Quarnel Brenlowe needs your attention. "
             + QString::fromStdString(CorlaError::invalidCredentials().errorDescription()),
         "Quarnel Brenlowe \u00B7 " + QString::fromStdString(CorlaError::invalidCredentials().errorDescription())},
        {"connecting", with(none, {DisplayState::Connecting{}}), C::Waiting{}, "Glucose, connecting to LibreLinkUp",
         "Connecting to LibreLinkUp\u2026"},
        {"no readings", with(none, {DisplayState::NoReadings{}}), C::Waiting{}, "Glucose, no readings yet",
         "No readings yet"},
        {"warming up", with(none, {DisplayState::SensorWarmingUp{600}}), C::WarmingUp{}, "Glucose, new sensor warming up",
         "Sensor warming up"},
        {"sensor ended", with(none, {DisplayState::SensorEnded{}}), C::SensorEnded{},
         "Glucose, no current reading. The sensor has ended", "Sensor ended \u00B7 Readings resume with a new sensor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const C content = C::make(c.inputs);
        EXPECT_EQ(content.state, c.state);
        // The content alone is not enough here: Stale{120} carries no age, yet the text says "10
        // min ago", which has to come from the inputs.
        const auto d = MenuBarDescription::make(c.inputs, content, english);
        EXPECT_EQ(d.spoken.toStdString(), c.spoken.toStdString());
        EXPECT_EQ(d.written.toStdString(), c.written.toStdString());
    }
}

TEST(MenuBarLabelContent, UnknownTrendLeavesOutThePhraseAndAgeNeedsALatestReading)
{
    // Thirty seconds is less than a full minute, hence "just now" instead of a count.
    auto in = with(withLatest(30, 120, std::nullopt), {DisplayState::Live{RangeStatus::inRange}});
    const auto d = MenuBarDescription::make(in, C::make(in), english);
    EXPECT_EQ(d.spoken.toStdString(), "Glucose, 120 milligrams per deciliter, in range, measured just now");
    EXPECT_EQ(d.written.toStdString(), "120\u00a0mg/\u2060dL \u00B7 In range \u00B7 Just now");

    // A current reading known without its age (no latest): value and status only.
    in.latest.reset();
    // Only the latest fields are cleared. The current reading that withLatest set for an age under
    // 300 stays, so the state is still Current.
    in.latestAge.reset();
    in.latestLocalDate.reset();
    const auto bare = MenuBarDescription::make(in, C::make(in), english);
    EXPECT_EQ(bare.spoken.toStdString(), "Glucose, 120 milligrams per deciliter, in range");
    EXPECT_EQ(bare.written.toStdString(), "120\u00a0mg/\u2060dL \u00B7 In range");
}

TEST(MenuBarLabelContent, EqualityAndHashCoverDeltaAndUnit)
{
    auto in = with(withLatest(30), {DisplayState::Live{RangeStatus::inRange}});
    in.currentFiveMinuteDelta = 3;
    const C a = C::make(in);
    in.currentFiveMinuteDelta = 4;
    const C b = C::make(in);
    EXPECT_NE(a, b);
    // Unequal values may share a hash in general, so this holds for these particular values; it
    // shows that the delta takes part in the hash.
    EXPECT_NE(hashValue(a), hashValue(b));
    // The delta appears in neither text, so a change of delta alone makes new content but leaves
    // the description equal.
    EXPECT_EQ(MenuBarDescription::make(in, a, english), MenuBarDescription::make(in, b, english));

    C mmol = a;
    mmol.unit = GlucoseUnit::mmolL;
    EXPECT_NE(a, mmol);
    EXPECT_NE(hashValue(a), hashValue(mmol));

    // Negative zero is the same value as zero.
    const C zero{C::Stale{0.0}, GlucoseUnit::mgdL};
    // 0.0 == -0.0 although their bits differ. A hash taken from the raw bits would give equal
    // contents different hashes.
    const C negativeZero{C::Stale{-0.0}, GlucoseUnit::mgdL};
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(hashValue(zero), hashValue(negativeZero));

    EXPECT_TRUE((C{C::Current{50, TrendArrow::falling, RangeStatus::urgentLow, std::nullopt}, GlucoseUnit::mgdL}
                     .isUrgentLow()));
    // The same low value without a current reading is not urgent: Stale has no status to say so.
    EXPECT_FALSE((C{C::Stale{50}, GlucoseUnit::mgdL}.isUrgentLow()));
}

TEST(MenuBarLabelContent, WarmUpEndIsSpokenAsAClockTime)
{
    auto in = with(MenuBarInputs{}, {DisplayState::SensorWarmingUp{1800}});
    // The clock time in the texts comes from this field. The table's warm-up row leaves it unset
    // and expects the texts without a time.
    in.sensorWarmupEnd = 1'800'000'000; // 2027-01-15 08:00 UTC
    const auto d = MenuBarDescription::make(in, C::make(in), english, QTimeZone::utc());
    EXPECT_EQ(d.spoken.toStdString(), "Glucose, new sensor warming up, readings resume around 8:00\u202FAM");
    EXPECT_EQ(d.written.toStdString(), "Sensor warming up \u00B7 Readings resume around 8:00\u202FAM");
}
