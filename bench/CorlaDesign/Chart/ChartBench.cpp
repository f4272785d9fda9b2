// The glucose chart, the time-in-range bar and the statistic tiles, drawn as a surface
// draws them on every render: the chart's model, its series geometry and its painting.

#include "CorlaDesign/Chart/Views/GlucoseChart.h"
#include "CorlaDesign/Chart/Model/SeriesGeometry.h"
#include "CorlaDesign/Chart/Views/StatTile.h"
#include "CorlaDesign/Chart/Views/TimeInRangeBar.h"
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace corla;

namespace {

// Serves as the current time of both the chart and the render context; the two must agree for the
// readings to fall inside the drawn window.
constexpr Date moment = 1'768'816'800;

/// A day of readings, one a minute, whole mg/dL: about 1,455 of them.
std::vector<GlucoseReading> day()
{
    std::vector<GlucoseReading> readings;
    // Starts 15 minutes before the 24-hour window, so there is data beyond its left edge. The last
    // reading lies 60 s before `moment`, because the next step would pass the limit of 30 s before
    // it.
    for (Date d = moment - 86'400 - 900; d <= moment - 30; d += 60) {
        const double h = (d - moment) / 3600;
        // Two waves of different speed around 130 keep every value between 82 and 178, so the line
        // bends without leaving the 70 to 180 range.
        readings.push_back({d, std::round(130 + 40 * std::sin(h / 3) + 8 * std::sin(h * 2.3)), std::nullopt});
    }
    return readings;
}

RenderContext context()
{
    RenderContext c = RenderContext::forVariant(PaletteVariant::light);
    c.now = moment;
    // A fixed zone keeps the drawn times, and so the work, the same on every machine.
    c.timeZone = QTimeZone::utc();
    c.isSnapshotRendering = true;
    return c;
}

GlucoseChart compactDay()
{
    GlucoseChart chart;
    chart.readings = day();
    chart.window = 86'400;
    chart.style = ChartStyle::compact;
    chart.now = moment;
    chart.title = QStringLiteral("Last 24 hours");
    chart.callout = ChartCalloutPlacement::lane;
    return chart;
}

const QSizeF compactSize(300, 146);

void BM_CompactDayChart_ModelGeometryPaint2x(benchmark::State& state)
{
    const GlucoseChart chart = compactDay();
    const RenderContext c = context();
    // Allocated once, outside the loop, so that the timing holds drawing and not image creation.
    QImage image = OffscreenRenderer::canvas(compactSize, 2, Qt::white);
    for (auto _ : state) {
        // Clearing is part of the time measured here. The selection case below skips it and paints
        // over its previous frame, which matters when the two are compared.
        image.fill(Qt::white);
        QPainter painter(&image);
        OffscreenRenderer::preparePainter(painter);
        chart.paint(painter, QRectF(QPointF(0, 0), compactSize), c);
        // Ends the painting before the pixels are read, and leaves the image without an active
        // painter for the next fill.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["readings"] = static_cast<double>(chart.readings.size());
}
BENCHMARK(BM_CompactDayChart_ModelGeometryPaint2x)->Unit(benchmark::kMillisecond);

void BM_CompactDayChart_Model(benchmark::State& state)
{
    const GlucoseChart chart = compactDay();
    const RenderContext c = context();
    for (auto _ : state) {
        // Builds the model alone, with no painter or image, to show its share of the full paint
        // above.
        benchmark::DoNotOptimize(chart.model(c));
    }
}
BENCHMARK(BM_CompactDayChart_Model)->Unit(benchmark::kMillisecond);

void BM_CompactDayChart_Geometry(benchmark::State& state)
{
    const GlucoseChart chart = compactDay();
    const RenderContext c = context();
    // Model and layout are made once, before the loop, so the timed part is just the proxy and the
    // series geometry built from them.
    const GlucoseChartBody body = chart.body(c, std::nullopt);
    const auto layout = body.layout(QRectF(QPointF(0, 0), compactSize), c);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SeriesGeometry(body.model, ChartProxy::forModel(body.model, layout.plot), layout.plot));
    }
}
BENCHMARK(BM_CompactDayChart_Geometry)->Unit(benchmark::kMillisecond);

void BM_CompactDayChart_WithSelection2x(benchmark::State& state)
{
    GlucoseChart chart = compactDay();
    // Five hours back is a whole number of minutes from `moment`, so the highlight falls exactly
    // on a reading well inside the window.
    chart.highlightedDate = moment - 5 * 3600;
    const RenderContext c = context();
    QImage image = OffscreenRenderer::canvas(compactSize, 2, Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        OffscreenRenderer::preparePainter(painter);
        chart.paint(painter, QRectF(QPointF(0, 0), compactSize), c);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CompactDayChart_WithSelection2x)->Unit(benchmark::kMillisecond);

// Works for any view with a `paint(painter, rect, context)` method. The image isn't cleared
// between iterations, so each frame lands on the one before and the time holds painting alone.
template <typename View>
void paintAt2x(benchmark::State& state, const View& view, QSizeF size)
{
    const RenderContext c = context();
    QImage image = OffscreenRenderer::canvas(size, 2, Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        OffscreenRenderer::preparePainter(painter);
        view.paint(painter, QRectF(QPointF(0, 0), size), c);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_TimeInRangeBar_Full2x(benchmark::State& state)
{
    // The five shares add up to 1, as do those of the compact bar below; keep that when changing
    // one.
    const TimeInRangeBar bar({0.006, 0.031, 0.742, 0.178, 0.043}, TargetRange{70, 180}, GlucoseUnit::mgdL,
                             TimeInRangeBar::Style::full, 0.96);
    // The size is worked out before the timed loop starts, so measuring the bar isn't part of the
    // result.
    paintAt2x(state, bar, bar.sizeFor(560, context()));
}
BENCHMARK(BM_TimeInRangeBar_Full2x)->Unit(benchmark::kMicrosecond);

void BM_TimeInRangeBar_Compact2x(benchmark::State& state)
{
    const TimeInRangeBar bar({0.01, 0.03, 0.80, 0.12, 0.04}, TargetRange{70, 180}, GlucoseUnit::mgdL,
                             TimeInRangeBar::Style::compact, std::nullopt);
    paintAt2x(state, bar, bar.sizeFor(300, context()));
}
BENCHMARK(BM_TimeInRangeBar_Compact2x)->Unit(benchmark::kMicrosecond);

void BM_StatTiles_FourFactoriesAndPaint2x(benchmark::State& state)
{
    GlucoseStatistics s;
    s.mean = 142;
    s.minimum = 62;
    s.maximum = 245;
    s.gmi = 6.7;
    s.coefficientOfVariation = 32.4;
    s.timeInRange = {0.006, 0.031, 0.742, 0.178, 0.043};
    // Start and length in seconds: the 14 days that end at `moment`.
    s.interval = {moment - 14 * 86'400, 14 * 86'400};
    // An explicit locale keeps the number formats independent of the machine's settings.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const RenderContext c = context();
    const QSizeF size(150, 100);
    QImage image = OffscreenRenderer::canvas(size, 2, Qt::white);
    for (auto _ : state) {
        // The tiles are built inside the loop on purpose of the measurement: the time covers the
        // four factories as well as the painting. All four are then painted into the same
        // rectangle, one over the other.
        const StatTile tiles[] = {StatTile::average(s, GlucoseUnit::mgdL, CorlaColor::card, english),
                                  StatTile::gmi(s, CorlaColor::card, english),
                                  StatTile::variability(s, CorlaColor::card, english),
                                  StatTile::timeInRange(s, TargetRange{70, 180}, GlucoseUnit::mgdL, CorlaColor::card,
                                                        english)};
        QPainter painter(&image);
        OffscreenRenderer::preparePainter(painter);
        for (const StatTile& tile : tiles) {
            tile.paint(painter, QRectF(QPointF(0, 0), size), c);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_StatTiles_FourFactoriesAndPaint2x)->Unit(benchmark::kMicrosecond);

} // namespace

// Has its own main, not the benchmark library's, because the application object must exist before
// the first benchmark paints and must outlive the last one.
int main(int argc, char** argv)
{
    // Fonts and painting need a GUI application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must follow the line above, since the constructor picks the platform plugin. It takes `argc`
    // by reference and removes the arguments Qt knows, so the benchmark library then parses what
    // is left.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
