/*
 * Times drawing the menu bar label in two forms: as a single bitmap at one scale, and as the set
 * of square tray icons. Both draw the same fixed content in the same style and tint, with no store
 * behind it. The BENCHMARK lines register the functions before main runs, and main creates the
 * application they draw with before starting them.
 */
#include "FeatureMenuBar/Label/MenuBarLabel.h"
#include "FeatureMenuBar/Label/MenuBarLabelRenderer.h"
#include "FeatureMenuBar/StatusItem/TrayPicture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>

using namespace FeatureMenuBar;

namespace {

const MenuBarLabelContent current{MenuBarLabelContent::Current{124, corla::TrendArrow::rising, corla::RangeStatus::inRange, 3},
                                  corla::GlucoseUnit::mgdL};
const QLocale english(QLocale::English, QLocale::UnitedStates);

// One label drawn at one scale, as the renderer does for each bitmap.
void labelAtScale(benchmark::State& state)
{
    const double scale = static_cast<double>(state.range(0));
    corla::RenderContext context = corla::RenderContext::forVariant(corla::PaletteVariant::light);
    context.locale = english;
    context.now = 0;
    const MenuBarLabel label{current, CorlaEngine::MenuBarStyle::valueAndArrow, CorlaEngine::MenuBarTint::color,
                             Qt::black, scale};
    for (auto _ : state) {
        const QSizeF size = label.sizeThatFits(context);
        // The width is rounded up in logical units before scaling, so a fraction is not cut off:
        // 41.2 at scale 2 gives 84 pixels, by 36 high. The device pixel ratio set below lets the
        // label paint in logical units at either scale.
        QImage image(static_cast<int>(std::ceil(size.width()) * scale), static_cast<int>(18 * scale),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        label.paint(p, QRectF(QPointF(0, 0), size), context);
        p.end();
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(labelAtScale)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// What the controller pays when the picture changes: the four square icons of the tray item.
void trayPictures(benchmark::State& state)
{
    for (auto _ : state) {
        for (int side : TrayPicture::squareSides) {
            benchmark::DoNotOptimize(TrayPicture::square(current, CorlaEngine::MenuBarStyle::valueAndArrow,
                                                         CorlaEngine::MenuBarTint::color, corla::PaletteVariant::light,
                                                         english, side));
        }
    }
}
BENCHMARK(trayPictures)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application is constructed, so the variable has to be
    // set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets: the popover's benchmarks draw its widget tree.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
