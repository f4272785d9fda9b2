// What the store costs on the main thread: applying a feed to 14 days of history, the merge of
// a restored 14-day archive, and the one question every surface asks before each redraw.

#include "SimulationClock.h"

#include "CorlaEngine/History/HistoryMerging.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Store/GlucoseStore.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace CorlaEngine;

namespace {

constexpr double now = 1'800'000'000.0;
constexpr int fourteenDayCount = 20'160; // one reading a minute for 14 days

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "CorlaEngineBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

std::vector<corla::GlucoseReading> minutes(double newest, int count, double shift = 0)
{
    std::vector<corla::GlucoseReading> readings;
    readings.reserve(static_cast<std::size_t>(count));
    for (int i = count - 1; i >= 0; --i) {
        const double t = newest - 60.0 * i + shift;
        readings.push_back({t, 100 + std::fmod(t / 60, 80), corla::TrendArrow::stable});
    }
    return readings;
}

corla::Patient person()
{
    corla::Patient p;
    p.id = "bench";
    p.firstName = "Ada";
    p.targetRange = {70, 180};
    p.sensor = corla::SensorInfo{"S", now - 5 * 86'400.0, 14 * 86'400.0, 3600};
    return p;
}

// A new reading each minute, in a 12-hour feed, onto 14 days of history.
void BM_ApplyFeed(benchmark::State& state)
{
    ensureApplication();
    StoreBench::SimulationClock clock(now);
    auto settings = AppSettings::preview();
    GlucoseStore store(nullptr, *settings, nullptr, clock.engineClock(), PollingPolicy::standard());
    corla::GlucoseFeed seed{person(), std::nullopt, minutes(now - 60, fourteenDayCount - 1), now, 0.0};
    store.applyFeed(seed);
    double newest = now;
    for (auto _ : state) {
        state.PauseTiming();
        clock.advanceTo(newest + 15);
        corla::GlucoseFeed feed{person(), std::nullopt, minutes(newest, 720), clock.now(), 0.0};
        feed.current = feed.history.back();
        feed.history.pop_back();
        state.ResumeTiming();
        store.learnClockOffset(feed.serverClockOffset);
        store.applyFeed(feed);
        newest += 60;
    }
    state.counters["history"] = static_cast<double>(store.history().size());
}
BENCHMARK(BM_ApplyFeed)->Unit(benchmark::kMicrosecond);

// The merge a restore makes: a 14-day archive with what the store fetched meanwhile.
void BM_RestoreMerge(benchmark::State& state)
{
    const auto archived = minutes(now - 600, fourteenDayCount);
    const auto fetched = minutes(now, 720, 7);
    for (auto _ : state) {
        auto merged = mergedHistory(archived, fetched, now);
        benchmark::DoNotOptimize(merged.data());
    }
}
BENCHMARK(BM_RestoreMerge)->Unit(benchmark::kMicrosecond);

// The next instant the display changes, for a live store with a sensor, a failure run and a
// refresh wait: the worst case of nine candidate frames.
void BM_NextDisplayChange(benchmark::State& state)
{
    ensureApplication();
    StoreBench::SimulationClock clock(now);
    auto settings = AppSettings::preview();
    GlucoseStore store(nullptr, *settings, nullptr, clock.engineClock(), PollingPolicy::standard());
    store.applyFeed(corla::GlucoseFeed{person(), std::nullopt, minutes(now - 30, fourteenDayCount), now, 0.0});
    store.recordFailure(corla::CorlaError::rateLimited(90));
    double at = now;
    for (auto _ : state) {
        auto next = store.nextDisplayChange(at);
        benchmark::DoNotOptimize(next);
        at += 0.001;
    }
}
BENCHMARK(BM_NextDisplayChange)->Unit(benchmark::kMicrosecond);

} // namespace
