// One repaint of the desktop widget at 2×: the state built from a store with two weeks of
// history, and the skin drawn, for each skin and face; and the hosted view's whole paint.
#include "../TwoWeekStore.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "FeatureWidget/FloatingWidgetController.h"
#include "Platform/Appearance.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using namespace FeatureWidget;

void BM_WidgetRepaint2x(benchmark::State& state)
{
    Bench::TwoWeekStore staged;
    const auto face = static_cast<WidgetFace>(state.range(0));
    // Both arguments are cast straight to the enums, so the numbers registered below must stay
    // valid values of WidgetFace and WidgetSkin.
    const auto skin = static_cast<CorlaEngine::WidgetSkin>(state.range(1));
    const WidgetSkinCatalog skins = standardWidgetSkins();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    corla::RenderContext c;
    c.locale = english;
    c.now = Bench::TwoWeekStore::now;
    QImage canvas = corla::OffscreenRenderer::canvas(QSizeF(364, 170), 2, Qt::transparent);
    for (auto _ : state) {
        // Built inside the loop so that the timing includes reading the store. The painter made
        // after it ends with the iteration, before the canvas is filled again.
        const WidgetState widgetState = WidgetState::make(*staged.store, Bench::TwoWeekStore::now, english);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        corla::OffscreenRenderer::preparePainter(painter);
        skins.make(skin, widgetState, face, CorlaEngine::WidgetSize::medium).paint(painter, QRectF(0, 0, 364, 170), c);
    }
}
// Three faces times two skins give six runs, the face first: 2/1 is face 2 with skin 1.
BENCHMARK(BM_WidgetRepaint2x)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

// The panel's hosted view painting itself (what the window system asks for) at 2×.
void BM_WidgetViewPaint2x(benchmark::State& state)
{
    Bench::TwoWeekStore staged;
    // Switched on before the controller is built: view() is dereferenced below without a check or
    // a turn of the event loop, so the view has to exist once the constructor returns.
    staged.settings->setShowsFloatingWidget(true);
    Platform::ManualAppearanceSource appearance(
        Platform::AppearanceSettings{Platform::ColorScheme::dark, Platform::ColorSchemeContrast::standard, true, false});
    FloatingWidgetPlatform platform;
    platform.screens = std::make_unique<FixedPanelScreens>(std::vector<QRectF>{QRectF(0, 0, 1440, 900)});
    platform.hints = std::make_unique<MemoryPanelWindowHints>();
    FloatingWidgetController controller(*staged.store, *staged.settings, WidgetActions{}, &appearance,
                                        standardWidgetSkins(), std::move(platform));
    FloatingWidgetView& view = *controller.view();
    // At ratio 2, 340 pixels are 170 logical units a side; whatever the view draws beyond that is
    // clipped.
    QImage canvas(QSize(340, 340), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        view.render(&canvas);
    }
}
BENCHMARK(BM_WidgetViewPaint2x)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the application, which loads its platform plugin on construction. The
    // benchmarks run while app is alive, and their widgets are gone before it is destroyed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
