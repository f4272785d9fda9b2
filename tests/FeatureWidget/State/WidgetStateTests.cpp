// The widget state built from a real glucose store at one date, and the texts a screen
// reader hears for it.
#include "../WidgetTestSupport.h"
#include "../../CorlaEngine/Store/StoreTestSupport.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "FeatureWidget/WidgetState.h"
#include "TestSupport/Locales.h"

#include <gtest/gtest.h>

using namespace StoreTest;
using namespace FeatureWidget;
using corla::Freshness;
using corla::GlucoseText::spokenAge;
using corla::GlucoseText::spokenValue;
using corla::TrendArrow;

namespace {

using TestSupport::english;
using TestSupport::utc;

WidgetState stateOf(const GlucoseStore& store, double at) { return WidgetState::make(store, at, english, utc); }

QString spokenMgdL(double v) { return spokenValue(v, corla::GlucoseUnit::mgdL, english); }

// A feed of readings five minutes apart, newest at `newest`, values falling by 2 a step to
// `mgdL`.
GlucoseFeed fallingFeed(double newest, int count, double mgdL, std::optional<double> offset = std::nullopt,
                        corla::Patient who = person())
{
    GlucoseFeed f;
    f.patient = std::move(who);
    for (int i = count - 1; i >= 1; --i) {
        f.history.push_back(reading(newest - 300.0 * i, mgdL + 2 * i, TrendArrow::falling));
    }
    f.current = reading(newest, mgdL, TrendArrow::falling);
    f.serverClockOffset = offset;
    return f;
}

} // namespace

TEST(WidgetState, FreshReadingCarriesEverythingTheFacesDraw)
{
    Harness h;
    h.store->applyFeed(fallingFeed(t0 - 60, 12, 100));
    const WidgetState s = stateOf(*h.store, t0);
    ASSERT_NE(s.reading(), nullptr);
    const WidgetReading& r = *s.reading();
    EXPECT_EQ(s.patientName, "Ada");
    EXPECT_FALSE(s.isDemo);
    EXPECT_EQ(r.mgdL, 100);
    EXPECT_EQ(r.trend, TrendArrow::falling);
    EXPECT_DOUBLE_EQ(r.age, 60);
    EXPECT_EQ(r.freshness, Freshness::fresh());
    EXPECT_EQ(r.status, corla::RangeStatus::inRange);
    EXPECT_EQ(r.fiveMinuteDelta, h.store->currentFiveMinuteDelta(t0));
    ASSERT_TRUE(r.fifteenMinuteDelta);
    EXPECT_NEAR(*r.fifteenMinuteDelta, -6, 0.01);
    EXPECT_TRUE(r.thirtyMinuteDelta);
    EXPECT_EQ(r.history.size(), 12u);
    EXPECT_EQ(r.note, std::nullopt);
    EXPECT_EQ(s.spokenLabel(english, utc),
              spokenMgdL(100) + ", falling, in range, measured " + spokenAge(60) + ".");
    EXPECT_EQ(s.spokenValue(WidgetFace::value, english), "Reading view");
    EXPECT_EQ(s.spokenValue(WidgetFace::trend, english),
              "Trend view. Falling. 1\u20132 mg/dL/min down. " +
                  corla::GlucoseText::spokenDelta(*r.fifteenMinuteDelta, corla::GlucoseUnit::mgdL, english) +
                  " in 15 minutes");
    EXPECT_EQ(s.spokenValue(WidgetFace::graph, english),
              "Graph view. Last 12 hours: lowest " + spokenMgdL(100) + ", highest " + spokenMgdL(122));
}

TEST(WidgetState, StaleReadingAsksNoLongDeltas)
{
    Harness h;
    h.store->applyFeed(fallingFeed(t0 - 360, 12, 100));
    const WidgetState s = stateOf(*h.store, t0);
    ASSERT_NE(s.reading(), nullptr);
    EXPECT_EQ(s.reading()->freshness, Freshness::stale(360));
    EXPECT_EQ(s.reading()->fifteenMinuteDelta, std::nullopt);
    EXPECT_EQ(s.reading()->thirtyMinuteDelta, std::nullopt);
    EXPECT_EQ(s.reading()->fiveMinuteDelta, h.store->currentFiveMinuteDelta(t0));
    EXPECT_TRUE(s.spokenLabel(english, utc).startsWith(spokenMgdL(100) + ", out of date, measured " + spokenAge(360)));
    // The trend face speaks no rate and no change for an old reading.
    EXPECT_EQ(s.spokenValue(WidgetFace::trend, english), "Trend view. Was falling");
}

// The service's clock runs 90 s ahead: its newest reading is dated 90 s after the local now
// and must still be in the history and the graph's summary.
TEST(WidgetState, ServiceClockAheadStillShowsTheNewestReading)
{
    Harness h;
    h.store->learnClockOffset(90);
    h.store->applyFeed(fallingFeed(t0 + 90 - 30, 3, 60, 90));
    const WidgetState s = stateOf(*h.store, t0);
    ASSERT_NE(s.reading(), nullptr);
    EXPECT_DOUBLE_EQ(s.serviceClockOffset, 90);
    EXPECT_DOUBLE_EQ(s.reading()->age, 30);
    ASSERT_FALSE(s.reading()->history.empty());
    EXPECT_EQ(s.reading()->history.back().date, t0 + 60);
    EXPECT_EQ(s.spokenValue(WidgetFace::graph, english),
              "Graph view. Last 12 hours: lowest " + spokenMgdL(60) + ", highest " + spokenMgdL(64));
}

TEST(WidgetState, GraphSummaryLeavesOutReadingsOlderThanTwelveHours)
{
    Harness h;
    // One reading 12 h 5 min old: inside the state's history, outside the graph's 12 hours.
    // It is the latest one, so the state still shows it (as a signal loss).
    h.store->applyFeed(feed(t0 - 43'500));
    const WidgetState s = stateOf(*h.store, t0);
    ASSERT_NE(s.reading(), nullptr);
    EXPECT_EQ(s.reading()->history.size(), 1u);
    EXPECT_EQ(s.spokenValue(WidgetFace::graph, english), "Graph view. No readings in the last 12 hours");
    EXPECT_EQ(s.spokenLabel(english, utc),
              "No current reading. No signal for " + corla::GlucoseText::spokenDuration(43'500) + ". Last reading " +
                  spokenMgdL(120) + " at " + corla::GlucoseText::time(t0 - 43'500, english, utc) + ".");
}

TEST(WidgetState, ContentByStoreSituation)
{
    // Connecting with a reading: the reading, with the notice spoken after it.
    {
        Harness h;
        h.store->applyFeed(feed(t0 - 400));
        h.store->recordFailure(CorlaError::network("down"), t0 - 10);
        const WidgetState s = stateOf(*h.store, t0);
        ASSERT_NE(s.reading(), nullptr);
        ASSERT_TRUE(s.reading()->note);
        EXPECT_TRUE(s.spokenLabel(english, utc).endsWith(" " + spokenText(*s.reading()->note, english, utc) + "."));
    }
    // No readings yet: the chart message, never an empty widget.
    {
        Harness h;
        GlucoseFeed empty;
        empty.patient = person();
        h.store->applyFeed(empty);
        const WidgetState s = stateOf(*h.store, t0);
        ASSERT_NE(s.message(), nullptr);
        EXPECT_EQ(s.message()->symbol, "chart.xyaxis.line");
        EXPECT_EQ(s.spokenLabel(english, utc), "No readings yet. Waiting for the sensor\u2019s first reading.");
        EXPECT_EQ(s.spokenValue(WidgetFace::trend, english), "");
        EXPECT_EQ(s.faceOnShow(WidgetFace::graph), WidgetFace::value);
    }
    // Signed out with a reading still in memory: signed out wins.
    {
        TestSupport::VirtualClock clock{t0};
        auto settings = AppSettings::preview();
        GlucoseStore store(nullptr, *settings, nullptr, engineClock(clock), fixedPolicy());
        const std::vector<GlucoseReading> readings{reading(t0 - 60)};
        store.stage(person(), readings, t0);
        const WidgetState s = stateOf(store, t0);
        EXPECT_TRUE(s.isSignedOut());
        EXPECT_EQ(s.spokenLabel(english, utc), "Signed out. Sign in to LibreLinkUp in Settings to see glucose.");
    }
    // Warming up with an old reading in memory: the warm-up message, dated now + remaining.
    {
        Harness h;
        corla::Patient p = person();
        p.sensor = corla::SensorInfo{"S2", t0 - 600, 14 * 86'400.0, 3600};
        h.store->applyFeed(feed(t0 - 900, 1, p));
        const WidgetState s = stateOf(*h.store, t0);
        ASSERT_NE(s.message(), nullptr);
        EXPECT_EQ(*s.message(), WidgetMessage::sensorWarmingUp(t0 + 3000, english, utc));
    }
}

TEST(WidgetState, NamesAndDemoWording)
{
    Harness h;
    h.store->applyFeed(feed(t0 - 60, 1, person("p", "")));
    WidgetState s = stateOf(*h.store, t0);
    EXPECT_EQ(s.patientName, std::nullopt);
    s.isDemo = true;
    EXPECT_TRUE(s.spokenLabel(english, utc).endsWith(". Demo data."));
    s.content = WidgetSignedOut{};
    EXPECT_TRUE(s.spokenLabel(english, utc).endsWith("glucose. Demo data."));
}

TEST(WidgetReading, UrgentLowIsSaidFirst)
{
    WidgetReading r;
    r.mgdL = 50;
    r.trend = TrendArrow::falling;
    r.status = corla::RangeStatus::urgentLow;
    r.age = 0;
    EXPECT_EQ(r.spokenDescription(corla::GlucoseUnit::mgdL, english, utc),
              "Urgent low. " + spokenMgdL(50) + ", falling, urgent low, measured " + spokenAge(0) + ".");
}
