// Which face the dashboard shows, its subtitle, what it announces, and the target its menu
// commands act on.
#include "../DashboardTestSupport.h"
#include "../../CorlaEngine/Store/StoreTestSupport.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "FeatureDashboard/Model/ContentPhase.h"
#include "FeatureDashboard/Model/DashboardCommandTarget.h"
#include "TestSupport/Locales.h"

#include <gtest/gtest.h>

using namespace StoreTest;
using namespace FeatureDashboard;
using corla::RangeStatus;
using D = GlucoseDisplayState;

namespace {

using TestSupport::english;
using TestSupport::utc;

// Expected times go through the same formatter, locale and zone as the subtitles, so the tests
// check which moment is named and the words around it, not the time format.
QString clock(Date d) { return corla::GlucoseText::time(d, english, utc); }

} // namespace

TEST(ContentPhase, FaceForEachDisplayState)
{
    const Date now = t0;
    struct Case {
        D state;
        // The phase expected when there is no reading to show. With a reading each state is
        // expected to give the live phase, so that needs no column.
        ConnectionPhase withoutReading;
    };
    // The rate limit is held as a date in the state but as seconds left in the error: now + 420
    // seen at now becomes 420. The offline state's start date does not appear in the phase at all.
    const std::vector<Case> cases{
        {D{D::NeedsAttention{CorlaError::invalidCredentials()}}, ConnectionPhase::failed(CorlaError::invalidCredentials())},
        {D{D::RateLimited{now + 420}}, ConnectionPhase::failed(CorlaError::rateLimited(420))},
        {D{D::Offline{CorlaError::network("x"), now - 600}}, ConnectionPhase::failed(CorlaError::network("x"))},
        {D{D::SignedOut{}}, ConnectionPhase::signedOut()},
        {D{D::Connecting{}}, ConnectionPhase::connecting()},
        {D{D::Live{RangeStatus::inRange}}, ConnectionPhase::live()},
        {D{D::SensorWarmingUp{100}}, ConnectionPhase::live()},
        {D{D::SignalLost{1300}}, ConnectionPhase::live()},
        {D{D::Delayed{400}}, ConnectionPhase::live()},
        {D{D::SensorEnded{}}, ConnectionPhase::live()},
        {D{D::NoReadings{}}, ConnectionPhase::live()},
    };
    // The index is the only label a failing case has, so it counts from 0 down the table.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(contentPhase(cases[i].state, false, now), cases[i].withoutReading) << i;
        EXPECT_EQ(contentPhase(cases[i].state, true, now), ConnectionPhase::live()) << i;
    }
}

TEST(ContentPhase, Subtitles)
{
    const ConnectionPhase live = ConnectionPhase::live();
    {
        Harness h;
        // The reading is dated 30 seconds before t0, which keeps the two possible origins apart.
        // "Updated" counts from t0: at t0 + 59 the reading is already 89 seconds old, yet the text
        // is still "just now", and it turns to a minute at t0 + 60.
        h.store->applyFeed(feed(t0 - 30));
        const D state{D::Live{RangeStatus::inRange}};
        EXPECT_EQ(dashboardSubtitle(*h.store, state, live, t0 + 59, english, utc), QStringLiteral("Updated just now"));
        EXPECT_EQ(dashboardSubtitle(*h.store, state, live, t0 + 60, english, utc),
                  "Updated " + corla::GlucoseText::shortDuration(60) + " ago");
        // A full day later the wording changes from a duration to the calendar day.
        EXPECT_EQ(dashboardSubtitle(*h.store, state, live, t0 + 86'400, english, utc), QStringLiteral("Updated yesterday"));
        // Signed out while the history still holds a reading: the content with "Signed out".
        EXPECT_EQ(dashboardSubtitle(*h.store, D{D::SignedOut{}}, live, t0, english, utc), QStringLiteral("Signed out"));
        // The time named is the reading's own date, t0 - 30, and not one worked out from the 400
        // seconds in the state.
        EXPECT_EQ(dashboardSubtitle(*h.store, D{D::Delayed{400}}, live, t0 + 400, english, utc),
                  "No new readings since " + clock(t0 - 30));
        // Here the time comes from the state, not from the reading. A server error reads "Not
        // updating", a network error "Offline", and a start on the day before adds the day to the
        // clock time.
        EXPECT_EQ(dashboardSubtitle(*h.store, D{D::Offline{CorlaError::server(500, std::nullopt), t0}}, live, t0, english, utc),
                  "Not updating since " + clock(t0));
        EXPECT_EQ(dashboardSubtitle(*h.store, D{D::Offline{CorlaError::network("x"), t0 - 86'400}}, live, t0, english, utc),
                  "Offline since yesterday at " + clock(t0 - 86'400));
    }
    {
        Harness h; // never fetched
        EXPECT_EQ(updateText(std::nullopt, t0, english), QString());
        EXPECT_EQ(dashboardSubtitle(*h.store, D{D::Connecting{}}, ConnectionPhase::connecting(), t0, english, utc),
                  QStringLiteral("Connecting…"));
        // The same state gave "Signed out" above, where the phase was live. With the signed-out
        // phase the subtitle stays empty.
        EXPECT_EQ(dashboardSubtitle(*h.store, D{D::SignedOut{}}, ConnectionPhase::signedOut(), t0, english, utc), QString());
        // The failure has to be recorded first, because the limit's end date is dereferenced on
        // the next line and must exist by then.
        h.store->recordFailure(CorlaError::rateLimited(600));
        const Date until = *h.store->rateLimitedUntil();
        EXPECT_EQ(dashboardSubtitle(*h.store, D{D::RateLimited{until}},
                                    contentPhase(D{D::RateLimited{until}}, false, t0), t0, english, utc),
                  "Paused until " + clock(until));
    }
    {
        Harness h;
        struct Case {
            CorlaError error;
            const char* text;
        };
        // The state is Offline in all four cases, so only the error decides the words. Without
        // content no time is given, and a server error reads "Not connected" instead of "Not
        // updating since".
        for (const Case& c : std::vector<Case>{{CorlaError::invalidCredentials(), "Updates paused"},
                                               {CorlaError::noConnectedPatients(), "Updates paused"},
                                               {CorlaError::network("x"), "Offline"},
                                               {CorlaError::server(502, std::nullopt), "Not connected"}}) {
            EXPECT_EQ(dashboardSubtitle(*h.store, D{D::Offline{c.error, t0}}, ConnectionPhase::failed(c.error), t0, english,
                                        utc),
                      QString::fromUtf8(c.text));
        }
    }
    {
        Harness h;
        // The demo source gets a clock that stands still at t0 and a calendar with no offset, so
        // its data does not depend on when or where the test runs.
        auto demo = std::make_shared<corla::DemoDataSource>(corla::DemoScenario::steady, [] { return t0; },
                                                            corla::fixedOffsetCalendar(0));
        // A second store is built on the harness's settings and clock. Being declared after the
        // harness, it is destroyed before it.
        GlucoseStore store(demo, *h.settings, nullptr, engineClock(h.clock), fixedPolicy());
        store.applyFeed(feed(t0 - 2000));
        // A reading 2000 seconds old with a lost signal would normally be reported, but with a
        // demo source the subtitle says so whatever the state.
        EXPECT_EQ(dashboardSubtitle(store, D{D::SignalLost{2000}}, live, t0, english, utc), QStringLiteral("Demo data"));
    }
}

TEST(ContentPhase, AnnouncementsAreSpokenOnceOnChangeWhileActive)
{
    EXPECT_EQ(announcement(D{D::Live{RangeStatus::urgentLow}}), QStringLiteral("Urgent low"));
    // Among the live states tried here only urgent low has a text; plain low is silent.
    EXPECT_EQ(announcement(D{D::Live{RangeStatus::low}}), std::nullopt);
    EXPECT_EQ(announcement(D{D::NeedsAttention{CorlaError::invalidCredentials()}}), QStringLiteral("Glucose updates paused"));
    EXPECT_EQ(announcement(D{D::SignalLost{1300}}), QStringLiteral("Signal lost"));

    const std::optional<QString> urgent = QStringLiteral("Urgent low");
    // The gate keeps the last text between calls, so the calls below form one sequence and cannot
    // be reordered. The first call only sets the starting point, even with the window active.
    AnnouncementGate gate;
    EXPECT_EQ(gate.update(urgent, true), std::nullopt) << "nothing when the window first appears";
    EXPECT_EQ(gate.update(std::nullopt, true), std::nullopt);
    // The text is not spoken here but is still remembered, which is why the next call, now active,
    // finds no change and stays silent.
    EXPECT_EQ(gate.update(urgent, false), std::nullopt) << "nothing while in the background";
    EXPECT_EQ(gate.update(urgent, true), std::nullopt) << "the same text is not repeated";
    // Clearing the text makes the following urgent low a change again, so that one is spoken.
    EXPECT_EQ(gate.update(std::nullopt, true), std::nullopt);
    EXPECT_EQ(gate.update(urgent, true), urgent);
    EXPECT_EQ(gate.update(urgent, true), std::nullopt);
}

TEST(DashboardCommandTarget, FlagsFollowThePhaseTheAvailabilityAndTheReading)
{
    Harness h;
    h.settings->setChartSpan(CorlaEngine::ChartSpan::sixHours);
    std::vector<bool> widget;
    int refreshes = 0;
    DashboardActions actions;
    // Each request is appended, so the list shows both how often the action ran and with which
    // value.
    actions.setWidgetVisible = [&widget](bool v) { widget.push_back(v); };
    const RefreshAvailability ready{false, true, std::nullopt, {}};
    // Differs from ready only in its first flag, so the busy case shows that this flag alone is
    // enough to block a refresh.
    const RefreshAvailability busy{true, true, std::nullopt, {}};
    const RefreshAvailability disabled{false, false, std::nullopt, {}};
    struct Case {
        const char* name;
        ConnectionPhase phase;
        RefreshAvailability availability;
        bool hasReading;
        bool canRefresh;
        bool hasSpan;
    };
    // Signed out and connecting are paired with ready on purpose: the phase must block the refresh
    // by itself. A missing reading removes the chart span but leaves refreshing possible in the
    // live phase.
    const std::vector<Case> cases{
        {"content with a reading", ConnectionPhase::live(), ready, true, true, true},
        {"content without a reading", ConnectionPhase::live(), ready, false, true, false},
        {"busy", ConnectionPhase::live(), busy, true, false, true},
        {"failure face follows the availability", ConnectionPhase::failed(CorlaError::network("x")), ready, false, true,
         false},
        {"failure face, rate limited", ConnectionPhase::failed(CorlaError::rateLimited(60)), disabled, false, false, false},
        {"signed out", ConnectionPhase::signedOut(), ready, false, false, false},
        {"connecting", ConnectionPhase::connecting(), ready, false, false, false},
    };
    for (const Case& c : cases) {
        const DashboardCommandTarget target =
            commandTarget(c.phase, c.availability, c.hasReading, *h.settings, actions, [&refreshes] { ++refreshes; });
        EXPECT_EQ(target.canRefresh, c.canRefresh) << c.name;
        EXPECT_EQ(target.chartSpan, c.hasSpan ? std::optional(CorlaEngine::ChartSpan::sixHours) : std::nullopt) << c.name;
        EXPECT_TRUE(target.isWidgetVisible) << c.name;
    }

    const DashboardCommandTarget target =
        commandTarget(ConnectionPhase::live(), ready, true, *h.settings, actions, [&refreshes] { ++refreshes; });
    target.refresh();
    target.setChartSpan(CorlaEngine::ChartSpan::twelveHours);
    // The flag is true beforehand, so the call passes false, which is the single entry expected
    // below.
    target.setWidgetVisible(!target.isWidgetVisible);
    // The counter is shared with the seven targets built in the loop, so a count of 1 also shows
    // that building a target does not start a refresh.
    EXPECT_EQ(refreshes, 1);
    // The new span is read back from the settings, since the target writes there and does not just
    // change its own copy.
    EXPECT_EQ(h.settings->chartSpan(), CorlaEngine::ChartSpan::twelveHours);
    EXPECT_EQ(widget, std::vector<bool>{false});
}
