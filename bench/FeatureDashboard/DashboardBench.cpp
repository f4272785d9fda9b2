// What the dashboard pays per render (hero model and notice list against a store with two
// weeks of readings) and per minute (the statistics of a period over those readings).
#include "../TwoWeekStore.h"
#include "FeatureDashboard/Model/DashboardNotice.h"
#include "FeatureDashboard/Model/DashboardSchedule.h"
#include "FeatureDashboard/Model/HeroModel.h"
#include "FeatureDashboard/Statistics/DashboardStatistics.h"

#include <QApplication>
#include <benchmark/benchmark.h>


namespace {

using namespace CorlaEngine;
using namespace FeatureDashboard;

constexpr double t0 = 1'800'000'000.0;
const QLocale english(QLocale::English, QLocale::UnitedStates);

using StagedStore = Bench::TwoWeekStore;

// Everything the content rebuilds on one render besides the views: the hero, the notice
// list with its banner texts, and the next redraw date.
void BM_HeroAndNoticesPerRender(benchmark::State& state)
{
    StagedStore staged;
    const GlucoseStore& store = *staged.store;
    const QTimeZone zone = QTimeZone::utc();
    // 0: a live reading; 1: a pause on a later day, whose end is worded on every render.
    if (state.range(0) == 1) {
        staged.store->recordFailure(corla::CorlaError::rateLimited(86'400), t0);
    }
    for (auto _ : state) {
        const GlucoseDisplayState display = store.displayState(t0);
        const HeroModel hero = HeroModel::make(store, display, t0, english, zone);
        const QString spoken = hero.spokenDescription(english, zone);
        const auto notices = DashboardNotice::notices(store, display, t0);
        for (const DashboardNotice& notice : notices) {
            benchmark::DoNotOptimize(notice.banner(t0, english, zone));
        }
        benchmark::DoNotOptimize(spoken);
        benchmark::DoNotOptimize(DashboardSchedule::make(store).nextRedraw(t0));
    }
}
BENCHMARK(BM_HeroAndNoticesPerRender)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One computation of the statistics over the history (at most once a minute), for each
// period: the period's statistics, the 14-day ones for the GMI, lowest and highest.
void BM_Statistics14Days(benchmark::State& state)
{
    StagedStore staged;
    const auto& history = staged.store->history();
    const auto window = static_cast<StatisticsWindow>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(DashboardStatistics::compute(history, 90.0, t0, window));
    }
    state.counters["readings"] = static_cast<double>(history.size());
}
BENCHMARK(BM_Statistics14Days)->Arg(1)->Arg(7)->Arg(14)->Unit(benchmark::kMicrosecond);

// The section's texts for a result: the six tiles.
void BM_StatisticsTiles(benchmark::State& state)
{
    StagedStore staged;
    const DashboardStatistics result =
        DashboardStatistics::compute(staged.store->history(), std::nullopt, t0, StatisticsWindow::fortnight);
    for (auto _ : state) {
        benchmark::DoNotOptimize(StatisticsText::tiles(result, corla::GlucoseUnit::mgdL, english, QTimeZone::utc()));
    }
}
BENCHMARK(BM_StatisticsTiles)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets: the window's paint is measured too.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
