// What the live icon costs: one evaluation against a store with two weeks of readings, the
// tile image the controller draws on a change, and the largest icon of the hicolor set.
#include "../TwoWeekStore.h"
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

using StagedStore = Bench::TwoWeekStore;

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
