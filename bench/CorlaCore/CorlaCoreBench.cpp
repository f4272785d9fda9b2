/*
 * Times glucose statistics over minute-by-minute readings and the making of demo data. The
 * statistics cases go through one driver, which prepares readings and window before the timed
 * loop, so that they differ only in span and order. The demo cases build their calendar before the
 * loop, so its construction isn't timed. Every input hangs on one constant instant, and each
 * result goes to DoNotOptimize so the compiler can't drop the work.
 */
#include "CorlaCore/DemoData.h"
#include "CorlaCore/GlucoseStatistics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace corla;

namespace {

constexpr Date benchNow = 1'765'432'100;

/// `count` one-minute readings ending at benchNow, values following a slow wave across all bands.
std::vector<GlucoseReading> minuteReadings(int count)
{
    std::vector<GlucoseReading> readings;
    readings.reserve(static_cast<std::size_t>(count));
    // Counting down gives ascending dates: for 1440 readings the first lies 86,340 s before
    // benchNow and the last exactly on it.
    for (int i = count - 1; i >= 0; --i) {
        // One radian per 90 minutes makes a full wave about 565 minutes long, with values between
        // 40 and 260.
        const double phase = i / 90.0;
        readings.push_back(GlucoseReading{.date = benchNow - i * 60.0, .mgdL = 150 + 110 * std::sin(phase)});
    }
    return readings;
}

void statisticsOver(benchmark::State& state, int minutes, bool shuffled)
{
    std::vector<GlucoseReading> readings = minuteReadings(minutes);
    if (shuffled) {
        // The same readings, newest first, so a difference in time comes from the order alone.
        std::reverse(readings.begin(), readings.end());
    }
    const DateInterval window{benchNow - minutes * 60.0, minutes * 60.0};
    for (auto _ : state) {
        auto result = GlucoseStatistics::compute(readings, TargetRange::standard, window, 300);
        benchmark::DoNotOptimize(result);
    }
    // One item is one reading, which makes the 1-day and 14-day rates comparable.
    state.SetItemsProcessed(state.iterations() * minutes);
}

void BM_Statistics14Days(benchmark::State& state) { statisticsOver(state, 14 * 1440, false); }
void BM_Statistics14DaysNewestFirst(benchmark::State& state) { statisticsOver(state, 14 * 1440, true); }
void BM_Statistics1Day(benchmark::State& state) { statisticsOver(state, 1440, false); }

void BM_DemoFeed(benchmark::State& state)
{
    // A fixed offset of one hour doesn't depend on the machine's time zone, unlike the system
    // calendar below.
    const LocalCalendar calendar = fixedOffsetCalendar(3'600);
    for (auto _ : state) {
        auto feed = demo::feed(DemoScenario::steady, benchNow, calendar);
        benchmark::DoNotOptimize(feed);
    }
}

void BM_DemoFeedSystemCalendar(benchmark::State& state)
{
    const LocalCalendar calendar = systemLocalCalendar();
    for (auto _ : state) {
        auto feed = demo::feed(DemoScenario::steady, benchNow, calendar);
        benchmark::DoNotOptimize(feed);
    }
}

void BM_DemoHistory14Days(benchmark::State& state)
{
    const LocalCalendar calendar = systemLocalCalendar();
    for (auto _ : state) {
        auto readings = demo::history(DemoScenario::risingHigh, 14, benchNow, calendar);
        benchmark::DoNotOptimize(readings);
    }
}

} // namespace

BENCHMARK(BM_Statistics14Days)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Statistics14DaysNewestFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Statistics1Day)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoFeed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoFeedSystemCalendar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoHistory14Days)->Unit(benchmark::kMicrosecond);
