#include "FeatureWidget/Skins/Glass/GlassWidget.h"
#include "FeatureWidget/Skins/LCD/LCDWidget.h"

#include "CorlaDesign/LCD/GaussianBlur.h"
#include "CorlaDesign/Rendering/LayerCache.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "SkinFixtures.h"

#include <gtest/gtest.h>

using namespace FeatureWidget;
using namespace FeatureWidget::SkinFixtures;
using CorlaEngine::WidgetSize;

// The skins copy what stays the same between repaints from pictures kept in device pixels.
// A picture kept for one state must never be shown for another: each step below changes one
// thing the kept pictures depend on, and the skin drawn with every earlier picture still kept
// must equal the skin drawn with nothing kept.

namespace {

struct Step {
    const char* change;
    WidgetState state;
    WidgetFace face = WidgetFace::graph;
    WidgetSize size = WidgetSize::medium;
    bool dark = false;
    bool compositing = true;
    bool increasedContrast = false;
};

std::vector<Step> steps()
{
    const WidgetState inRange = state(reading(118, 60));
    WidgetState newReading = inRange;
    std::get<WidgetReading>(newReading.content).history.push_back({moment - 30, 260, corla::TrendArrow::rising});
    WidgetState narrowBand = inRange;
    std::get<WidgetReading>(narrowBand.content).targetRange = corla::TargetRange{80, 140};
    WidgetState mmol = inRange;
    mmol.unit = corla::GlucoseUnit::mmolL;
    return {
        {"first drawing", inRange},
        {"a new reading on the graph", newReading},
        {"another target range", narrowBand},
        {"dark", inRange, WidgetFace::graph, WidgetSize::medium, true},
        {"urgent low (the LCD's red screen)", state(reading(48, 60)), WidgetFace::graph, WidgetSize::medium, true},
        {"small", state(reading(48, 60)), WidgetFace::graph, WidgetSize::small, true},
        {"value face", inRange, WidgetFace::value},
        {"another value", state(reading(212, 60)), WidgetFace::value},
        {"mmol/L", mmol, WidgetFace::value},
        {"stale (dimmed digits)", state(reading(212, 420)), WidgetFace::value},
        {"no compositing manager", inRange, WidgetFace::value, WidgetSize::medium, false, false},
        {"increased contrast", inRange, WidgetFace::value, WidgetSize::medium, false, true, true},
        {"back to the first", inRange},
    };
}

corla::RenderContext contextOf(const Step& step)
{
    corla::RenderContext c = context(step.dark);
    if (step.increasedContrast) {
        c.contrast = Platform::ColorSchemeContrast::increased;
    }
    return c;
}

void forget()
{
    corla::LayerCache::shared().clear();
    corla::silhouetteCache().clear();
}

} // namespace

TEST(SkinLayers, KeptPicturesNeverShowAnotherState)
{
    forget();
    for (const Step& step : steps()) {
        const corla::RenderContext c = contextOf(step);
        const LCDWidget lcd{step.state, step.face, step.size};
        GlassWidget glass{step.state, step.face, step.size};
        glass.isCompositing = step.compositing;
        const QImage lcdKept = corla::OffscreenRenderer::render(lcd, c, 2);
        const QImage glassKept = corla::OffscreenRenderer::render(glass, c, 2);
        forget();
        EXPECT_EQ(lcdKept, corla::OffscreenRenderer::render(lcd, c, 2)) << "LCD: " << step.change;
        forget();
        EXPECT_EQ(glassKept, corla::OffscreenRenderer::render(glass, c, 2)) << "glass: " << step.change;
        // The next step starts with this one's pictures kept.
        corla::OffscreenRenderer::render(lcd, c, 2);
        corla::OffscreenRenderer::render(glass, c, 2);
    }
}

TEST(SkinLayers, ARepaintDrawsNothingAfresh)
{
    // A second repaint of an unchanged skin adds no picture: everything it kept was found.
    forget();
    const corla::RenderContext c = context(true);
    for (WidgetFace face : allWidgetFaces) {
        const LCDWidget lcd{state(reading(118, 60)), face, WidgetSize::medium};
        corla::OffscreenRenderer::render(lcd, c, 2);
        const std::size_t kept = corla::LayerCache::shared().count();
        const std::size_t bytes = corla::LayerCache::shared().bytes();
        const std::size_t blurred = corla::silhouetteCache().count();
        const QImage first = corla::OffscreenRenderer::render(lcd, c, 2);
        EXPECT_EQ(corla::LayerCache::shared().count(), kept) << title(face).toStdString();
        EXPECT_EQ(corla::LayerCache::shared().bytes(), bytes) << title(face).toStdString();
        EXPECT_EQ(corla::silhouetteCache().count(), blurred) << title(face).toStdString();
        EXPECT_EQ(corla::OffscreenRenderer::render(lcd, c, 2), first);
    }
}
