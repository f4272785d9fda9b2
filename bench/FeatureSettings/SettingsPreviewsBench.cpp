// What a change costs the Menu Bar & Dock pane: its six miniatures (four label styles, the
// live and the plain icon) drawn again from a fresh glance of a store with two weeks of
// readings, at 2×. Target: at most 10 ms for all six in the release build.
#include "../TwoWeekStore.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "FeatureSettings/Previews/SurfaceThumbnails.h"
#include "QuarnelBrenlowe/Shell/ShellSurfaceArt.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

using CorlaEngine::MenuBarStyle;

void BM_MenuBarDockPreviews2x(benchmark::State& state)
{
    Bench::TwoWeekStore staged;
    // The drawings the settings window is handed by the application.
    const FeatureSettings::SurfaceArt art = QuarnelBrenlowe::surfaceArt();
    corla::RenderContext context;
    context.renderingScale = 2;
    constexpr std::array<MenuBarStyle, 4> styles{MenuBarStyle::valueAndArrow, MenuBarStyle::valueOnly,
                                                 MenuBarStyle::valueAndDelta, MenuBarStyle::arrowOnly};
    const QSizeF label{110, 52};
    const QSizeF dock{232, 96};
    for (auto _ : state) {
        const CorlaEngine::GlanceReading reading = CorlaEngine::GlanceReading::make(*staged.store);
        context.now = reading.now;
        for (const MenuBarStyle style : styles) {
            const FeatureSettings::MenuBarThumbnail thumbnail{
                art.menuBarItemView(reading, style, CorlaEngine::MenuBarTint::color), label};
            const QImage image = corla::OffscreenRenderer::render(thumbnail, context, 2, label);
            benchmark::DoNotOptimize(image.constBits());
        }
        for (const bool live : {true, false}) {
            const FeatureSettings::DockThumbnail thumbnail{art.dockIconView(reading, live), dock};
            const QImage image = corla::OffscreenRenderer::render(thumbnail, context, 2, dock);
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}
BENCHMARK(BM_MenuBarDockPreviews2x)->Unit(benchmark::kMillisecond);

} // namespace
