// The drop shadows surfaces cast, as each paint draws them: a floating card at 2× (the
// dashboard's and the settings previews' cards) and raised glass at 1× and 2×.

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"

#include <QPainter>

#include <benchmark/benchmark.h>

using namespace corla;

namespace {

// Shared by all the cases below. Outline, shadow list and image are prepared before the loop, so
// only the painter's setup and the shadow painting are timed.
void shadowsOfCard(benchmark::State& state, Corla::Elevation elevation, double scale)
{
    // On the 400 by 300 canvas this leaves 40 units free to the left, right and top and 80 below,
    // where the shadows can fall.
    const QRectF card(40, 40, 320, 180);
    const QPainterPath shape = continuousRoundedRect(card, Corla::Radius::card);
    const std::vector<Corla::Shadow> shadows = Corla::ElevationModifier{elevation, false}.shadows();
    QImage image = OffscreenRenderer::canvas(QSizeF(400, 300), scale, Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        OffscreenRenderer::preparePainter(painter);
        // Draws the shadows without the card itself. The image isn't cleared, so each iteration
        // adds to the last.
        paintShadows(painter, shape, shadows);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_ShadowsFloatingCard2x(benchmark::State& state) { shadowsOfCard(state, Corla::Elevation::floating, 2); }
BENCHMARK(BM_ShadowsFloatingCard2x)->Unit(benchmark::kMillisecond);

void BM_ShadowsRaisedGlass1x(benchmark::State& state) { shadowsOfCard(state, Corla::Elevation::raised, 1); }
BENCHMARK(BM_ShadowsRaisedGlass1x)->Unit(benchmark::kMillisecond);

// Differs from the case above only in scale, so the pair shows what the denser canvas costs.
void BM_ShadowsRaisedGlass2x(benchmark::State& state) { shadowsOfCard(state, Corla::Elevation::raised, 2); }
BENCHMARK(BM_ShadowsRaisedGlass2x)->Unit(benchmark::kMillisecond);

} // namespace
