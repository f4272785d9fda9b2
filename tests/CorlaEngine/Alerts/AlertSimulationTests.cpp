#include "AlertTestSupport.h"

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

struct Arrival {
    Date at;
    GlucoseReading reading;
    std::optional<double> rate;
};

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

std::optional<TrendArrow> arrow(std::optional<double> rate)
{
    if (!rate) return std::nullopt;
    if (*rate <= -2) return TrendArrow::fallingQuickly;
    if (*rate <= -1) return TrendArrow::falling;
    if (*rate < 1) return TrendArrow::stable;
    if (*rate < 2) return TrendArrow::rising;
    return TrendArrow::risingQuickly;
}

bool measured(int minute)
{
    if (minute >= 900 && minute < 1050) return minute == 910; // signal loss with one reading that comes late
    if (minute >= 1110 && minute < 1170) return false;           // silence after a low
    return minute < 1320;                                        // the sensor ends at 22:00
}

std::vector<Arrival> arrivals()
{
    std::vector<Arrival> list;
    for (int minute = 0; minute < 1440; ++minute) {
        if (!measured(minute)) continue;
        const Date date = dayStart + 60 * minute;
        std::optional<double> rate;
        if (minute >= 15 && measured(minute - 15))
            rate = (profile(minute) - profile(minute - 15)) / 15;
        const Date at = minute == 910 ? date + 1800 : date + arrivalDelay;
        list.push_back({at, GlucoseReading{date, profile(minute), arrow(rate)}, rate});
    }
    return list;
}

AlertConfiguration everyRuleOn()
{
    AlertConfiguration c;
    c.fallingFast = {true, 2, 600};
    c.risingFast = {true, 2, 1800};
    return c;
}

// The store's view at `now`: the newest reading that has arrived.
struct Day {
    std::vector<Arrival> list = arrivals();
    // For each arrival (in order of arrival), the index of the newest reading received so far.
    std::vector<std::size_t> newest;
    AlertContext base;
    Date snoozeAt = 0;

    Day()
    {
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
        for (std::size_t i = 0; i < list.size(); ++i)
            newest.push_back(i > 0 && list[newest[i - 1]].reading.date > list[i].reading.date ? newest[i - 1] : i);
        base.arrivalDelay = arrivalDelay;
        base.unconfirmedSince = dayStart;
        base.sensor = corla::SensorInfo{"0M0017", dayStart + 22 * 3600 - 14 * 86400, 14 * 86400, 3600};
        base.patientName = "Sam";
        // Snooze urgent low for two hours at the arrival of the 03:10 reading.
        snoozeAt = dayStart + 190 * 60 + arrivalDelay;
    }

    AlertContext at(Date now) const
    {
        AlertContext c = base;
        auto received = std::upper_bound(list.begin(), list.end(), now, [](Date d, const auto& a) { return d < a.at; });
        if (received != list.begin()) {
            const Arrival& a = list[newest[std::size_t(received - list.begin()) - 1]];
            c.latest = a.reading;
            c.rateOfChange = a.rate;
            c.latestFirstSeen = a.at;
        }
        return c;
    }

    std::optional<Date> nextArrival(Date now) const
    {
        auto next = std::upper_bound(list.begin(), list.end(), now, [](Date d, const auto& a) { return d < a.at; });
        return next == list.end() ? std::nullopt : std::optional(next->at);
    }
};

void snoozeIfDue(AlertEngine& engine, const Day& day, Date now)
{
    if (now == day.snoozeAt)
        engine.snooze(Kind::urgentLow, now + 7200, now);
}

} // namespace

TEST(AlertSimulation, WakingAtPredictedDatesRaisesEveryAlertOnTime)
{
    const Day day;
    const Date dayEnd = dayStart + 86400;

    // Every second.
    AlertEngine dense = makeEngine(everyRuleOn());
    std::vector<GlucoseAlert> expected;
    for (Date now = dayStart; now <= dayEnd; now += 1) {
        snoozeIfDue(dense, day, now);
        for (auto& alert : dense.evaluate(day.at(now), now))
            expected.push_back(std::move(alert));
    }

    // Only after arrivals, at the snooze and at the predicted dates.
    AlertEngine sparse = makeEngine(everyRuleOn());
    std::vector<GlucoseAlert> actual;
    int evaluations = 0;
    for (Date now = dayStart; now <= dayEnd;) {
        snoozeIfDue(sparse, day, now);
        const AlertContext context = day.at(now);
        for (auto& alert : sparse.evaluate(context, now))
            actual.push_back(std::move(alert));
        ++evaluations;
        std::optional<Date> next = sparse.nextEvaluationDate(context, now);
        if (auto arrival = day.nextArrival(now); arrival && (!next || *arrival < *next))
            next = arrival;
        if (day.snoozeAt > now && (!next || day.snoozeAt < *next))
            next = day.snoozeAt;
        if (!next) break;
        ASSERT_GT(*next, now);
        now = *next;
    }

    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].id + " at " + std::to_string(expected[i].date - dayStart));
        EXPECT_EQ(actual[i], expected[i]);
    }
    EXPECT_LT(evaluations, 1500);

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
