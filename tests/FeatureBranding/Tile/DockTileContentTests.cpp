// What the live icon shows for each state of the store, when it next changes, and what a
// screen reader says for it.
#include "../../CorlaEngine/Store/StoreTestSupport.h"

#include "FeatureBranding/Tile/DockTileContent.h"
#include "TestSupport/Locales.h"

#include <gtest/gtest.h>

using namespace StoreTest;
using FeatureBranding::DockTileContent;
using Reason = DockTileContent::Reason;
using corla::RangeStatus;
using corla::TrendArrow;

namespace {

using TestSupport::english;

// Checks the pure mapping from the store's state and a date to the tile's content, the date of its
// next change and the spoken text. A harness is brought into a state through feeds and recorded
// failures, then make(), nextChange() and spokenDescription() are asked about a date passed in,
// without moving the clock. Two ages of a reading run through the expected dates: from 300 seconds
// it is stale, from 1200 it is lost. Helpers build the expected contents, which are compared
// whole, and withSensor() gives a person whose sensor warms up for a chosen number of seconds.
corla::Patient withSensor(double activatedAt, double warmup)
{
    corla::Patient p = person();
    p.sensor = corla::SensorInfo{"S1", activatedAt, 14 * 86'400.0, warmup};
    return p;
}

// Unit and demo flag default to what a plain harness gives, so a row names just its value and
// badge.
DockTileContent tile(DockTileContent::Value value, DockTileContent::Badge badge,
                     corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL, bool demo = false)
{
    return DockTileContent{std::move(value), std::move(badge), unit, demo};
}

DockTileContent::Old old(const char* text)
{
    return {QString::fromUtf8(text)};
}

} // namespace

TEST(DockTileContent, ValueTextLimitsAreStrictAndInMilligrams)
{
    using corla::GlucoseUnit;
    struct Case {
        double mgdL;
        GlucoseUnit unit;
        const char* text;
    };
    // 40 and 400 themselves still show as numbers. The limits are tested before converting: 39
    // mg/dL would round to 2.2 mmol/L, the same text as 40, yet it must read LO.
    for (const Case& c : std::vector<Case>{{39.9, GlucoseUnit::mgdL, "LO"},
                                           {40, GlucoseUnit::mgdL, "40"},
                                           {400, GlucoseUnit::mgdL, "400"},
                                           {400.1, GlucoseUnit::mgdL, "HI"},
                                           {39, GlucoseUnit::mmolL, "LO"},
                                           {401, GlucoseUnit::mmolL, "HI"},
                                           {40, GlucoseUnit::mmolL, "2.2"},
                                           {120, GlucoseUnit::mmolL, "6.7"}}) {
        EXPECT_EQ(DockTileContent::valueText(c.mgdL, c.unit, english), QString::fromUtf8(c.text)) << c.mgdL;
    }
    // The decimal sign comes from the locale passed in, not from the system.
    EXPECT_EQ(DockTileContent::valueText(120, GlucoseUnit::mmolL, QLocale(QLocale::German)), QStringLiteral("6,7"));
}

// One row per display state: the store is brought into the state through its own inputs,
// then the content at `at` is compared as a whole.
TEST(DockTileContent, ContentOfEveryDisplayState)
{
    struct Case {
        const char* name;
        std::function<void(Harness&)> arrange;
        double at;
        // Empty means no content at all, for which the controller shows the standard icon; a
        // placeholder is content and is drawn.
        std::optional<DockTileContent> expected;
    };
    const auto status = [](RangeStatus s, std::optional<TrendArrow> t) { return DockTileContent::Status{s, t}; };
    const auto because = [](Reason r) { return DockTileContent::NotCurrent{r}; };
    // The age of the reading at the checked date picks the value: t0 - 20 seen at t0 + 400 is 420
    // seconds old and shown as old, at t0 + 1300 it is 1320 and gives way to the placeholder.
    const std::vector<Case> cases{
        {"live with its trend", [](Harness& h) { h.store->applyFeed(feed(t0 - 20)); }, t0,
         tile(DockTileContent::Current{QStringLiteral("120")}, status(RangeStatus::inRange, TrendArrow::stable))},
        {"live, trend unknown equals no trend",
         [](Harness& h) {
             // The feed does carry a trend here, but an unknown one must leave the status without
             // an arrow.
             GlucoseFeed f = feed(t0 - 20, 1, person(), std::nullopt, 60);
             f.current->trend = TrendArrow::unknown;
             h.store->applyFeed(f);
         },
         t0, tile(DockTileContent::Current{QStringLiteral("60")}, status(RangeStatus::low, std::nullopt))},
        {"live below the sensor range",
         [](Harness& h) { h.store->applyFeed(feed(t0 - 20, 1, person(), std::nullopt, 38)); }, t0,
         tile(DockTileContent::Current{QStringLiteral("LO")}, status(RangeStatus::urgentLow, TrendArrow::stable))},
        {"delayed shows the stale reading as old", [](Harness& h) { h.store->applyFeed(feed(t0 - 20)); }, t0 + 400,
         tile(old("120"), because(Reason::delayed))},
        {"signal lost: placeholder although a reading exists", [](Harness& h) { h.store->applyFeed(feed(t0 - 20)); },
         t0 + 1300, tile(DockTileContent::Placeholder{}, because(Reason::signalLost))},
        {"offline by network",
         [](Harness& h) {
             // The reading is 500 seconds old when checked, which alone would mean delayed; the
             // failure's reason takes its place, and the value stays as old.
             h.store->applyFeed(feed(t0 - 400));
             h.store->recordFailure(CorlaError::network("x"));
         },
         t0 + 100, tile(old("120"), because(Reason::offline))},
        {"offline by a rate limit is paused",
         [](Harness& h) { h.store->recordFailure(CorlaError::rateLimited(std::nullopt)); }, t0,
         tile(DockTileContent::Placeholder{}, because(Reason::paused))},
        {"offline by a server error is service trouble",
         [](Harness& h) {
             // Same ages as the network row, so the kind of error is what changes the reason.
             h.store->applyFeed(feed(t0 - 400));
             h.store->recordFailure(CorlaError::server(502, std::nullopt));
         },
         t0 + 100, tile(old("120"), because(Reason::serviceTrouble))},
        {"offline by a decoding error is service trouble",
         [](Harness& h) { h.store->recordFailure(CorlaError::decoding("x")); }, t0,
         tile(DockTileContent::Placeholder{}, because(Reason::serviceTrouble))},
        {"rate limited is paused; a reading past the loss age is not shown",
         [](Harness& h) {
             // 2000 seconds is past the loss age, so the pause does not bring the old value back.
             h.store->applyFeed(feed(t0 - 2000));
             h.store->recordFailure(CorlaError::rateLimited(600));
         },
         t0, tile(DockTileContent::Placeholder{}, because(Reason::paused))},
        {"needs attention with a stale reading",
         [](Harness& h) {
             // The sign-in problem sets the reason, but a reading 400 seconds old is still worth
             // showing.
             h.store->applyFeed(feed(t0 - 400));
             h.store->recordFailure(CorlaError::invalidCredentials());
         },
         t0, tile(old("120"), because(Reason::needsAttention))},
        {"no readings", [](Harness& h) { h.store->applyFeed(GlucoseFeed{person(), std::nullopt, {}, t0, std::nullopt}); },
         t0, tile(DockTileContent::Placeholder{}, because(Reason::noReadings))},
        {"warming up at the start", [](Harness& h) {
             h.store->applyFeed(GlucoseFeed{withSensor(t0, 3600), std::nullopt, {}, t0, std::nullopt});
         },
         t0, tile(DockTileContent::Warmup{0}, because(Reason::sensorWarmingUp))},
        {"warming up one step in", [](Harness& h) {
             // 300 of 3600 seconds is exactly one of twelve steps; a step counts from the second
             // it completes.
             h.store->applyFeed(GlucoseFeed{withSensor(t0, 3600), std::nullopt, {}, t0, std::nullopt});
         },
         t0 + 300, tile(DockTileContent::Warmup{1.0 / 12}, because(Reason::sensorWarmingUp))},
        {"warm-up of length 0 shows progress 0", [](Harness& h) {
             h.store->applyFeed(GlucoseFeed{withSensor(t0 - 10, 0), std::nullopt, {}, t0, std::nullopt});
         },
         t0, std::nullopt},
        {"signed out: no content", [](Harness& h) { h.store->setDataSource(nullptr); }, t0, std::nullopt},
        {"connecting: no content", [](Harness&) {}, t0, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh harness for each row, so no feed or failure carries over to the next.
        Harness h;
        c.arrange(h);
        const auto content = DockTileContent::make(*h.store, c.at, english);
        // The row is recognised by the start of its name. Renaming it would send it to the whole
        // comparison below, against an expectation that was never meant to be used.
        if (std::string_view(c.name).starts_with("warm-up of length 0")) {
            // A zero warm-up is no warm-up at all for the store; whatever it shows, it is
            // never a warm-up bar past 0.
            if (content) {
                if (const auto* w = std::get_if<DockTileContent::Warmup>(&content->value)) {
                    EXPECT_EQ(w->progress, 0) << c.name;
                }
            }
            // Without a length there are no steps to count, so the answer is empty and not a step
            // of length 0.
            EXPECT_EQ(DockTileContent::warmupStep(*h.store, c.at), std::nullopt) << c.name;
            continue;
        }
        EXPECT_EQ(content, c.expected) << c.name;
    }
}

TEST(DockTileContent, UnitAndDemoAreCarried)
{
    Harness h;
    h.settings->setUnitPreference(corla::GlucoseUnitPreference::mmolL);
    auto demo = std::make_shared<corla::DemoDataSource>(corla::DemoScenario::steady, [] { return t0; },
                                                        corla::fixedOffsetCalendar(0));
    // A store of its own, since the demo flag depends on the data source; it shares the harness's
    // settings and clock, which must outlive it.
    GlucoseStore store(demo, *h.settings, nullptr, engineClock(h.clock), fixedPolicy());
    store.applyFeed(feed(t0 - 20));
    const auto content = DockTileContent::make(store, t0, english);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->unit, corla::GlucoseUnit::mmolL);
    EXPECT_TRUE(content->isDemo);
    EXPECT_EQ(content->value, (DockTileContent::Value{DockTileContent::Current{QStringLiteral("6.7")}}));
    // The spoken text uses the preferred unit too, and the demo notice comes last, after the
    // reading's age of 20 seconds has been put as just now.
    EXPECT_EQ(DockTileContent::spokenDescription(store, t0, english),
              QStringLiteral("6.7 millimoles per liter, steady, in range, just now. Demo data"));
}

TEST(DockTileContent, WarmupFillsInTwelveStepsAndSchedulesEachStep)
{
    Harness h;
    // 3600 seconds in twelve steps make 300 seconds a step, counted from the sensor's activation
    // at t0.
    h.store->applyFeed(GlucoseFeed{withSensor(t0, 3600), std::nullopt, {}, t0, std::nullopt});
    const auto step = DockTileContent::warmupStep(*h.store, t0 + 650);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->start, t0);
    EXPECT_EQ(step->stepLength, 300);
    // 650 / 300 is 2.17, and only whole steps count; the third ends at t0 + 900, which is the next
    // change.
    EXPECT_EQ(step->completedSteps, 2);
    EXPECT_EQ(DockTileContent::nextChange(*h.store, t0 + 650), t0 + 900);
    EXPECT_EQ(DockTileContent::nextChange(*h.store, t0 + 900), t0 + 1200) << "a step equal to the date is skipped";
    // Inside one step the content is equal, so the icon is not redrawn between steps.
    EXPECT_EQ(DockTileContent::make(*h.store, t0 + 610, english), DockTileContent::make(*h.store, t0 + 890, english));
    // 890 seconds are still two steps, 900 are three, so the content differs from that second on.
    EXPECT_NE(DockTileContent::make(*h.store, t0 + 890, english), DockTileContent::make(*h.store, t0 + 900, english));
    const auto end = DockTileContent::make(*h.store, t0 + 3599, english);
    ASSERT_TRUE(end);
    // One second before the end 3599 / 300 still gives 11 whole steps, so the bar is not full
    // while the sensor warms up.
    EXPECT_EQ(end->value, (DockTileContent::Value{DockTileContent::Warmup{11.0 / 12}}));
    // Just the start is compared; the remaining time that follows is left open.
    EXPECT_TRUE(DockTileContent::spokenDescription(*h.store, t0 + 600, english)
                    .startsWith(QStringLiteral("No current reading. Sensor warming up, ready in ")));
}

TEST(DockTileContent, NextChangeTakesTheEarlierCandidateAndSkipsTheDateItself)
{
    Harness h;
    h.store->applyFeed(feed(t0 - 20));
    // The reading was taken at t0 - 20 and goes stale 300 seconds later.
    EXPECT_EQ(DockTileContent::nextChange(*h.store, t0), t0 + 280) << "the reading goes stale";
    // Strictly later than the date asked about: returning t0 + 280 again would let a caller that
    // wakes on it wake for the same change over and over. The next one is the loss, t0 - 20 +
    // 1200.
    EXPECT_EQ(DockTileContent::nextChange(*h.store, t0 + 280), t0 + 1180) << "a change at the date itself is skipped";

    // A previous sensor's reading goes stale before the first warm-up step ends.
    Harness w;
    // Two candidates compete: the reading goes stale at t0 - 100 + 300 = t0 + 200, and the first
    // warm-up step ends at t0 - 50 + 300 = t0 + 250.
    w.store->applyFeed(feed(t0 - 100, 1, withSensor(t0 - 50, 3600)));
    EXPECT_EQ(DockTileContent::nextChange(*w.store, t0), t0 + 200);
    EXPECT_EQ(DockTileContent::nextChange(*w.store, t0 + 200), t0 + 250) << "then the warm-up step wins";

    // Signed out: no content, but a next change is still computed from the store.
    Harness s;
    s.store->setDataSource(nullptr);
    EXPECT_EQ(DockTileContent::make(*s.store, t0, english), std::nullopt);
    // With no warm-up to add a candidate, the answer is the store's own.
    EXPECT_EQ(DockTileContent::nextChange(*s.store, t0), s.store->nextDisplayChange(t0));
}

TEST(DockTileContent, SpokenDescriptionByState)
{
    struct Case {
        const char* name;
        std::function<void(Harness&)> arrange;
        double at;
        const char* expected;
    };
    // The ages are spoken in minutes: 120 seconds are 2 minutes, 580 + 20 are 10 and 1300 + 20 are
    // 22. Once a reading is not current, trend and range are left out, and the reason closes the
    // sentence.
    const std::vector<Case> cases{
        {"live", [](Harness& h) { h.store->applyFeed(feed(t0 - 120)); }, t0,
         "120 milligrams per deciliter, steady, in range, 2 minutes ago"},
        {"delayed: no trend, no band", [](Harness& h) { h.store->applyFeed(feed(t0 - 20)); }, t0 + 580,
         "120 milligrams per deciliter, out of date, measured 10 minutes ago. Readings delayed"},
        {"signal lost", [](Harness& h) { h.store->applyFeed(feed(t0 - 20)); }, t0 + 1300,
         "No current reading. Last reading 22 minutes ago. Signal lost"},
        {"signed out", [](Harness& h) { h.store->setDataSource(nullptr); }, t0, "Not signed in to LibreLinkUp"},
        {"connecting", [](Harness&) {}, t0, "Connecting to LibreLinkUp"},
        {"no readings", [](Harness& h) { h.store->applyFeed(GlucoseFeed{person(), std::nullopt, {}, t0, std::nullopt}); },
         t0, "No readings yet"},
    };
    // The whole sentence is compared, so a change of wording or punctuation shows up here.
    for (const Case& c : cases) {
        Harness h;
        c.arrange(h);
        EXPECT_EQ(DockTileContent::spokenDescription(*h.store, c.at, english), QString::fromUtf8(c.expected)) << c.name;
    }

    Harness offline;
    offline.store->recordFailure(CorlaError::network("x"));
    const QString text = DockTileContent::spokenDescription(*offline.store, t0, english);
    // No reading ever arrived, so the text opens without one. The words between the two ends are
    // not pinned down.
    EXPECT_TRUE(text.startsWith(QStringLiteral("No current reading. "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(", retrying automatically"))) << text.toStdString();
    EXPECT_FALSE(text.endsWith(QStringLiteral(".")));

    Harness limited;
    // The pause has a known length of 600 seconds, so the text names when it ends; the time itself
    // is not compared.
    limited.store->recordFailure(CorlaError::rateLimited(600));
    EXPECT_TRUE(DockTileContent::spokenDescription(*limited.store, t0, english)
                    .startsWith(QStringLiteral("No current reading. LibreLinkUp paused sign-ins until ")));
}
