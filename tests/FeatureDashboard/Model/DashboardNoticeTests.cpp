// The dashboard's notice list: which notices a store and display state give, in which
// order, with which identity, and how each banner is worded.
#include "../DashboardTestSupport.h"
#include "../../CorlaEngine/Store/StoreTestSupport.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "FeatureDashboard/Model/DashboardNotice.h"
#include "TestSupport/Locales.h"

#include <gtest/gtest.h>

using namespace StoreTest;
using FeatureDashboard::DashboardNotice;
using N = DashboardNotice;
using corla::RangeStatus;
using D = GlucoseDisplayState;

namespace {

using TestSupport::english;
using TestSupport::utc;

// Stages a store through Harness, hands it with a display state and a time to
// DashboardNotice::notices(), and compares the resulting list as whole notices or as ids. The
// state is an argument and is not read back from the store, so one staged store can be paired with
// any state. A notice can come from either source: the state gives errors, waiting and sensor
// notices, the store gives failures, ignored future readings and clock trouble. The last two tests
// go on from a single notice to its wording and from an error to its button.
DashboardNotice notice(auto n) { return DashboardNotice{n}; }

std::vector<QString> ids(const std::vector<DashboardNotice>& list)
{
    std::vector<QString> out;
    for (const auto& n : list) {
        out.push_back(n.id());
    }
    return out;
}

} // namespace

TEST(DashboardNotice, OneNoticeFromEachDisplayState)
{
    // One store serves every row. Its reading is 30 s old and no failure is recorded, so a notice
    // in a row can come only from the state column.
    Harness h;
    h.store->applyFeed(feed(t0 - 30));
    const CorlaError network = CorlaError::network("offline");
    struct Case {
        const char* name;
        D state;
        std::vector<DashboardNotice> expected;
    };
    // The notice keeps less than the state: Offline drops its date, SignalLost and Delayed drop
    // their ages. SignedOut carries no error of its own, so missingCredentials stands in for it.
    const std::vector<Case> cases{
        {"live and fresh, nothing else", D{D::Live{RangeStatus::inRange}}, {}},
        {"needs attention", D{D::NeedsAttention{CorlaError::invalidCredentials()}},
         {notice(N::Error{CorlaError::invalidCredentials()})}},
        {"offline: the error alone", D{D::Offline{network, t0 - 600}}, {notice(N::Error{network})}},
        {"rate limited", D{D::RateLimited{t0 + 600}}, {notice(N::RateLimited{t0 + 600})}},
        {"signal lost", D{D::SignalLost{1300}}, {notice(N::SignalLost{})}},
        {"delayed", D{D::Delayed{400}}, {notice(N::WaitingForReadings{})}},
        {"signed out asks to sign in", D{D::SignedOut{}}, {notice(N::Error{CorlaError::missingCredentials()})}},
        {"sensor ended", D{D::SensorEnded{}}, {notice(N::SensorEnded{})}},
        {"warming up", D{D::SensorWarmingUp{600}}, {}},
        {"connecting", D{D::Connecting{}}, {}},
        {"no readings", D{D::NoReadings{}}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DashboardNotice::notices(*h.store, c.state, t0), c.expected) << c.name;
    }
}

TEST(DashboardNotice, LiveReadingsTakeTheConnectionNotice)
{
    const D live{D::Live{RangeStatus::inRange}};
    Harness h; // connecting: no notice for it
    h.store->stage(person(), std::vector{reading(t0 - 30)}, t0);
    // Without this check the empty list below would prove nothing: the store does hold a
    // connection notice, and the live state still shows no banner for it.
    ASSERT_TRUE(h.store->connectionNotice(t0));
    EXPECT_TRUE(DashboardNotice::notices(*h.store, live, t0).empty());

    h.store->applyFeed(feed(t0 - 30));
    // The state handed in stays live, so this error can reach the list only through the store.
    h.store->recordFailure(CorlaError::server(502, std::nullopt), t0 - 120);
    EXPECT_EQ(DashboardNotice::notices(*h.store, live, t0),
              std::vector{notice(N::Error{CorlaError::server(502, std::nullopt)})});
}

TEST(DashboardNotice, ClockNoticeAndOrder)
{
    {
        // Waiting, future readings and a clock that is off, in that order.
        Harness h;
        h.store->learnClockOffset(420);
        // Feed times are on the service's clock, where now is t0 + 420. The reading is therefore
        // 400 s old, in step with the Delayed{400} passed below.
        corla::GlucoseFeed f = feed(t0 + 420 - 400);
        f.history.push_back(reading(t0 + 420 + 900)); // beyond the future allowance
        h.store->applyFeed(f);
        ASSERT_TRUE(h.store->futureReadingsIgnored());
        const auto list = DashboardNotice::notices(*h.store, D{D::Delayed{400}}, t0);
        EXPECT_EQ(ids(list), (std::vector<QString>{"waiting", "futureReadings", "clockOff"}));
        // The id is plain "clockOff" without the amount, so the offset has to be compared on the
        // notice itself.
        EXPECT_EQ(list.back(), notice(N::ClockOff{420}));
    }
    struct Case {
        const char* name;
        std::optional<double> delay;
        std::optional<DashboardNotice> clockNotice;
    };
    // The limit is inclusive: 299.9 s gives no notice, 300 s already gives LateReadings with the
    // delay as its value.
    for (const Case& c : std::vector<Case>{{"no delay known", std::nullopt, std::nullopt},
                                           {"299.9 s", 299.9, std::nullopt},
                                           {"300 s", 300, notice(N::LateReadings{300})},
                                           {"900 s", 900, notice(N::LateReadings{900})}}) {
        Harness h;
        h.store->stage(person(), std::vector{reading(t0 - 30)}, t0, c.delay);
        const auto list = DashboardNotice::notices(*h.store, D{D::Live{RangeStatus::inRange}}, t0);
        // Clock notices come last, so back() is where one would stand. An empty list is handled
        // first because back() on an empty vector is undefined.
        EXPECT_EQ(list.empty() ? std::nullopt : std::optional(list.back()), c.clockNotice) << c.name;
    }
}

TEST(DashboardNotice, IdentityOfAnErrorIsItsCase)
{
    const N a = notice(N::Error{CorlaError::network("timed out")});
    const N b = notice(N::Error{CorlaError::network("no route")});
    // The message is left out of the id but not out of equality: two network errors share one
    // identity and still compare as different notices.
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ(a.id(), QStringLiteral("error-wifi.exclamationmark"));
    EXPECT_NE(a, b);
    // Both cases hold 420, so the hash has to take in the case as well as the number.
    EXPECT_NE(std::hash<N>{}(notice(N::ClockOff{420})), std::hash<N>{}(notice(N::LateReadings{420})));
}

TEST(DashboardNotice, BannerTexts)
{
    // Built with the same formatter as the banner, so the test pins the sentence and not the
    // duration's format.
    const QString seven = corla::GlucoseText::shortDuration(420);
    EXPECT_EQ(notice(N::ClockOff{420}).banner(t0, english, utc)->message,
              "It’s " + seven +
                  " behind LibreLinkUp’s clock, so Quarnel Brenlowe times readings by LibreLinkUp’s. To fix it, turn "
                  "on automatic date and time in Settings.");
    // The sign only picks the word: 420 reads "behind", -420 reads "ahead of", both with the same
    // unsigned duration.
    EXPECT_TRUE(notice(N::ClockOff{-420}).banner(t0, english, utc)->message.startsWith("It’s " + seven + " ahead of "));

    const Date later = t0 + 3600;
    // A day later the clock shows the same time as now, so the text needs the date in front of it;
    // an hour later the time alone is enough.
    const Date tomorrow = t0 + 86'400;
    const auto clock = [](Date d) { return corla::GlucoseText::time(d, english, utc); };
    EXPECT_EQ(notice(N::RateLimited{later}).banner(t0, english, utc)->message,
              "Too many sign-in attempts. Quarnel Brenlowe tries again on its own at " + clock(later) + ".");
    EXPECT_EQ(notice(N::RateLimited{tomorrow}).banner(t0, english, utc)->message,
              "Too many sign-in attempts. Quarnel Brenlowe tries again on its own at " +
                  corla::GlucoseText::shortDate(tomorrow, english, utc) + " at " + clock(tomorrow) + ".");
    EXPECT_EQ(notice(N::LateReadings{600}).banner(t0, english, utc)->headline, QStringLiteral("Readings Are Arriving Late"));
    // An error gives no text here. Its button comes from errorBannerPresentation().
    EXPECT_FALSE(notice(N::Error{CorlaError::network("x")}).banner(t0, english, utc));
}

TEST(DashboardNotice, ErrorButtonsWhileRetrying)
{
    using FeatureDashboard::ErrorBannerPresentation;
    using FeatureDashboard::NoticeErrorAction;
    using FeatureDashboard::errorBannerPresentation;
    EXPECT_EQ(errorBannerPresentation(CorlaError::network("x"), false),
              (ErrorBannerPresentation{NoticeErrorAction::refresh, std::nullopt, true}));
    // A retry under way takes the button from a network error and puts a label in its place. The
    // credentials and rate limit rows below pass true as well and show no such label.
    EXPECT_EQ(errorBannerPresentation(CorlaError::network("x"), true),
              (ErrorBannerPresentation{NoticeErrorAction::none, QStringLiteral("Trying Again…"), false}));
    EXPECT_EQ(errorBannerPresentation(CorlaError::invalidCredentials(), true),
              (ErrorBannerPresentation{NoticeErrorAction::openSettings, std::nullopt, true}));
    EXPECT_EQ(errorBannerPresentation(CorlaError::missingCredentials(), false).action, NoticeErrorAction::signIn);
    EXPECT_EQ(errorBannerPresentation(CorlaError::rateLimited(60), true),
              (ErrorBannerPresentation{NoticeErrorAction::none, std::nullopt, true}));
}
