/*
 * Measures the popover's widget tree drawn into an image, with and without redrawing its content
 * from the store first. Both benchmarks build a Scene outside the timed loop, with one synthetic
 * day applied straight to its store and the clock frozen, and both share draw. The difference
 * between their results is therefore the cost of redrawNow.
 */
#include "CorlaEngine/GlucoseStore.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "FeatureMenuBar/Popover/MenuBarPopover.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>

using namespace FeatureMenuBar;

namespace {

constexpr double t0 = 1'800'000'000;

// A followed person with a day of readings every five minutes and a sensor.
corla::GlucoseFeed day()
{
    corla::GlucoseFeed f;
    f.patient.id = "p";
    f.patient.firstName = "Ada";
    f.patient.lastName = "Lovelace";
    f.patient.targetRange = corla::TargetRange{70, 180};
    f.patient.sensor = corla::SensorInfo{"S1", t0 - 4 * 86'400.0, 14 * 86'400.0, 3600};
    // Counts down so the history runs oldest first: 288 readings from t0 - 86,430 to t0 - 330,
    // with the current one 300 seconds later at t0 - 30. The wave spans 65 to 205, past both ends
    // of the target range.
    for (int i = 24 * 12; i >= 1; --i) {
        const double date = t0 - 30 - 300.0 * i;
        f.history.push_back(corla::GlucoseReading{date, std::round(135 + 70 * std::sin(date / 9000.0)), std::nullopt});
    }
    f.current = corla::GlucoseReading{t0 - 30, 118, corla::TrendArrow::stable};
    f.fetchedAt = t0;
    return f;
}

struct Scene {
    std::unique_ptr<CorlaEngine::AppSettings> settings = CorlaEngine::AppSettings::preview();
    std::unique_ptr<CorlaEngine::GlucoseStore> store;
    PopoverModel model;
    // Declared last so that it is destroyed first, before the model, store and settings it was
    // built with.
    std::unique_ptr<MenuBarPopover> popover;

    Scene()
    {
        store = std::make_unique<CorlaEngine::GlucoseStore>(nullptr, *settings, nullptr,
                                                            CorlaEngine::EngineClock::frozen(t0),
                                                            CorlaEngine::PollingPolicy{});
        store->applyFeed(day());
        popover = std::make_unique<MenuBarPopover>(*store, *settings, model, [](PopoverCommand) {});
        corla::RenderContext c;
        c.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        c.isSnapshotRendering = true;
        popover->setContext(c);
        // The image in draw takes its size from the popover, so the locale is set before the size
        // is fitted.
        popover->adjustSize();
    }

    QImage draw(double scale)
    {
        QImage image(popover->size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground leaves the window background out of the
        // transparent image.
        popover->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

// What a minute mark costs: the content worked out afresh from the store, then drawn at 2×.
void popoverRedrawAt2x(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        scene.popover->redrawNow();
        benchmark::DoNotOptimize(scene.draw(2));
    }
}
BENCHMARK(popoverRedrawAt2x)->Unit(benchmark::kMillisecond);

// Drawing alone, as when the pointer moves over the chart.
void popoverPaintAt2x(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.draw(2));
    }
}
BENCHMARK(popoverPaintAt2x)->Unit(benchmark::kMillisecond);

} // namespace
