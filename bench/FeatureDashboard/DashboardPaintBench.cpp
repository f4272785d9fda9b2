// What one frame of the dashboard window costs at 2×: drawing every section as it stands
// (a repaint), and rebuilding them for a render of the store first (what each redraw of the
// schedule does), over two weeks of readings, narrow and wide.
#include "../TwoWeekStore.h"
#include "CorlaEngine/Settings/EphemeralSettingsStorage.h"
#include "FeatureDashboard/DashboardView.h"
#include "FeatureDashboard/Views/DashboardContent.h"
#include "FeatureDashboard/Views/StatisticsSection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using FeatureDashboard::DashboardView;

struct Window {
    Bench::TwoWeekStore staged;
    CorlaEngine::EphemeralSettingsStorage defaults;
    std::unique_ptr<DashboardView> view;

    explicit Window(QSize size)
    {
        DashboardView::Options options;
        options.schedulesRedraws = false;
        corla::RenderContext context;
        context.timeZone = QTimeZone::utc();
        context.isSnapshotRendering = true;
        options.context = context;
        view = std::make_unique<DashboardView>(*staged.store, defaults, FeatureDashboard::DashboardActions{}, options);
        view->resize(size);
        view->show();
        // The statistics arrive from the thread pool.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10'000
               && !(view->content() && view->content()->statistics() && view->content()->statistics()->shown())) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QCoreApplication::processEvents();
    }
};

QSize sizeFor(std::int64_t arg)
{
    return arg == 0 ? QSize(900, 1400) : QSize(1280, 1120);
}

void BM_DashboardPaint2x(benchmark::State& state)
{
    Window window(sizeFor(state.range(0)));
    QImage image(window.view->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        window.view->QWidget::render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DashboardPaint2x)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DashboardRenderAndPaint2x(benchmark::State& state)
{
    Window window(sizeFor(state.range(0)));
    QImage image(window.view->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        window.view->render();
        QCoreApplication::processEvents();
        window.view->QWidget::render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DashboardRenderAndPaint2x)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
