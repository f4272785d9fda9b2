#include "AlertNight.h"

#include <gtest/gtest.h>

#include <functional>

using namespace AlertTestSupport;

// A night that falls from 140 to 48 mg/dL at 2 mg/dL per minute, stays at the bottom, and loses
// its readings for 20 minutes there. Whatever reminders the user chose, someone who is low must
// learn of the lost readings no later than someone in range would (20 minutes with the standard
// signal-loss delay).
namespace {

constexpr double arrivalDelay = 60;
constexpr int bottomMinute = 46;   // 140 - 2 * 46 = 48
constexpr int gapLength = 20;      // missing readings

double fall(int minute) { return std::max(48.0, 140.0 - 2.0 * minute); }

// Readings from minute -30 (steady at 140) to `lastMinute`, then `gapLength` missing readings,
// then an hour of readings again at 48.
Night lowNight(int lastMinute)
{
    AlertContext initial;
    initial.arrivalDelay = arrivalDelay;
    NightBuilder builder(t0 - 30 * 60, t0 + (lastMinute + gapLength + 60) * 60, initial);
    std::vector<NightBuilder::Measurement> readings;
    for (int minute = -30; minute <= lastMinute + gapLength + 60; ++minute) {
        if (minute > lastMinute && minute <= lastMinute + gapLength)
            continue;
        const Date date = t0 + 60 * minute;
        readings.push_back({date, minute < 0 ? 140.0 : fall(minute), date + arrivalDelay});
    }
    builder.readings(std::move(readings));
    return builder.build();
}

struct Reminders {
    const char* name;
    std::function<void(AlertConfiguration&)> change;
};

} // namespace

TEST(LowNight, LostReadingsAreReportedWithinTheSignalLossDelayWhateverTheReminders)
{
    const Reminders variants[] = {
        {"standard", [](AlertConfiguration&) {}},
        {"low every hour", [](AlertConfiguration& c) { c.low.repeatInterval = 3600; }},
        {"low once a day", [](AlertConfiguration& c) { c.low.repeatInterval = 86400; }},
        {"low once", [](AlertConfiguration& c) { c.low.repeatInterval.reset(); }},
        {"urgent low soon every hour", [](AlertConfiguration& c) { c.urgentLowSoon.repeatInterval = 3600; }},
        {"urgent low every half hour", [](AlertConfiguration& c) { c.urgentLow.repeatInterval = 1800; }},
        {"every glucose reminder long",
         [](AlertConfiguration& c) {
             c.urgentLow.repeatInterval = 1800;
             c.urgentLowSoon.repeatInterval = 7200;
             c.low.repeatInterval = 7200;
         }},
        {"urgent low off, low every hour",
         [](AlertConfiguration& c) {
             c.urgentLow.isEnabled = false;
             c.low.repeatInterval = 3600;
         }},
        {"urgent low and its forecast off, low every hour",
         [](AlertConfiguration& c) {
             c.urgentLow.isEnabled = false;
             c.urgentLowSoon.isEnabled = false;
             c.low.repeatInterval = 3600;
         }},
        {"signal loss off, low every hour",
         [](AlertConfiguration& c) {
             c.signalLoss.isEnabled = false;
             c.low.repeatInterval = 3600;
         }},
    };
    // The readings stop at the bottom, or on the way down with the bottom reached in the gap.
    for (int lastMinute : {bottomMinute + 10, bottomMinute - 7}) {
        const Night night = lowNight(lastMinute);
        const Date lastArrival = t0 + 60 * lastMinute + arrivalDelay;
        for (const auto& variant : variants) {
            SCOPED_TRACE(std::string(variant.name) + ", last reading at " + std::to_string(int(fall(lastMinute))));
            AlertConfiguration configuration;
            variant.change(configuration);
            const NightRun run = evaluateWhenWoken(night, configuration);
            const auto first = std::find_if(run.alerts.begin(), run.alerts.end(),
                                            [](const auto& a) { return a.kind == Kind::signalLoss; });
            ASSERT_NE(first, run.alerts.end());
            EXPECT_GT(first->date, lastArrival + 600); // not while the last reading still counts
            EXPECT_LE(first->date, lastArrival + 1200);
            EXPECT_FALSE(first->isRepeat);
            // Someone low gets the urgent form of the glucose alert the silence follows.
            EXPECT_NE(first->snoozeKind, Kind::signalLoss);
            EXPECT_TRUE(first->body.starts_with("No readings since a"));
        }
    }
}

TEST(LowNight, RemindersKeepTheirPaceAndQuoteTheReadingJustArrived)
{
    // Two hours below the urgent-low limit, a reading arriving every minute on the minute.
    AlertContext initial;
    initial.arrivalDelay = arrivalDelay;
    NightBuilder builder(t0, t0 + 2 * 3600 - 1, initial);
    std::vector<NightBuilder::Measurement> readings;
    for (int minute = -1; minute < 120; ++minute) {
        const Date date = t0 + 60 * minute;
        readings.push_back({date, 50.0 + minute % 4, date + arrivalDelay});
    }
    builder.readings(std::move(readings));
    const NightRun run = evaluateWhenWoken(builder.build(), AlertConfiguration{});

    std::vector<GlucoseAlert> urgent;
    for (const auto& alert : run.alerts)
        if (alert.kind == Kind::urgentLow)
            urgent.push_back(alert);
    ASSERT_EQ(urgent.size(), 24u); // at t0 and every 300 s after it
    for (std::size_t i = 1; i < urgent.size(); ++i) {
        SCOPED_TRACE("reminder " + std::to_string(i));
        EXPECT_EQ(urgent[i].date, t0 + 300.0 * double(i));
        ASSERT_TRUE(urgent[i].reading.has_value());
        EXPECT_EQ(urgent[i].reading->date, urgent[i].date - arrivalDelay); // the reading that just arrived
        const std::size_t minutes = 5 * i;
        const std::string hours = minutes >= 60 ? "1 hr" : "";
        const std::string rest = minutes % 60 ? std::to_string(minutes % 60) + " min" : "";
        const std::string since = "for " + hours + (hours.empty() || rest.empty() ? "" : ", ") + rest + ".";
        EXPECT_TRUE(urgent[i].body.ends_with(since)) << urgent[i].body;
    }
}
