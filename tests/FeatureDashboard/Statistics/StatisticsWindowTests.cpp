// Which statistics periods a history can fill, which one is shown for a choice, and how the
// choice is kept.
#include "../DashboardTestSupport.h"
#include "FeatureDashboard/Statistics/StatisticsWindow.h"

#include "CorlaEngine/Settings/EphemeralSettingsStorage.h"

#include <gtest/gtest.h>

using namespace FeatureDashboard;
using W = StatisticsWindow;

TEST(StatisticsWindow, OfferedPeriodsFollowTheNinetyFivePercentSpans)
{
    const Date end = 1'800'000'000;
    struct Case {
        std::optional<double> span;
        std::vector<W> offered;
    };
    // A period is offered once the history spans 95 percent of it, the limit itself included: 0.95
    // × 604,800 s = 574,560 s for the week and 0.95 × 1,209,600 s = 1,149,120 s for the fortnight.
    // The rows just below each limit must not offer it, and the day is offered even without
    // history.
    for (const Case& c : std::vector<Case>{{std::nullopt, {W::day}},
                                           {0, {W::day}},
                                           {574'559, {W::day}},
                                           {574'560, {W::day, W::week}},
                                           {1'149'119.9, {W::day, W::week}},
                                           {1'149'120, {W::day, W::week, W::fortnight}},
                                           {40 * 86'400.0, {W::day, W::week, W::fortnight}}}) {
        // An empty span means no first reading at all, which differs from a span of 0, where the
        // history starts exactly at the end.
        const std::optional<Date> since = c.span ? std::optional<Date>(end - *c.span) : std::nullopt;
        // The failure message prints -1 for the case without history, since none of the real spans
        // is negative.
        EXPECT_EQ(offeredStatisticsWindows(since, end), c.offered) << c.span.value_or(-1);
    }
}

TEST(StatisticsWindow, EffectivePeriodFallsBackToTheLongestShorterOffered)
{
    // The fortnight is not offered here, so the choice falls to the week, the longest one left,
    // and not straight to the day.
    EXPECT_EQ(effectiveStatisticsWindow(W::fortnight, {W::day, W::week}), W::week);
    EXPECT_EQ(effectiveStatisticsWindow(W::fortnight, {W::day}), W::day);
    EXPECT_EQ(effectiveStatisticsWindow(W::week, {W::day, W::week, W::fortnight}), W::week);
    EXPECT_EQ(effectiveStatisticsWindow(W::day, {W::day}), W::day);
}

TEST(StatisticsWindow, StoredChoiceReadsOnlyRealPeriods)
{
    using CorlaEngine::SettingsValue;
    const std::string key(statisticsWindowKey);
    // The literal pins the stored name: under a changed key, choices saved earlier would no longer
    // be found.
    EXPECT_EQ(key, "DashboardStatisticsWindow");
    struct Case {
        std::optional<SettingsValue> stored;
        W expected;
    };
    // Only the integers 7 and 14 select a longer period; other numbers, and the text "7" despite
    // its digits, read as the day.
    for (const Case& c : std::vector<Case>{{std::nullopt, W::day},
                                           {SettingsValue(std::int64_t{7}), W::week},
                                           {SettingsValue(std::int64_t{14}), W::fortnight},
                                           {SettingsValue(std::int64_t{0}), W::day},
                                           {SettingsValue(std::int64_t{3}), W::day},
                                           {SettingsValue(std::int64_t{30}), W::day},
                                           {SettingsValue(std::string("7")), W::day}}) {
        // Fresh storage for each case keeps the value of the previous row from leaking into the
        // one that stores nothing.
        CorlaEngine::EphemeralSettingsStorage defaults;
        if (c.stored) {
            defaults.set(c.stored, key);
        }
        EXPECT_EQ(loadStatisticsWindow(defaults), c.expected);
    }

    CorlaEngine::EphemeralSettingsStorage defaults;
    saveStatisticsWindow(defaults, W::fortnight);
    // The choice is kept as a 64-bit integer count of days, the type the loader accepts.
    EXPECT_EQ(defaults.object(key), SettingsValue(std::int64_t{14}));
    EXPECT_EQ(loadStatisticsWindow(defaults), W::fortnight);
}

TEST(StatisticsWindow, TitlesAndDurations)
{
    EXPECT_EQ(title(W::week), QStringLiteral("Last 7 days"));
    EXPECT_EQ(shortTitle(W::fortnight), QStringLiteral("14 d"));
    EXPECT_EQ(duration(W::day), 86'400);
    EXPECT_EQ(duration(W::fortnight), 1'209'600);
}
