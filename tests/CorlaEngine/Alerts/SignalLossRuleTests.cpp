#include "AlertTestSupport.h"

#include <gtest/gtest.h>

using namespace AlertTestSupport;

namespace {

// Evaluates every `step` seconds over [from, to] and returns the alerts of one kind with their times.
std::vector<GlucoseAlert> run(Harness& h, Date from, Date to, Kind kind, double step = 1)
{
    std::vector<GlucoseAlert> raised;
    for (Date now = from; now <= to; now += step)
        for (auto& alert : h.at(now))
            if (alert.kind == kind)
                raised.push_back(alert);
    return raised;
}

} // namespace

TEST(SignalLossRule, PlainFormAlertsAfterTheDelayAndRemindsOnce)
{
    Harness h;
    h.reading(t0, 120, TrendArrow::stable);
    auto raised = run(h, t0, t0 + 6 * 3600, Kind::signalLoss, 1);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0].date, t0 + 1200);
    EXPECT_EQ(raised[0].title, "No new readings");
    EXPECT_EQ(raised[0].body, "The last reading, 120\u00a0mg/\u2060dL, was 20 min ago. Check the phone that reads the sensor.");
    EXPECT_EQ(raised[0].threshold, AlertThreshold::duration(1200));
    EXPECT_EQ(raised[0].interruptionLevel, AlertInterruptionLevel::timeSensitive);
    EXPECT_EQ(raised[0].snoozeKind, Kind::signalLoss);
    EXPECT_EQ(raised[1].date, t0 + 1200 + 3600);
    EXPECT_TRUE(raised[1].isRepeat);
    EXPECT_EQ(raised[1].id, raised[0].id);
    EXPECT_TRUE(raised[1].body.starts_with("Still no new readings. The last reading, 120\u00a0mg/\u2060dL, was 1 hr, 20 min ago."));

    // A reading that counts closes the episode and withdraws the alert; the next silence is new.
    h.reading(t0 + 6 * 3600, 125);
    h.at(t0 + 6 * 3600);
    EXPECT_EQ(h.resolved(), std::vector{raised[0].id});
    EXPECT_EQ(h.episode(Kind::signalLoss), nullptr);
    auto next = run(h, t0 + 6 * 3600, t0 + 6 * 3600 + 1200, Kind::signalLoss, 60);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NE(next[0].id, raised[0].id);
}

TEST(SignalLossRule, WaitsForTheConnectionGraceAfterStartOrWake)
{
    Harness h;
    h.reading(t0 - 7200, 120);
    h.context.unconfirmedSince = t0;
    EXPECT_TRUE(h.at(t0).empty());
    EXPECT_TRUE(h.at(t0 + 119).empty());
    EXPECT_EQ(h.episode(Kind::signalLoss), nullptr); // waiting changes nothing
    EXPECT_EQ(kinds(h.at(t0 + 120)), std::vector{Kind::signalLoss});

    Harness woke;
    woke.reading(t0 - 7200, 120);
    woke.context.unconfirmedSince = t0;
    woke.context.resumedAt = t0 + 60;
    EXPECT_TRUE(woke.at(t0 + 179).empty());
    EXPECT_EQ(kinds(woke.at(t0 + 180)), std::vector{Kind::signalLoss});
}

TEST(SignalLossRule, EscalatesAnOpenUrgentLowAtItsPace)
{
    Harness h;
    h.reading(t0, 52, TrendArrow::falling);
    ASSERT_EQ(kinds(h.at(t0)), std::vector{Kind::urgentLow});
    // Readings stop. The reading is usable until t0 + 600, so urgent low itself reminds at
    // t0 + 300 and t0 + 600; the signal-loss alert takes the place of its next reminder.
    auto raised = run(h, t0 + 1, t0 + 1500, Kind::signalLoss);
    ASSERT_EQ(raised.size(), 3u);
    EXPECT_EQ(h.episode(Kind::urgentLow)->lastAlerted, t0 + 600);
    EXPECT_EQ(raised[0].date, t0 + 900);
    EXPECT_EQ(raised[0].interruptionLevel, AlertInterruptionLevel::critical);
    EXPECT_EQ(raised[0].snoozeKind, Kind::urgentLow);
    EXPECT_EQ(raised[0].threshold, AlertThreshold::duration(600));
    EXPECT_EQ(raised[0].body,
              "No readings since an urgent low: 52\u00a0mg/\u2060dL and falling, 15 min ago. Check the phone that reads the sensor.");
    EXPECT_EQ(raised[1].date, t0 + 1200);
    EXPECT_EQ(raised[2].date, t0 + 1500);
    EXPECT_TRUE(raised[1].body.starts_with("Still no readings since an urgent low"));
    EXPECT_EQ(h.episode(Kind::signalLoss)->escalation, Kind::urgentLow);

    // With urgent low snoozed the plain form applies, though the text still names the urgent low.
    Harness snoozed;
    snoozed.reading(t0, 52, TrendArrow::falling);
    snoozed.at(t0);
    snoozed.engine.snooze(Kind::urgentLow, t0 + 1800, t0);
    raised = run(snoozed, t0 + 1, t0 + 1300, Kind::signalLoss);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].date, t0 + 1200);
    EXPECT_EQ(raised[0].interruptionLevel, AlertInterruptionLevel::timeSensitive);
    EXPECT_EQ(raised[0].snoozeKind, Kind::signalLoss);
    EXPECT_EQ(raised[0].threshold, AlertThreshold::duration(1200));
    EXPECT_TRUE(raised[0].body.starts_with("No readings since an urgent low: 52\u00a0mg/\u2060dL and falling, 20 min ago."));
}

TEST(SignalLossRule, EscalationIgnoresTheSwitchButThePlainFormDoesNot)
{
    AlertConfiguration off;
    off.signalLoss.isEnabled = false;
    Harness low(off);
    low.reading(t0, 65);
    ASSERT_EQ(kinds(low.at(t0)), std::vector{Kind::low});
    auto raised = run(low, t0 + 1, t0 + 1000, Kind::signalLoss);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].date, t0 + 900); // stale from t0 + 601, the low reminder due at t0 + 900
    EXPECT_EQ(raised[0].snoozeKind, Kind::low);

    Harness quiet(off);
    quiet.reading(t0, 120);
    EXPECT_TRUE(run(quiet, t0, t0 + 7200, Kind::signalLoss, 60).empty());

    // An open plain episode closes when the rule is switched off.
    Harness plain;
    plain.reading(t0, 120);
    const auto id = plain.at(t0 + 1200).at(0).id;
    plain.engine.configuration.signalLoss.isEnabled = false;
    plain.at(t0 + 1260);
    EXPECT_EQ(plain.resolved(), std::vector{id});
}

TEST(SignalLossRule, ALateReadingTakesTheEpisodeOver)
{
    Harness h;
    h.reading(t0, 120);
    const auto first = h.at(t0 + 1200).at(0);
    // A reading arrives that is already overdue: not usable, so the silence goes on.
    h.reading(t0 + 300, 118);
    EXPECT_TRUE(h.at(t0 + 1600).empty());
    const auto* episode = h.episode(Kind::signalLoss);
    ASSERT_NE(episode, nullptr);
    EXPECT_EQ(episode->subject, AlertEngine::signalLossSubject(t0 + 300));
    EXPECT_EQ(episode->start, first.episodeStart);
    EXPECT_TRUE(h.resolved().empty());
    // Its reminder keeps the episode's id.
    EXPECT_TRUE(h.at(t0 + 1200 + 3599).empty());
    auto reminder = h.at(t0 + 1200 + 3600);
    ASSERT_EQ(kinds(reminder), std::vector{Kind::signalLoss});
    EXPECT_EQ(reminder[0].id, first.id);
    EXPECT_TRUE(reminder[0].isRepeat);
}

TEST(SignalLossRule, NewSensorWarmUpAndEndedSensor)
{
    Harness h;
    h.reading(t0, 120);
    // A new sensor started after the last reading, warming up for an hour.
    h.context.sensor = corla::SensorInfo{"NEW", t0 + 600, 14 * 86400, 3600};
    EXPECT_TRUE(h.at(t0 + 4200 + 1199).empty());
    auto alerts = h.at(t0 + 4200 + 1200);
    ASSERT_EQ(kinds(alerts), std::vector{Kind::signalLoss});
    EXPECT_EQ(alerts[0].body,
              "The new sensor finished warming up 20 min ago, but no readings have arrived. Check the phone that reads the sensor.");

    // The "Sensor ended" notice explains the silence: no plain alert, and an open one closes.
    Harness ended;
    const Date end = t0 + 60;
    ended.context.sensor = corla::SensorInfo{"OLD", end - 14 * 86400, 14 * 86400, 3600};
    ended.reading(t0, 120);
    auto sensorAlerts = run(ended, t0, t0 + 4 * 3600, Kind::sensorEnding, 60);
    ASSERT_FALSE(sensorAlerts.empty());
    EXPECT_EQ(ended.episode(Kind::sensorEnding)->subject, "OLD/0");
    EXPECT_EQ(ended.episode(Kind::signalLoss), nullptr);
}

TEST(SignalLossRule, NothingWithoutAnyReading)
{
    Harness h;
    h.context.unconfirmedSince = t0;
    EXPECT_TRUE(run(h, t0, t0 + 86400, Kind::signalLoss, 300).empty());
    EXPECT_EQ(h.engine.nextEvaluationDate(h.context, t0), std::nullopt);
}

TEST(SignalLossRule, EscalationKindAndStillLow)
{
    const AlertConfiguration c;
    using Episodes = std::map<Kind, AlertState::Episode>;
    const AlertState::Episode open(t0, t0);
    const auto unit = corla::GlucoseUnit::mgdL;
    EXPECT_EQ(AlertEngine::escalationKind(Episodes{{Kind::urgentLow, open}, {Kind::low, open}}, c, 59, unit), Kind::urgentLow);
    EXPECT_EQ(AlertEngine::escalationKind(Episodes{{Kind::urgentLow, open}, {Kind::low, open}}, c, 60, unit), Kind::low);
    EXPECT_EQ(AlertEngine::escalationKind(Episodes{{Kind::urgentLowSoon, open}}, c, 200, unit), Kind::urgentLowSoon);
    EXPECT_EQ(AlertEngine::escalationKind(Episodes{{Kind::low, open}}, c, 75, unit), std::nullopt);
    EXPECT_EQ(AlertEngine::escalationKind(Episodes{{Kind::high, open}}, c, 300, unit), std::nullopt);
    EXPECT_TRUE(AlertEngine::isStillLow(Kind::urgentLowSoon, 74.9, c, unit));
    EXPECT_FALSE(AlertEngine::isStillLow(Kind::urgentLowSoon, 75, c, unit));
    AlertConfiguration off = c;
    off.low.isEnabled = false;
    EXPECT_FALSE(AlertEngine::isStillLow(Kind::low, 40, off, unit));
    EXPECT_EQ(AlertEngine::signalLossSubject(1800.5), "1801");
}

TEST(SignalLossRule, ALongGlucoseReminderNeverDelaysTheEscalatedForm)
{
    // Low reminds once an hour; urgent low and its forecast are off. The escalated alert would
    // otherwise wait for that hourly reminder: it comes when the plain form's delay has run out.
    AlertConfiguration c;
    c.urgentLow.isEnabled = false;
    c.urgentLowSoon.isEnabled = false;
    c.low.repeatInterval = 3600;
    Harness h(c);
    h.reading(t0, 65, TrendArrow::falling);
    ASSERT_EQ(kinds(h.at(t0)), std::vector{Kind::low});
    auto raised = run(h, t0 + 1, t0 + 7200, Kind::signalLoss);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0].date, t0 + 1200);
    EXPECT_EQ(raised[0].snoozeKind, Kind::low);
    EXPECT_EQ(raised[0].interruptionLevel, AlertInterruptionLevel::timeSensitive);
    EXPECT_EQ(raised[0].body, "No readings since a low: 65\u00a0mg/\u2060dL and falling, 20 min ago. Check the phone that reads the sensor.");
    EXPECT_EQ(raised[1].date, t0 + 1200 + 3600); // then at the low rule's own pace

    // A reading first seen late still counts for the glucose rules past the delay. The escalated
    // alert still comes at the delay, and stays open while that reading counts.
    c.signalLoss.delay = 600;
    Harness late(c);
    late.reading(t0, 65);
    late.context.latestFirstSeen = t0 + 500; // usable until t0 + 1100
    ASSERT_EQ(kinds(late.at(t0 + 500)), std::vector{Kind::low});
    EXPECT_TRUE(late.at(t0 + 599).empty());
    EXPECT_EQ(kinds(late.at(t0 + 600)), std::vector{Kind::signalLoss});
    EXPECT_TRUE(late.at(t0 + 900).empty());
    EXPECT_TRUE(late.resolved().empty());
    EXPECT_NE(late.episode(Kind::signalLoss), nullptr);
}
