// The quick menu's texts and its refresh rule, over a store brought into each state through
// its own inputs; and how its entries go into the tray item's menu.
#include "../../CorlaEngine/Store/StoreTestSupport.h"

#include "QuarnelBrenlowe/Shell/DockMenu.h"
#include "QuarnelBrenlowe/Shell/DockMenuStatusItem.h"
#include "Platform/StatusNotifier/MemoryStatusItem.h"
#include "TestSupport/Locales.h"

#include <gtest/gtest.h>

using namespace StoreTest;
using namespace QuarnelBrenlowe;

namespace {

using TestSupport::english;

// Puts the store on a demo source whose clock stands still at t0, so its readings don't depend on
// when the test runs. Cases that also need a feed or a failure call this first, so that the feed
// or failure reaches a store already in demo mode.
void makeDemo(Harness& h)
{
    h.store->setDataSource(std::make_shared<corla::DemoDataSource>(
        corla::DemoScenario::steady, [] { return t0; }, corla::systemLocalCalendar()));
}

// Builds an alert in which only the two kinds vary; the id and times all come from t0. A
// difference between two snooze titles can therefore come only from the kind, the snooze kind or
// the configuration.
GlucoseAlert alertOf(GlucoseAlertKind kind, std::optional<GlucoseAlertKind> snoozeKind = std::nullopt)
{
    return GlucoseAlert(GlucoseAlert::idFor(kind, t0), kind, "title", "body", std::nullopt, std::nullopt,
                        GlucoseAlert::InterruptionLevel::timeSensitive, t0, t0, false, std::nullopt, snoozeKind);
}

} // namespace

TEST(DockMenu, StatusLineOfEveryState)
{
    // `at` is used twice for each case: as the store's wall clock while `arrange` runs, and as the
    // moment the status line is asked for. `arrange` gets a store that has just been created.
    struct Case {
        const char* name;
        std::function<void(Harness&)> arrange;
        double at;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"current with its trend", [](Harness& h) { h.store->applyFeed(feed(t0 - 20)); }, t0,
         "120\u00a0mg/\u2060dL, Steady, Just now"},
        {"unknown trend: value and age only",
         [](Harness& h) {
             GlucoseFeed f = feed(t0 - 20);
             // Only the trend is changed and the reading stays current, so the line must drop the
             // trend together with its comma and keep value and age.
             f.current->trend = corla::TrendArrow::unknown;
             h.store->applyFeed(f);
         },
         t0, "120\u00a0mg/\u2060dL, Just now"},
        {"no current reading, the last 25 minutes old", [](Harness& h) { h.store->applyFeed(feed(t0 - 1500)); }, t0,
         "No current reading, last 25 min ago"},
        {"connecting", [](Harness&) {}, t0, "Connecting to LibreLinkUp…"},
        {"signed out", [](Harness& h) { h.store->setDataSource(nullptr); }, t0, "Not signed in to LibreLinkUp"},
        {"failed without readings", [](Harness& h) { h.store->recordFailure(CorlaError::invalidCredentials()); }, t0,
         "No readings yet"},
        {"demo with a reading",
         [](Harness& h) {
             // The source is set before the feed. The suffix then follows the whole line, after
             // the age, not the value.
             makeDemo(h);
             h.store->applyFeed(feed(t0 - 20));
         },
         t0, "120\u00a0mg/\u2060dL, Steady, Just now (Demo)"},
        {"demo, failed without readings",
         [](Harness& h) {
             makeDemo(h);
             h.store->recordFailure(CorlaError::network("x"));
         },
         t0, "No readings yet (Demo)"},
        {"demo while connecting: the phase text carries no suffix", [](Harness& h) { makeDemo(h); }, t0,
         "Connecting to LibreLinkUp…"},
    };
    for (const Case& c : cases) {
        // A new harness for each case keeps a feed, failure or source from leaking into the next
        // one.
        Harness h;
        // The clock is set before the state is arranged, so the store judges the age of a feed at
        // the same moment the line is built for.
        h.clock.setWall(c.at);
        c.arrange(h);
        EXPECT_EQ(dockStatusLine(*h.store, c.at, english).toStdString(), std::string(c.expected)) << c.name;
    }
}

TEST(DockMenu, RefreshIsAllowedSignedInAndOutsideTheServicePause)
{
    Harness limited;
    // A rate limit of 600 s is what opens the pause. Its end is read back from the store below, so
    // the test doesn't repeat how the store works it out.
    limited.store->recordFailure(CorlaError::rateLimited(600));
    ASSERT_TRUE(limited.store->rateLimitedUntil());
    const double until = *limited.store->rateLimitedUntil();
    // The end of the pause is exclusive: one second before it a refresh is refused, at exactly
    // that time it is allowed again.
    EXPECT_FALSE(canRefresh(*limited.store, until - 1));
    EXPECT_TRUE(canRefresh(*limited.store, until));

    Harness signedOut;
    // Without a data source a refresh is refused even though no rate limit was ever recorded in
    // this store.
    signedOut.store->setDataSource(nullptr);
    EXPECT_FALSE(canRefresh(*signedOut.store, t0));
}

TEST(DockMenu, SnoozeTitleNamesTheSnoozeKindAndIsAbsentWithoutASnooze)
{
    const auto alerts = AlertConfiguration::standard;
    // No snooze kind is passed here, and the title names the alert's own kind.
    EXPECT_EQ(snoozeMenuTitle(alertOf(GlucoseAlertKind::low), alerts, english),
              std::optional(QStringLiteral("Snooze Low Alerts for 30 min")));
    // Alert kind and snooze kind differ here, which is what can tell the two apart in the title.
    // The length differs as well: 15 min for urgent low, against 30 min for low above.
    EXPECT_EQ(snoozeMenuTitle(alertOf(GlucoseAlertKind::urgentLowSoon, GlucoseAlertKind::urgentLow), alerts, english),
              std::optional(QStringLiteral("Snooze Urgent Low Alerts for 15 min")))
        << "named after the snooze kind, not the alert's kind";
    // An alert without a snooze gives no title at all rather than an empty one, so a caller can
    // tell that there is no entry to show.
    EXPECT_EQ(snoozeMenuTitle(alertOf(GlucoseAlertKind::sensorEnding), alerts, english), std::nullopt);
}

// The tray menu keeps its own first line and commands; the snooze and the people go in under
// the first line, numbered clear of the tray's ids, and a choice of them runs their action.
TEST(DockMenu, EntriesGoIntoTheTrayMenuUnderItsFirstLine)
{
    using Platform::StatusMenuItem;
    using Role = DockMenuEntry::Role;
    std::vector<std::string> chosen;
    // The returned action keeps its own copy of `what`, because the parameter is gone by the time
    // the entry is chosen; only the record of choices is shared.
    const auto run = [&chosen](std::string what) { return [&chosen, what] { chosen.push_back(what); }; };
    // Each entry gives role, title, enabled, checked and action. `checked` has three states: true
    // or false for a person who can be ticked, and none for an entry that takes no tick. The list
    // also holds a status line, a second separator and commands, which must not show up in the
    // tray menu, since it has its own.
    std::vector<DockMenuEntry> entries{
        {Role::statusLine, QStringLiteral("120\u00a0mg/\u2060dL, Steady, Just now"), false, std::nullopt, {}},
        {Role::snooze, QStringLiteral("Snooze Low Alerts for 30 min"), true, std::nullopt, run("snooze")},
        {Role::separator, {}, true, std::nullopt, {}},
        {Role::header, QStringLiteral("Following"), false, std::nullopt, {}},
        {Role::person, QStringLiteral("Ada L."), true, true, run("ada")},
        {Role::person, QStringLiteral("Bo K."), true, false, run("bo")},
        {Role::separator, {}, true, std::nullopt, {}},
        {Role::openDashboard, QStringLiteral("Open Dashboard"), true, std::nullopt, run("dashboard")},
        {Role::refresh, QStringLiteral("Refresh"), true, std::nullopt, run("refresh")},
        {Role::widget, QStringLiteral("Show Desktop Widget"), true, std::nullopt, run("widget")},
    };
    auto inner = std::make_unique<Platform::MemoryStatusItem>();
    // The pointer is taken before the move empties `inner`. Ownership goes to `item`, so `shown`
    // is valid only while `item` lives.
    Platform::MemoryStatusItem* shown = inner.get();
    // The entries are captured by reference, so the change made at the end of the test is seen the
    // next time the menu is rebuilt.
    DockMenuStatusItem item(std::move(inner), [&entries] { return entries; });
    QList<int> forwarded;
    QObject::connect(&item, &Platform::StatusItem::menuItemTriggered, &item, [&](int id) { forwarded << id; });

    item.setMenu({StatusMenuItem::action(1, QStringLiteral("120\u00a0mg/\u2060dL · Steady"), false), StatusMenuItem::separator(2),
                  StatusMenuItem::action(3, QStringLiteral("Open Dashboard"))});
    std::vector<std::pair<int, QString>> layout;
    for (const auto& entry : shown->menu) {
        layout.emplace_back(entry.id, entry.title);
    }
    // Inserted entries are numbered from 100 in their order, and separators and headers use up a
    // number too: snooze 100, separator 101, header 102, Ada 103, Bo 104. The tray's own
    // separator, id 2, then closes the group.
    EXPECT_EQ(layout, (std::vector<std::pair<int, QString>>{{1, QStringLiteral("120\u00a0mg/\u2060dL · Steady")},
                                                            {100, QStringLiteral("Snooze Low Alerts for 30 min")},
                                                            {101, QString()},
                                                            {102, QStringLiteral("Following")},
                                                            {103, QStringLiteral("Ada L.")},
                                                            {104, QStringLiteral("Bo K.")},
                                                            {2, QString()},
                                                            {3, QStringLiteral("Open Dashboard")}}));
    EXPECT_TRUE(shown->menu[2].isSeparator);
    EXPECT_FALSE(shown->menu[3].enabled) << "a section header can't be chosen";
    EXPECT_EQ(shown->menu[4].checked, std::optional(true));
    EXPECT_EQ(shown->menu[5].checked, std::optional(false));
    EXPECT_EQ(shown->menu[1].checked, std::nullopt);

    // 104 is Bo and 100 the snooze, so both run their own action and are not passed on. 3 lies
    // outside the inserted numbers and is forwarded, and the "dashboard" action of the entry with
    // the same title doesn't run.
    emit shown->menuItemTriggered(104);
    emit shown->menuItemTriggered(100);
    emit shown->menuItemTriggered(3);
    EXPECT_EQ(chosen, (std::vector<std::string>{"bo", "snooze"}));
    EXPECT_EQ(forwarded, QList<int>{3}) << "the tray's own ids reach its controller";

    // One person only and nothing to snooze: the tray menu as it was.
    entries = {entries[0], entries[6], entries[7], entries[8], entries[9]};
    // Rebuilding asks for the entries again and applies them to the tray menu set earlier, with no
    // second setMenu. The count of 3 shows that the separator left in the list isn't inserted on
    // its own.
    item.rebuildMenu();
    EXPECT_EQ(shown->menu.size(), 3u);
}
