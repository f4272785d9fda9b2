#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "FeatureWidget/Skins/Glass/GlassWidget.h"
#include "FeatureWidget/Skins/LCD/LCDWidget.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

// Repaints of the widget's skins at 2×, as the panel repaints them. Run with
// QT_QPA_PLATFORM=offscreen. The LCD graph face at medium size must stay within 6 ms.

namespace {

using namespace FeatureWidget;
constexpr corla::Date moment = 1'768'816'800;

WidgetState state()
{
    WidgetReading r;
    r.mgdL = 142;
    r.trend = corla::TrendArrow::rising;
    r.measuredAt = moment - 60;
    r.age = 60;
    r.status = corla::RangeStatus::inRange;
    for (int i = 147; i >= 0; --i) {
        r.history.push_back({moment - 60 - i * 300.0, 130 + 70 * std::sin(i / 18.0), corla::TrendArrow::stable});
    }
    WidgetState s;
    s.content = r;
    s.now = moment;
    return s;
}

corla::RenderContext context(bool dark)
{
    corla::RenderContext c;
    c.colorScheme = dark ? Platform::ColorScheme::dark : Platform::ColorScheme::light;
    c.now = moment;
    return c;
}

/// One repaint of `skin` over the whole of `image`, as the panel repaints.
template <typename Skin>
void paintOnce(QImage& image, const Skin& skin, const corla::RenderContext& c)
{
    image.fill(Qt::transparent);
    QPainter p(&image);
    corla::OffscreenRenderer::preparePainter(p);
    skin.paint(p, QRectF(QPointF(0, 0), skin.sizeThatFits(c)), c);
    p.end();
    benchmark::DoNotOptimize(image.constBits());
}

template <typename Skin>
void repaint(benchmark::State& bench, Skin skin, bool dark)
{
    // The program's main makes the application these pictures need.
    const corla::RenderContext c = context(dark);
    QImage image = corla::OffscreenRenderer::canvas(skin.sizeThatFits(c), 2, Qt::transparent);
    for (auto _ : bench) {
        paintOnce(image, skin, c);
    }
}

/// The first repaint after a new reading, at every iteration: the graph's lit dots and their
/// glow are drawn afresh, what stays the same is copied.
void LCDGraphFaceMediumNewReadingNight(benchmark::State& bench)
{
    const corla::RenderContext c = context(true);
    WidgetState s = state();
    QImage image = corla::OffscreenRenderer::canvas(
        LCDWidget{s, WidgetFace::graph, CorlaEngine::WidgetSize::medium}.sizeThatFits(c), 2, Qt::transparent);
    int reading = 0;
    for (auto _ : bench) {
        // Two dots (the newest and one half an hour before) step through the ten rows: a
        // hundred drawings in turn, more than the caches hold, so every one is drawn afresh.
        auto& history = std::get<WidgetReading>(s.content).history;
        history.back().mgdL = 53 + 26 * (reading % 10);
        history[history.size() - 7].mgdL = 53 + 26 * (reading / 10 % 10);
        ++reading;
        paintOnce(image, LCDWidget{s, WidgetFace::graph, CorlaEngine::WidgetSize::medium}, c);
    }
}

void LCDGraphFaceMediumNight(benchmark::State& bench)
{
    repaint(bench, LCDWidget{state(), WidgetFace::graph, CorlaEngine::WidgetSize::medium}, true);
}
void LCDGraphFaceMediumLemon(benchmark::State& bench)
{
    repaint(bench, LCDWidget{state(), WidgetFace::graph, CorlaEngine::WidgetSize::medium}, false);
}
void LCDValueFaceMediumNight(benchmark::State& bench)
{
    repaint(bench, LCDWidget{state(), WidgetFace::value, CorlaEngine::WidgetSize::medium}, true);
}
void GlassGraphFaceMedium(benchmark::State& bench)
{
    repaint(bench, GlassWidget{state(), WidgetFace::graph, CorlaEngine::WidgetSize::medium}, false);
}

} // namespace

BENCHMARK(LCDGraphFaceMediumNight)->Unit(benchmark::kMillisecond);
BENCHMARK(LCDGraphFaceMediumLemon)->Unit(benchmark::kMillisecond);
BENCHMARK(LCDGraphFaceMediumNewReadingNight)->Unit(benchmark::kMillisecond);
BENCHMARK(LCDValueFaceMediumNight)->Unit(benchmark::kMillisecond);
BENCHMARK(GlassGraphFaceMedium)->Unit(benchmark::kMillisecond);
