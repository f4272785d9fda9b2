/*
 * Steps an alert engine through fixed instants after t0 and checks what it raises, withdraws and
 * remembers. Most tests set a reading, evaluate at a chosen time, then inspect the returned
 * alerts, the open episodes and the withdrawn ids. Episodes and snoozes carry over from one
 * evaluation to the next, so the steps within a test depend on their order. Boundaries are probed
 * from both sides, for example one second before a reminder is due and at the instant itself.
 */
#include "AlertTestSupport.h"

#include <gtest/gtest.h>

using namespace AlertTestSupport;

TEST(AlertEngine, SameContextTwiceAlertsOnceAndRepeatsAfterTheFullInterval)
{
    Harness h;
    h.reading(t0, 65);
    auto first = h.at(t0);
    ASSERT_EQ(kinds(first), std::vector{Kind::low});
    EXPECT_FALSE(first[0].isRepeat);
    EXPECT_EQ(first[0].id, "low.1765800000");
    EXPECT_TRUE(h.at(t0).empty());
    EXPECT_TRUE(h.resolved().empty());

    // A reading counts for 600 s, so the one from t0 would be too old at t0 + 900. This newer one
    // keeps the breach current and is 300 s old at the reminder, hence "5 min ago", while the 15
    // min run from the episode start.
    h.reading(t0 + 600, 65);
    EXPECT_TRUE(h.at(t0 + 899.9).empty());
    auto reminder = h.at(t0 + 900);
    ASSERT_EQ(kinds(reminder), std::vector{Kind::low});
    EXPECT_TRUE(reminder[0].isRepeat);
    EXPECT_EQ(reminder[0].id, first[0].id);
    EXPECT_EQ(reminder[0].date, t0 + 900);
    EXPECT_EQ(reminder[0].body, "Still 65\u00a0mg/\u2060dL. Below 70\u00a0mg/\u2060dL for 15 min. Measured 5 min ago.");
    EXPECT_EQ(reminder[0].episodeStart, t0);
    EXPECT_EQ(h.episode(Kind::low)->alertCount, 2);

    // Without a repeat interval an episode alerts once, however long it lasts.
    AlertConfiguration once;
    once.low.repeatInterval.reset();
    Harness single(once);
    int count = 0;
    // A fresh reading each minute keeps the episode confirmed through all 240 evaluations, so a
    // second alert could only come from the missing interval being ignored.
    for (Date now = t0; now < t0 + 4 * 3600; now += 60) {
        single.reading(now, 65);
        count += int(single.at(now).size());
    }
    EXPECT_EQ(count, 1);
}

TEST(AlertEngine, UrgentLowHoldsBackLowButItsRemindersAreCounted)
{
    Harness h;
    h.reading(t0, 50);
    auto alerts = h.at(t0);
    ASSERT_EQ(kinds(alerts), std::vector{Kind::urgentLow});
    ASSERT_NE(h.episode(Kind::low), nullptr);
    // Low is stamped and counted as if it had alerted, but marked undelivered. That stamp sets its
    // next alert to t0 + 900 and makes it a reminder, although no low alert was raised at t0.
    EXPECT_EQ(h.episode(Kind::low)->lastAlerted, t0);
    EXPECT_EQ(h.episode(Kind::low)->alertCount, 1);
    EXPECT_FALSE(h.episode(Kind::low)->wasDelivered);

    // 58: urgent low holding (58 < 60), low still breached and no longer held back, but its
    // next alert is a reminder due one interval after the counted one.
    h.reading(t0 + 300, 58);
    EXPECT_TRUE(h.at(t0 + 300).empty());
    h.reading(t0 + 900, 58);
    EXPECT_TRUE(h.at(t0 + 899).empty());
    alerts = h.at(t0 + 900);
    ASSERT_EQ(kinds(alerts), std::vector{Kind::low});
    EXPECT_TRUE(alerts[0].isRepeat);
    EXPECT_EQ(alerts[0].body, "Still 58\u00a0mg/\u2060dL. Below 70\u00a0mg/\u2060dL for 15 min.");
}

TEST(AlertEngine, SnoozeHoldsAlertsUntilItsEndAndCapsUrgentLow)
{
    Harness h;
    h.engine.snooze(Kind::low, t0 + 600, t0);
    h.reading(t0, 65);
    EXPECT_TRUE(h.at(t0).empty());
    EXPECT_EQ(h.episode(Kind::low)->alertCount, 0); // nothing counted while snoozed
    h.reading(t0 + 300, 65);
    EXPECT_TRUE(h.at(t0 + 599).empty());
    // The snooze is over at its end instant itself. With no alert counted so far, this one is a
    // first alert even though the episode is 600 s old.
    auto alerts = h.at(t0 + 600);
    ASSERT_EQ(kinds(alerts), std::vector{Kind::low});
    EXPECT_FALSE(alerts[0].isRepeat);
    EXPECT_FALSE(h.engine.state().snoozedUntil.contains(Kind::low)); // expired snoozes are dropped

    // Urgent low can be snoozed for at most 1800 s, so the 7200 s asked for are cut to t0 + 1800.
    // High keeps its full 7200 s below.
    h.engine.snooze(Kind::urgentLow, t0 + 7200, t0);
    EXPECT_EQ(h.engine.state().snoozedUntil.at(Kind::urgentLow), t0 + 1800);
    h.engine.snooze(Kind::high, t0 + 7200, t0);
    EXPECT_EQ(h.engine.state().snoozedUntil.at(Kind::high), t0 + 7200);
    // An end that is not later than now removes the existing snooze instead of storing an expired
    // one.
    h.engine.snooze(Kind::high, t0, t0);
    EXPECT_FALSE(h.engine.state().snoozedUntil.contains(Kind::high));
    h.engine.cancelSnooze(Kind::urgentLow);
    EXPECT_TRUE(h.engine.state().snoozedUntil.empty());
}

TEST(AlertEngine, SwitchingARuleOffWithdrawsItsAlertEvenWithoutReading)
{
    Harness h;
    h.reading(t0, 300);
    auto alerts = h.at(t0);
    ASSERT_EQ(kinds(alerts), std::vector{Kind::high});
    h.engine.configuration.high.isEnabled = false;
    // With no reading there is nothing to show that glucose recovered, so the withdrawal can only
    // come from the rule being off.
    h.context.latest.reset();
    EXPECT_TRUE(h.at(t0 + 60).empty());
    EXPECT_EQ(h.resolved(), std::vector<std::string>{alerts[0].id});
    EXPECT_EQ(h.episode(Kind::high), nullptr);
}

TEST(AlertEngine, UnconfirmedEpisodeTimesOutIntoUnresolvedAndIsWithdrawnLater)
{
    Harness h;
    h.reading(t0, 50);
    const auto id = h.at(t0).at(0).id;
    h.context.latest.reset(); // no reading at all: no signal-loss alert either
    // The last confirmation was at t0. Exactly 1800 s later the episode is still open; it times
    // out one second after that.
    h.at(t0 + 1800);
    ASSERT_NE(h.episode(Kind::urgentLow), nullptr);
    h.at(t0 + 1801);
    EXPECT_EQ(h.episode(Kind::urgentLow), nullptr);
    // Timing out does not show that the low is over, so the id is parked here rather than reported
    // as withdrawn.
    EXPECT_EQ(h.engine.state().unresolvedAlerts.at(Kind::urgentLow), std::vector{id});
    EXPECT_TRUE(h.resolved().empty());

    // A new breach starts a new episode with first-alert wording and withdraws the old id.
    h.reading(t0 + 4000, 52, TrendArrow::falling);
    auto alerts = h.at(t0 + 4000);
    ASSERT_EQ(kinds(alerts), std::vector{Kind::urgentLow});
    EXPECT_FALSE(alerts[0].isRepeat);
    EXPECT_NE(alerts[0].id, id);
    EXPECT_EQ(h.resolved(), std::vector{id});
    EXPECT_TRUE(h.engine.state().unresolvedAlerts.empty());
}

TEST(AlertEngine, AlertsAreOrderedByInterruptionLevelAndCarryTheName)
{
    Harness h;
    h.context.patientName = "Sam";
    // The sensor ends at t0 + 1000, inside the ending notice's lead time, and the reading below is
    // 1300 s old, past the 1200 s signal-loss delay. Both rules therefore fire at t0.
    h.context.sensor = corla::SensorInfo{"S1", t0 - 14 * 86400 + 1000, 14 * 86400, 3600};
    h.reading(t0 - 1300, 120);
    // Sensor-ending (active) and signal-loss (time-sensitive) in one evaluation.
    auto alerts = h.at(t0);
    ASSERT_EQ(kinds(alerts), (std::vector{Kind::signalLoss, Kind::sensorEnding}));
    for (const auto& a : alerts)
        EXPECT_EQ(a.patientName, "Sam");

    AlertConfiguration rates;
    rates.fallingFast.isEnabled = true;
    Harness k(rates);
    k.reading(t0, 50, TrendArrow::fallingQuickly, -3);
    alerts = k.at(t0);
    // Urgent low (critical) first; the forecast holds at the limit and falling fast is held back.
    ASSERT_EQ(kinds(alerts), std::vector{Kind::urgentLow});
    EXPECT_EQ(alerts[0].patientName, std::nullopt);
    EXPECT_EQ(alerts[0].interruptionLevel, AlertInterruptionLevel::critical);

    k.reading(t0 + 60, 300, TrendArrow::risingQuickly, 3);
    AlertConfiguration both = rates;
    both.risingFast.isEnabled = true;
    k.engine.configuration = both;
    alerts = k.at(t0 + 60);
    // High and rising fast: rising fast is held back by high in the same evaluation.
    EXPECT_EQ(kinds(alerts), std::vector{Kind::high});
}

TEST(AlertEngine, ReadingsThatArriveLateCountLonger)
{
    AlertContext c;
    const Date e = t0;
    c.latest = GlucoseReading{t0, 100, std::nullopt};
    EXPECT_EQ(c.usableUntil(t0), e + 600);
    // Pairs of arrival delay and end of use, in seconds after the reading's date. Up to 300 s late
    // the usual 600 s apply; 400 s late gives 400 + 600 = 1000; 900 s late would give 1500 but is
    // capped at 1200.
    const std::pair<double, double> cases[] = {{400, 1000}, {300, 600}, {900, 1200}, {100, 600}};
    for (auto [late, until] : cases) {
        SCOPED_TRACE(late);
        c.latestFirstSeen = e + late;
        EXPECT_EQ(c.usableUntil(t0), e + until);
    }
    // Another reading's date does not get the allowance.
    EXPECT_EQ(c.usableUntil(t0 - 60), e - 60 + 600);
    // Clock offset and arrival delay move the expected arrival.
    c.latestFirstSeen.reset();
    c.clockOffset = 30;
    c.arrivalDelay = 90;
    EXPECT_EQ(c.usableUntil(t0), t0 - 30 + 90 + 600);

    AlertContext g;
    EXPECT_EQ(g.connectionGraceEnd(false), std::nullopt);
    g.unconfirmedSince = t0;
    EXPECT_EQ(g.connectionGraceEnd(false), t0 + 120);
    g.resumedAt = t0 + 500;
    // The grace lasts 120 s and restarts at the resume, 500 + 120 = 620. Passing true leaves the
    // resume out, so it ends at t0 + 120 again.
    EXPECT_EQ(g.connectionGraceEnd(false), t0 + 620);
    EXPECT_EQ(g.connectionGraceEnd(true), t0 + 120);
}

TEST(AlertEngine, ResetWithdrawsDeliveredAndUnresolvedAlertsInOrder)
{
    // The third episode has no alert time, so nothing was delivered for it and reset reports no id
    // of its own. Low appears in the result only through the unresolved "low.5".
    AlertState old({{Kind::urgentLow, AlertState::Episode(t0, t0, t0)},
                    {Kind::high, AlertState::Episode(t0 - 100, t0, t0 - 100)},
                    {Kind::low, AlertState::Episode(t0, t0)}},
                   {}, {{Kind::low, {"low.5"}}});
    AlertEngine engine(AlertConfiguration{}, old, QLocale(QStringLiteral("en_US")), QTimeZone("UTC"));
    AlertState fresh({}, {{Kind::high, t0 + 60}}, {});
    engine.reset(fresh);
    EXPECT_EQ(engine.resolvedAlertIDs(),
              (std::vector<std::string>{"high.1765799900", "low.5", "urgentLow.1765800000"}));
    EXPECT_EQ(engine.state(), fresh);
    // The withdrawn ids belong to the latest call only: the next evaluation replaces the list, so
    // a caller must read it before evaluating again.
    engine.evaluate(AlertContext{}, t0);
    EXPECT_TRUE(engine.resolvedAlertIDs().empty());
}

TEST(AlertEngine, EvaluationWorksOnAValidatedCopyAndLeavesTheConfiguration)
{
    AlertConfiguration wild;
    wild.urgentLow.threshold = 500; // validated to 70
    wild.low.threshold = -3;
    Harness h(wild);
    h.reading(t0, 69);
    auto alerts = h.at(t0);
    ASSERT_EQ(kinds(alerts), std::vector{Kind::urgentLow});
    EXPECT_EQ(alerts[0].threshold, AlertThreshold::glucose(70));
    // The limit of 70 was applied for the evaluation alone; the stored configuration still holds
    // 500 and -3.
    EXPECT_EQ(h.engine.configuration, wild);

    AlertEngine a = makeEngine(), b = makeEngine();
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<AlertEngine>{}(a), std::hash<AlertEngine>{}(b));
    // Equality covers the state as well as the configuration, so a single snooze sets the two
    // engines apart.
    b.snooze(Kind::low, t0 + 60, t0);
    EXPECT_NE(a, b);
}
