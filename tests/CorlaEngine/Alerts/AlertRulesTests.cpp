/*
 * Runs the alert engine's rules for glucose limits, the urgent-low forecast, rates of change and
 * the sensor's end, partly through static functions and otherwise through whole evaluations. For
 * the latter a test puts a reading, a rate or a sensor into a Harness context, evaluates at a
 * chosen instant, then checks the alerts returned, the open episodes and the ids withdrawn. The
 * engine keeps its episodes between evaluations, so the steps on one Harness build on each other,
 * and withdrawn ids must be read before the next evaluation replaces them.
 */
#include "AlertTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace AlertTestSupport;
using Status = AlertEngine::ThresholdStatus;
using corla::GlucoseUnit;

// The breach test uses the rounded value the user sees, the recovery test the raw one, and
// anything between is holding. Urgent low includes its limit of 55, while low and high need the
// shown value to pass 70 or 250. Recovery starts 5 mg/dL above a low limit and 10 below the high
// one: 59.9 would be shown as 60 but is still holding.
TEST(GlucoseThresholdRules, StatusComparesDisplayedValuesAndRecoversOnRawMargins)
{
    const AlertConfiguration c;
    struct Case {
        Kind kind;
        double reading;
        GlucoseUnit unit;
        Status expected;
    };
    const Case cases[] = {
        {Kind::urgentLow, 55, GlucoseUnit::mgdL, Status::breached},
        {Kind::urgentLow, 55.4, GlucoseUnit::mgdL, Status::breached}, // shown as 55
        {Kind::urgentLow, 59.9, GlucoseUnit::mgdL, Status::holding},
        {Kind::urgentLow, 60, GlucoseUnit::mgdL, Status::cleared},
        {Kind::low, 70, GlucoseUnit::mgdL, Status::holding},
        {Kind::low, 69.4, GlucoseUnit::mgdL, Status::breached},
        {Kind::low, 75, GlucoseUnit::mgdL, Status::cleared},
        {Kind::high, 250, GlucoseUnit::mgdL, Status::holding},
        {Kind::high, 250.6, GlucoseUnit::mgdL, Status::breached},
        {Kind::high, 240, GlucoseUnit::mgdL, Status::cleared},
        // mmol/L: the low limit 70 is shown as 3.9.
        {Kind::low, 69, GlucoseUnit::mmolL, Status::breached},    // 3.8
        {Kind::low, 70.4, GlucoseUnit::mmolL, Status::holding},   // 3.9
        {Kind::urgentLow, 54.6, GlucoseUnit::mmolL, Status::breached}, // 3.0 against 3.1
        {Kind::urgentLow, 55.4, GlucoseUnit::mmolL, Status::breached}, // 3.1 against 3.1
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(rawValue(k.kind)) + " " + std::to_string(k.reading));
        // Any kind other than urgent low and low gets the high rule here, so the table must keep
        // to these three kinds.
        const auto& rule = k.kind == Kind::urgentLow ? c.urgentLow : k.kind == Kind::low ? c.low : c.high;
        EXPECT_EQ(AlertEngine::thresholdStatus(k.kind, rule, GlucoseReading{t0, k.reading, std::nullopt}, k.unit),
                  k.expected);
    }
    // Ties to even: 54.5 is shown as 54 and reaches a limit of 54; 55.5 is shown as 56.
    AlertConfiguration::GlucoseRule at54{true, 54, 300};
    EXPECT_EQ(AlertEngine::thresholdStatus(Kind::urgentLow, at54, GlucoseReading{t0, 54.5, {}}, GlucoseUnit::mgdL),
              Status::breached);
    // 56 is above the limit of 55, so nothing is breached, but the raw 55.5 is short of 60, so
    // nothing is cleared either.
    EXPECT_EQ(AlertEngine::thresholdStatus(Kind::urgentLow, {true, 55, 300}, GlucoseReading{t0, 55.5, {}}, GlucoseUnit::mgdL),
              Status::holding);
    EXPECT_EQ(AlertEngine::thresholdStatus(Kind::low, c.low, std::nullopt, GlucoseUnit::mgdL), Status::noReading);
    // The switch is looked at before the reading: a disabled rule is cleared, not noReading, so
    // its episode can close even while readings are missing.
    EXPECT_EQ(AlertEngine::thresholdStatus(Kind::low, {false, 70, 900}, std::nullopt, GlucoseUnit::mgdL), Status::cleared);
    EXPECT_EQ(AlertEngine::thresholdStatus(Kind::low, {false, 70, 900}, GlucoseReading{t0, 40, {}}, GlucoseUnit::mgdL),
              Status::cleared);
}

// An episode opened at 68 stays open until the raw value reaches 75, and one opened at 260 until
// it falls to 240. Values in the margin confirm the episode without a new alert, so a glucose
// level hovering around the limit doesn't raise one alert after another.
TEST(GlucoseThresholdRules, EpisodesHoldWithinTheMarginAndCloseBeyondIt)
{
    Harness h;
    h.reading(t0, 68);
    // The first at() evaluates the engine. The second is the vector's own, which throws and so
    // fails the test if no alert came.
    const auto id = h.at(t0).at(0).id;
    // Each value doubles as its offset in seconds from t0, which gives every step its own instant
    // and makes the move of lastConfirmed visible.
    for (double value : {72.0, 74.0}) {
        h.reading(t0 + value, value);
        EXPECT_TRUE(h.at(t0 + value).empty());
        ASSERT_NE(h.episode(Kind::low), nullptr);
        EXPECT_EQ(h.episode(Kind::low)->lastConfirmed, t0 + value);
    }
    h.reading(t0 + 600, 75);
    h.at(t0 + 600);
    EXPECT_EQ(h.episode(Kind::low), nullptr);
    // Closing an episode withdraws its alert under the id it was raised with.
    EXPECT_EQ(h.resolved(), std::vector{id});

    h.reading(t0 + 7000, 260);
    const auto high = h.at(t0 + 7000).at(0);
    // The no-break space and the word joiner keep the number and its unit on one line, so expected
    // texts must contain both characters.
    EXPECT_EQ(high.body, "260\u00a0mg/\u2060dL. Above the high limit of 250\u00a0mg/\u2060dL.");
    EXPECT_EQ(high.interruptionLevel, AlertInterruptionLevel::timeSensitive);
    h.reading(t0 + 7060, 241);
    h.at(t0 + 7060);
    EXPECT_NE(h.episode(Kind::high), nullptr);
    h.reading(t0 + 7120, 240);
    h.at(t0 + 7120);
    EXPECT_EQ(h.episode(Kind::high), nullptr);
    // Holds the high alert's id alone: the low id withdrawn earlier is gone, because the list
    // covers just the latest evaluation.
    EXPECT_EQ(h.resolved(), std::vector{high.id});
}

// Checks every part of an urgent low alert for a reading exactly at the limit, where the text has
// to say "At" and not "Below".
TEST(GlucoseThresholdRules, AlertFieldsAndWordingAtTheLimit)
{
    Harness h;
    // A positive offset means that the service's clock is ahead, so a reading dated t0 was taken
    // at t0 - 20 on the local clock.
    h.context.clockOffset = 20;
    h.reading(t0, 55, TrendArrow::stable);
    auto a = h.at(t0 + 400).at(0);
    ASSERT_EQ(a.kind, Kind::urgentLow);
    EXPECT_EQ(a.title, "Urgent low glucose");
    // Age counts from the reading moved to the local clock: 400 + 20 s.
    EXPECT_EQ(a.body, "55\u00a0mg/\u2060dL and steady. At the urgent low limit of 55\u00a0mg/\u2060dL. Measured 7 min ago.");
    EXPECT_EQ(a.threshold, AlertThreshold::glucose(55));
    EXPECT_EQ(a.reading, h.context.latest);
    EXPECT_EQ(a.snoozeKind, Kind::urgentLow);
    EXPECT_EQ(a.date, t0 + 400);
    // The episode starts when the engine first sees the breach, not at the reading's own date t0.
    EXPECT_EQ(a.episodeStart, t0 + 400);

    // In mmol/L the lead word follows the shown values: 54.6 shows 3.0 against 3.1, 55.4 shows 3.1.
    for (auto [value, lead] : {std::pair{54.6, "Below"}, {55.4, "At"}}) {
        Harness m;
        m.context.unit = GlucoseUnit::mmolL;
        m.reading(t0, value);
        auto alerts = m.at(t0);
        ASSERT_FALSE(alerts.empty());
        // Skips the first sentence and compares the word that opens the second. The decimal point
        // in "3.0" isn't followed by a space, so it can't be taken for the end of the sentence.
        // Including the space after the lead word rules out a longer word that merely begins with
        // "At".
        EXPECT_EQ(alerts[0].body.substr(alerts[0].body.find(". ") + 2, std::strlen(lead) + 1), std::string(lead) + " ");
    }
}

// A gap in the readings neither confirms nor closes an episode. When values return above the
// limit, the old episode goes on with its start, its id and its reminder schedule, so the gap
// doesn't cause a fresh alert.
TEST(GlucoseThresholdRules, StaleReadingLeavesTheEpisodeAndAReturningReadingContinuesIt)
{
    AlertConfiguration c;
    // Otherwise the silence itself could raise an alert, and the checks for empty results would no
    // longer speak for the high rule alone.
    c.signalLoss.isEnabled = false;
    Harness h(c);
    h.reading(t0, 260);
    const auto id = h.at(t0).at(0).id;
    EXPECT_TRUE(h.at(t0 + 1200).empty()); // reading no longer usable: noReading, nothing changes
    EXPECT_EQ(h.episode(Kind::high)->lastConfirmed, t0);
    h.reading(t0 + 1500, 262);
    EXPECT_TRUE(h.at(t0 + 1500).empty());
    // A new episode would start at t0 + 1500 and raise its own alert.
    EXPECT_EQ(h.episode(Kind::high)->start, t0);
    h.reading(t0 + 3000, 262);
    EXPECT_TRUE(h.at(t0 + 3000).empty());
    h.reading(t0 + 3600, 262);
    // The reminder is due by now, counted from the alert at t0. The return of readings at t0 +
    // 1500 didn't restart that count.
    auto reminder = h.at(t0 + 3600);
    ASSERT_EQ(reminder.size(), 1u);
    EXPECT_EQ(reminder[0].id, id);
    EXPECT_TRUE(reminder[0].isRepeat);
}

// The forecast is the reading plus the adjusted rate times 20 minutes, compared with the urgent
// low limit of 55. It clears above 65, a margin of 10, so a forecast of 60 can keep an episode
// open but can't open one.
TEST(UrgentLowForecastRule, ProjectsAlongTheArrowAdjustedRate)
{
    // The arrow bounds the measured rate. Falling makes it at least as steep as -1 and falling
    // quickly -2, stable makes it no steeper than -1, and both rising arrows rule out a forecast.
    // An unknown or absent arrow leaves the rate as it is.
    EXPECT_EQ(AlertEngine::forecastRate(TrendArrow::falling, -1.5), -1.5);
    EXPECT_EQ(AlertEngine::forecastRate(TrendArrow::stable, -1.5), -1);
    EXPECT_EQ(AlertEngine::forecastRate(TrendArrow::fallingQuickly, -0.5), -2);
    EXPECT_EQ(AlertEngine::forecastRate(TrendArrow::falling, 0.3), -1);
    EXPECT_EQ(AlertEngine::forecastRate(TrendArrow::rising, -3), std::nullopt);
    EXPECT_EQ(AlertEngine::forecastRate(TrendArrow::risingQuickly, -3), std::nullopt);
    EXPECT_EQ(AlertEngine::forecastRate(TrendArrow::unknown, 0.2), 0.2);
    EXPECT_EQ(AlertEngine::forecastRate(std::nullopt, -1), -1);

    struct Case {
        double reading;
        std::optional<TrendArrow> trend;
        std::optional<double> rate;
        bool alerts;
        // Checked apart from the alert, since an episode can open while its alert is held back.
        bool episodeOpen;
    };
    // In the third row the arrow steepens -0.5 to -2, so p = 80 - 40 = 40. The last row shows that
    // an arrow alone isn't enough: without a measured rate there is no alert.
    const Case cases[] = {
        {80, TrendArrow::falling, -1.5, true, true},       // p = 50
        {80, TrendArrow::stable, -1.5, false, false},      // p = 60: holding, but no episode to hold
        {80, TrendArrow::fallingQuickly, -0.5, true, true},
        {80, TrendArrow::unknown, 0.2, false, false},      // p = 84: cleared
        {70, std::nullopt, -1, true, true},                // p = 50
        {75.4, std::nullopt, -1, true, true},              // p = 55.4, shown as 55
        {55, TrendArrow::falling, -1, false, false},       // at the limit: urgent low is in charge
        {80, TrendArrow::falling, std::nullopt, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.reading);
        AlertConfiguration c;
        c.low.isEnabled = false;
        c.urgentLow.isEnabled = false; // the forecast still uses its limit of 55
        Harness h(c);
        h.reading(t0, k.reading, k.trend, k.rate);
        auto alerts = h.at(t0);
        EXPECT_EQ(find(alerts, Kind::urgentLowSoon) != nullptr, k.alerts);
        EXPECT_EQ(h.episode(Kind::urgentLowSoon) != nullptr, k.episodeOpen);
    }
}

// Follows one forecast episode through opening, holding, an outdated reading and closing, then
// covers its priority over a low alert and the shortest time its text can show.
TEST(UrgentLowForecastRule, AlertCountsFromNowAndClosesOnARisingArrow)
{
    Harness h;
    h.reading(t0, 80, TrendArrow::falling, -1.5);
    auto alerts = h.at(t0 + 100);
    ASSERT_EQ(kinds(alerts), std::vector{Kind::urgentLowSoon}); // low (80) is not breached
    const auto& a = alerts[0];
    // eta = 60 × 25 / 1.5 − 100 = 900 s.
    EXPECT_EQ(a.title, "Urgent low soon");
    EXPECT_EQ(a.body, "80\u00a0mg/\u2060dL and falling. Could reach the urgent low limit of 55\u00a0mg/\u2060dL within 15 min.");
    // 1200 s is the span of the forecast, the same for each alert, and not the 900 s left until
    // the limit.
    EXPECT_EQ(a.threshold, AlertThreshold::forecast(55, 1200));
    EXPECT_EQ(a.interruptionLevel, AlertInterruptionLevel::timeSensitive);

    // Stable arrow: p = 60 ≤ 65, holding confirms the open episode.
    h.reading(t0 + 60, 80, TrendArrow::stable, -1.5);
    h.at(t0 + 160);
    EXPECT_EQ(h.episode(Kind::urgentLowSoon)->lastConfirmed, t0 + 160);
    // A reading 300 s past its expected arrival is not current: unknown, nothing changes.
    h.at(t0 + 360);
    EXPECT_EQ(h.episode(Kind::urgentLowSoon)->lastConfirmed, t0 + 160);

    // The rate of -5 would project 60 far below the limit, but a rising arrow overrides it. That
    // counts as cleared and not as unknown, so the episode closes.
    h.reading(t0 + 400, 60, TrendArrow::rising, -5);
    h.at(t0 + 400);
    EXPECT_EQ(h.episode(Kind::urgentLowSoon), nullptr);
    EXPECT_EQ(h.resolved(), std::vector{a.id});

    // A low breach in the same evaluation as a forecast alert is held back.
    Harness both;
    both.reading(t0, 66, TrendArrow::fallingQuickly, -2);
    auto two = both.at(t0);
    EXPECT_EQ(kinds(two), std::vector{Kind::urgentLowSoon});
    // The held-back alert is still counted, so low doesn't catch up with a first alert at the next
    // evaluation.
    EXPECT_EQ(both.episode(Kind::low)->alertCount, 1);
    // eta 0: the text still shows the smallest step.
    Harness late;
    late.reading(t0, 60, TrendArrow::fallingQuickly, -3);
    // The limit would be reached 5 / 3 minutes, or 100 s, after the reading, which is 150 s ago by
    // now, so the time left is cut to 0. The pointer from find() leads into the temporary vector
    // and is valid only within this expression.
    EXPECT_TRUE(find(late.at(t0 + 250), Kind::urgentLowSoon)->body.ends_with("within 5 min."));
}

TEST(RateRules, ObservedRateThresholdsAndArrowLowerBound)
{
    AlertConfiguration c;
    c.fallingFast.isEnabled = true;
    c.risingFast.isEnabled = true;
    // Glucose alerts of the same direction hold back rate alerts, so they are switched off to let
    // the rate rules show alone.
    c.low.isEnabled = c.high.isEnabled = c.urgentLowSoon.isEnabled = c.urgentLow.isEnabled = false;

    Harness rising(c);
    rising.reading(t0, 150, std::nullopt, 2.0);
    auto alerts = rising.at(t0);
    ASSERT_EQ(kinds(alerts), std::vector{Kind::risingFast});
    // "About" stands for a measured rate. When the figure comes from the arrow, the text says
    // "more than", because 2 is then just the least the speed can be.
    EXPECT_EQ(alerts[0].body, "Up about 2\u00a0mg/\u2060dL per minute, now 150\u00a0mg/\u2060dL.");
    EXPECT_EQ(alerts[0].interruptionLevel, AlertInterruptionLevel::active);
    EXPECT_EQ(alerts[0].threshold, AlertThreshold::rate(2));
    rising.reading(t0 + 60, 152, std::nullopt, 1.6);
    rising.at(t0 + 60);
    EXPECT_NE(rising.episode(Kind::risingFast), nullptr);
    rising.reading(t0 + 120, 153, std::nullopt, 1.5);
    rising.at(t0 + 120);
    EXPECT_EQ(rising.episode(Kind::risingFast), nullptr);
    EXPECT_EQ(rising.resolved(), std::vector{alerts[0].id});

    Harness falling(c);
    falling.reading(t0, 120, std::nullopt, -2.5);
    alerts = falling.at(t0);
    ASSERT_EQ(kinds(alerts), std::vector{Kind::fallingFast});
    EXPECT_EQ(alerts[0].body, "Down about 2.5\u00a0mg/\u2060dL per minute, now 120\u00a0mg/\u2060dL.");
    // A rate of +3 is a fall of -3 to this rule, well under the 1.5 at which it clears.
    falling.reading(t0 + 60, 123, std::nullopt, 3);
    falling.at(t0 + 60);
    EXPECT_EQ(falling.episode(Kind::fallingFast), nullptr);

    // The arrow of the rule's direction raises the observed rate to at least 2, a lower bound.
    Harness arrow(c);
    arrow.reading(t0, 120, TrendArrow::fallingQuickly, -1.2);
    alerts = arrow.at(t0);
    ASSERT_EQ(kinds(alerts), std::vector{Kind::fallingFast});
    EXPECT_EQ(alerts[0].body, "Down more than 2\u00a0mg/\u2060dL per minute, now 120\u00a0mg/\u2060dL.");
    // The engine applies a changed configuration at its next evaluation, to episodes already open
    // as well.
    arrow.engine.configuration.fallingFast.threshold = 3;
    arrow.at(t0 + 30);
    EXPECT_EQ(arrow.episode(Kind::fallingFast), nullptr); // 2 ≤ 3 − 0.5

    // Arrow but no rate: falling fast sees 2, rising fast sees nothing.
    Harness noRate(c);
    noRate.reading(t0, 120, TrendArrow::fallingQuickly, std::nullopt);
    EXPECT_EQ(kinds(noRate.at(t0)), std::vector{Kind::fallingFast});
    Harness otherArrow(c);
    otherArrow.reading(t0, 120, TrendArrow::risingQuickly, -1);
    EXPECT_EQ(kinds(otherArrow.at(t0)), std::vector{Kind::risingFast});
    // The rising arrow doesn't help this rule, which sees the measured fall of 1 and stays below
    // its threshold.
    EXPECT_EQ(otherArrow.episode(Kind::fallingFast), nullptr);

    // No current reading: unknown for both, even with a rate.
    Harness stale(c);
    stale.reading(t0, 120, std::nullopt, 4);
    stale.at(t0);
    // A rate of 0 would close the episode if it were used. At 300 s the reading is too old, so the
    // episode opened by the rate of 4 stays.
    stale.reading(t0, 120, std::nullopt, 0);
    stale.at(t0 + 300);
    EXPECT_NE(stale.episode(Kind::risingFast), nullptr);
    // Switched off: withdrawn even without any reading.
    stale.engine.configuration.risingFast.isEnabled = false;
    stale.context.latest.reset();
    stale.at(t0 + 360);
    EXPECT_EQ(stale.resolved().size(), 1u);
}

// Contrasts two ways in which a due alert fails to appear. One held back by a stronger alert
// counts as raised and starts the reminder interval. One that is snoozed doesn't count and stays
// due until the snooze ends.
TEST(RateRules, HeldBackByAGlucoseAlertOfTheSameDirection)
{
    AlertConfiguration c;
    c.fallingFast.isEnabled = true;
    c.fallingFast.repeatInterval = 600;
    // At 65 and -3 per minute the forecast is 5, so this rule would alert too and hold back the
    // low alert that the test needs.
    c.urgentLowSoon.isEnabled = false;
    // Without an interval low alerts once and never reminds, which leaves its episode open but
    // silent from then on.
    c.low.repeatInterval.reset();
    Harness h(c);
    h.reading(t0, 65, std::nullopt, -3);
    EXPECT_EQ(kinds(h.at(t0)), std::vector{Kind::low});
    EXPECT_EQ(h.episode(Kind::fallingFast)->alertCount, 1);
    // The count of 1 and the missing delivery together mark an alert that was due but not shown.
    EXPECT_FALSE(h.episode(Kind::fallingFast)->wasDelivered);
    // The low episode is open but silent: it does not hold back the falling-fast reminder.
    h.reading(t0 + 600, 64, std::nullopt, -3);
    auto alerts = h.at(t0 + 600);
    ASSERT_EQ(kinds(alerts), std::vector{Kind::fallingFast});
    // It is a repeat although the user never saw the first one, because the held-back alert was
    // counted at t0.
    EXPECT_TRUE(alerts[0].isRepeat);
    EXPECT_EQ(alerts[0].body, "Still down about 3\u00a0mg/\u2060dL per minute, now 64\u00a0mg/\u2060dL.");

    h.engine.snooze(Kind::fallingFast, t0 + 1300, t0 + 600);
    h.reading(t0 + 1200, 64, std::nullopt, -3);
    EXPECT_TRUE(h.at(t0 + 1200).empty());
    // Still 2, from t0 and t0 + 600: the reminder due at t0 + 1200 fell into the snooze and wasn't
    // counted.
    EXPECT_EQ(h.episode(Kind::fallingFast)->alertCount, 2);
    h.reading(t0 + 1300, 64, std::nullopt, -3);
    // The snooze ends exactly at t0 + 1300, and the overdue reminder comes at once instead of
    // waiting for another 600 s.
    EXPECT_EQ(kinds(h.at(t0 + 1300)), std::vector{Kind::fallingFast});
}

// Walks through the last two days of a sensor in steps of a minute. Each notice replaces the one
// before, and the one for the end itself waits until readings have stopped.
TEST(SensorEndingRule, NoticesFollowTheRemainingTime)
{
    // The configured lead time comes first, followed by the fixed steps of 21600, 7200, 1800 and 0
    // s that are shorter. A lead time equal to a step, such as 7200, appears once.
    EXPECT_EQ(AlertEngine::noticeLeadTimes(86400), (std::vector<double>{86400, 21600, 7200, 1800, 0}));
    EXPECT_EQ(AlertEngine::noticeLeadTimes(7200), (std::vector<double>{7200, 1800, 0}));
    EXPECT_EQ(AlertEngine::noticeLeadTimes(3600), (std::vector<double>{3600, 1800, 0}));
    EXPECT_EQ(AlertEngine::noticeLeadTimes(30000), (std::vector<double>{30000, 21600, 7200, 1800, 0}));

    Harness h;
    const Date end = t0 + 2 * 86400;
    h.context.sensor = corla::SensorInfo{"3MH0", end - 14 * 86400, 14 * 86400, 3600};
    std::vector<std::pair<Date, double>> raised;
    std::vector<std::string> ids;
    for (Date now = t0; now <= end + 1800; now += 60) {
        if (now <= end)
            h.reading(now - 60, 120); // readings stop at the end
        for (const auto& a : h.at(now)) {
            // This covers the half hour after the end too, where readings are missing: no signal
            // loss alert may join the sensor's own notice.
            ASSERT_EQ(a.kind, Kind::sensorEnding);
            raised.emplace_back(now, std::get<AlertThreshold::Duration>(a.threshold->value).seconds);
            if (!ids.empty()) {
                EXPECT_EQ(h.resolved(), std::vector{ids.back()}); // each notice withdraws the one before
            }
            ids.push_back(a.id);
            EXPECT_EQ(a.interruptionLevel, AlertInterruptionLevel::active);
            EXPECT_FALSE(a.isRepeat);
        }
    }
    // The ended notice waits for readings to stop: the last one, dated end − 60, is expected
    // then, and 300 s later the notice comes.
    EXPECT_EQ(raised, (std::vector<std::pair<Date, double>>{
                          {end - 86400, 86400}, {end - 21600, 21600}, {end - 7200, 7200}, {end - 1800, 1800},
                          {end + 240, 0}}));
    // The subject joins the serial number and the lead time of the notice, so each new step counts
    // as a new episode.
    EXPECT_EQ(h.episode(Kind::sensorEnding)->subject, "3MH0/0");
}

// The subject decides whether a notice has already been given. The test changes what goes into it,
// then covers missing sensor data, a replaced sensor, clock offset and the switch.
TEST(SensorEndingRule, RestartsClockOffsetSubjectsAndSwitches)
{
    Harness h;
    const Date end = t0 + 600;
    // Without a serial number the activation date in whole seconds identifies the sensor. The half
    // second checks the rounding: 1764591000.5 becomes 1764591001, so ties go away from zero here.
    corla::SensorInfo sensor{std::nullopt, end - 14 * 86400 + 0.5, 14 * 86400, 3600};
    h.context.sensor = sensor;
    h.reading(t0, 120);
    auto alerts = h.at(t0);
    ASSERT_EQ(kinds(alerts), std::vector{Kind::sensorEnding}); // only the closest due notice
    // With 600.5 s left, the steps of 86400, 21600, 7200 and 1800 s are all due, and only the last
    // of them is announced.
    EXPECT_EQ(alerts[0].threshold, AlertThreshold::duration(1800));
    EXPECT_EQ(alerts[0].title, "Sensor ending soon");
    EXPECT_EQ(alerts[0].body, "The sensor ends in 10 min. Have a new one ready.");
    EXPECT_EQ(h.episode(Kind::sensorEnding)->subject, std::to_string(std::int64_t(end - 14 * 86400 + 1)) + "/1800");

    // A serial number appearing later changes the subject: the notice comes again.
    h.context.sensor->serialNumber = "ABC";
    alerts = h.at(t0 + 60);
    ASSERT_EQ(alerts.size(), 1u);
    // An alert id is the kind's name and the start of its episode in seconds, here t0. The episode
    // that replaces it starts at t0 + 60, hence the id ending in 060 further down.
    EXPECT_EQ(h.resolved(), std::vector<std::string>{"sensorEnding.1765800000"});
    // No sensor information: nothing changes.
    h.context.sensor.reset();
    EXPECT_TRUE(h.at(t0 + 120).empty());
    EXPECT_NE(h.episode(Kind::sensorEnding), nullptr);
    // A new sensor: no notice due, the open one is closed and withdrawn.
    sensor.serialNumber = "NEW";
    // The sensor now has 14 days less 180 s left, more than the longest lead time.
    sensor.activatedAt = t0;
    h.context.sensor = sensor;
    h.at(t0 + 180);
    EXPECT_EQ(h.episode(Kind::sensorEnding), nullptr);
    EXPECT_EQ(h.resolved(), std::vector<std::string>{"sensorEnding.1765800060"});

    // The service's clock 60 s ahead: the end comes 60 s earlier locally.
    Harness offset;
    offset.context.clockOffset = 60;
    offset.context.sensor = corla::SensorInfo{"S", t0 + 1860 - 14 * 86400, 14 * 86400, 3600};
    // Reading dates are on the service's clock as well: t0 + 60 there is t0 locally.
    offset.reading(t0 + 60, 120);
    EXPECT_EQ(kinds(offset.at(t0)), std::vector{Kind::sensorEnding});
    // Remaining exactly 1800 s makes that notice due.
    Harness exact;
    exact.context.sensor = corla::SensorInfo{"S", t0 + 1800 - 14 * 86400, 14 * 86400, 3600};
    exact.reading(t0, 120);
    EXPECT_EQ(kinds(exact.at(t0)), std::vector{Kind::sensorEnding});
    // Switched off: closed and withdrawn.
    exact.engine.configuration.sensorEnding.isEnabled = false;
    exact.at(t0 + 60);
    EXPECT_EQ(exact.resolved(), std::vector<std::string>{"sensorEnding.1765800000"});
}

// A double beyond the range of a 64-bit integer can't be converted without undefined behaviour, so
// the engine has to limit the activation date before it builds the subject. The largest such
// integer is about 9.22e18, so 9.3e18 lies just outside. The loop asks only that evaluation and
// prediction run through.
TEST(SensorEndingRule, AbsurdActivationDatesStayDefined)
{
    Harness h;
    for (double activation : {1e300, -1e300, 9.3e18}) {
        SCOPED_TRACE(activation);
        h.context.sensor = corla::SensorInfo{std::nullopt, activation, 14 * 86400, 3600};
        h.reading(t0, 120);
        h.at(t0);
        (void)h.engine.nextEvaluationDate(h.context, t0);
    }
    h.context.sensor = corla::SensorInfo{std::nullopt, -1e300, 14 * 86400, 3600};
    // The notice for the end waits while readings are current, so the last one is removed to let
    // it come. Its subject then shows the date limited to the smallest 64-bit integer.
    h.context.latest.reset();
    h.at(t0 + 60);
    EXPECT_EQ(h.episode(Kind::sensorEnding)->subject, "-9223372036854775808/0");
}
