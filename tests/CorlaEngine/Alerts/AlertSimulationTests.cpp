#include "AlertNight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace AlertTestSupport;

// Drives the engine over a whole day of readings the way the glucose store does: it evaluates
// after every reading that arrives and otherwise sleeps until the engine's next evaluation date.
// The same day evaluated every second must raise exactly the same alerts at the same instants:
// no alert driven by time alone may come late because the prediction missed it.
namespace {

constexpr Date dayStart = t0 - 12 * 3600; // midnight UTC
constexpr double arrivalDelay = 60;

double profile(int minute)
{
    if (minute < 120) return 110;                                 // quiet evening
    if (minute < 182) return 110 - (minute - 120);                // the night: down to an urgent low
    if (minute < 220) return 48;
    if (minute < 270) return 48 + (minute - 220) * 1.04;          // recovery
    if (minute < 360) return 100;
    if (minute < 720) return 100 + (minute - 360) * 0.5;          // slow drift high
    if (minute < 780) return 280;
    if (minute < 840) return 280 - (minute - 780) * 2.2;          // falling fast
    if (minute < 1080) return 148;
    if (minute < 1110) return 148 - (minute - 1080) * 2.8;        // fast fall into a low, then silence
    return 120;
}

bool measured(int minute)
{
    if (minute >= 900 && minute < 1050) return minute == 910; // signal loss with one reading that comes late
    if (minute >= 1110 && minute < 1170) return false;           // silence after a low
    return minute < 1320;                                        // the sensor ends at 22:00
}

AlertConfiguration everyRuleOn()
{
    AlertConfiguration c;
    c.fallingFast = {true, 2, 600};
    c.risingFast = {true, 2, 1800};
    return c;
}

Night day()
{
    AlertContext initial;
    initial.arrivalDelay = arrivalDelay;
    initial.unconfirmedSince = dayStart;
    initial.sensor = corla::SensorInfo{"0M0017", dayStart + 22 * 3600 - 14 * 86400, 14 * 86400, 3600};
    initial.patientName = "Sam";
    NightBuilder builder(dayStart, dayStart + 86400, initial);
    std::vector<NightBuilder::Measurement> readings;
    for (int minute = 0; minute < 1440; ++minute) {
        if (!measured(minute)) continue;
        const Date date = dayStart + 60 * minute;
        readings.push_back({date, profile(minute), minute == 910 ? date + 1800 : date + arrivalDelay});
    }
    builder.readings(std::move(readings));
    // Urgent low snoozed for two hours when the 03:10 reading arrives.
    const Date snoozeAt = dayStart + 190 * 60 + arrivalDelay;
    builder.snooze(snoozeAt, Kind::urgentLow, snoozeAt + 7200);
    return builder.build();
}

} // namespace

TEST(AlertSimulation, WakingAtPredictedDatesRaisesEveryAlertOnTime)
{
    const Night night = day();
    const NightRun dense = evaluateEverySecond(night, everyRuleOn());
    const NightRun sparse = evaluateWhenWoken(night, everyRuleOn());
    const auto& expected = dense.alerts;
    ASSERT_EQ(sparse.alerts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].id + " at " + std::to_string(expected[i].date - dayStart));
        EXPECT_EQ(sparse.alerts[i], expected[i]);
    }
    EXPECT_EQ(sparse.withdrawals, dense.withdrawals);
    EXPECT_LT(sparse.evaluations, 1500);

    // The day really exercises the time-driven paths.
    std::map<Kind, int> first, repeats;
    for (const auto& a : expected) {
        (a.isRepeat ? repeats : first)[a.kind] += 1;
    }
    for (Kind kind : {Kind::urgentLow, Kind::urgentLowSoon, Kind::low, Kind::high, Kind::fallingFast,
                      Kind::signalLoss, Kind::sensorEnding})
        EXPECT_GT(first[kind], 0) << rawValue(kind);
    EXPECT_GT(repeats[Kind::urgentLow], 0);
    EXPECT_GT(repeats[Kind::signalLoss], 0);
    EXPECT_GT(repeats[Kind::high], 0);
    // Both forms of signal loss: plain after the 15:00 silence, and escalated after the fast
    // fall, standing in for the urgent-low warning that was open.
    std::set<Kind> signalLossSnoozeKinds;
    for (const auto& a : expected)
        if (a.kind == Kind::signalLoss)
            signalLossSnoozeKinds.insert(a.snoozeKind);
    EXPECT_EQ(signalLossSnoozeKinds, (std::set<Kind>{Kind::urgentLowSoon, Kind::signalLoss}));
    EXPECT_EQ(first[Kind::sensorEnding], 5); // 86400, 21600, 7200 and 1800 s ahead, then ended
}
