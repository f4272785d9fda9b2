// What the live icon costs: one evaluation against a store with two weeks of readings, the
// tile image the controller draws on a change, and the largest icon of the hicolor set.
#include "CorlaCore/DemoDataSource.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Store/GlucoseStore.h"
#include "FeatureBranding/AppIcon/AppIconRenderer.h"
#include "FeatureBranding/Controller/DockTileController.h"
#include "FeatureBranding/Tile/DockTileContent.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace CorlaEngine;
using FeatureBranding::DockTileContent;

constexpr double t0 = 1'800'000'000.0;

struct StagedStore {
    std::unique_ptr<AppSettings> settings = AppSettings::preview();
    std::unique_ptr<GlucoseStore> store;

    StagedStore()
    {
        auto source = std::make_shared<corla::DemoDataSource>(corla::DemoScenario::steady, [] { return t0; },
                                                              corla::fixedOffsetCalendar(0));
        store = std::make_unique<GlucoseStore>(source, *settings, nullptr, EngineClock::frozen(t0),
                                               PollingPolicy::standard());
        corla::Patient person;
        person.id = "bench";
        person.targetRange = corla::TargetRange{70, 180};
        std::vector<corla::GlucoseReading> readings;
        for (int i = 14 * 288; i >= 0; --i) {
            readings.push_back({t0 - 30 - 300.0 * i, 120 + 40 * std::sin(i / 20.0), corla::TrendArrow::stable});
        }
        store->stage(person, readings, t0);
    }
};

void BM_TileEvaluation(benchmark::State& state)
{
    StagedStore staged;
    const QLocale locale;
    for (auto _ : state) {
        auto next = DockTileContent::nextChange(*staged.store, t0);
        auto content = DockTileContent::make(*staged.store, t0, locale);
        benchmark::DoNotOptimize(next);
        benchmark::DoNotOptimize(content);
    }
}
BENCHMARK(BM_TileEvaluation)->Unit(benchmark::kMicrosecond);

void BM_TileImage512(benchmark::State& state)
{
    const DockTileContent content{DockTileContent::Current{QStringLiteral("123")},
                                  DockTileContent::Status{corla::RangeStatus::inRange, corla::TrendArrow::rising},
                                  corla::GlucoseUnit::mgdL, false};
    for (auto _ : state) {
        const QImage image = FeatureBranding::DockTileController::tileImage(content, corla::PaletteVariant::light, 2);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_TileImage512)->Unit(benchmark::kMillisecond);

void BM_AppIcon512(benchmark::State& state)
{
    for (auto _ : state) {
        const QImage image = FeatureBranding::AppIconRenderer::image(512);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_AppIcon512)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Fonts and painting need a GUI application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
