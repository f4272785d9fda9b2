/*
 * Checks the pictures the skins keep between repaints, in two ways. One test draws pairs of looks
 * through warm caches and compares the second look with the same look drawn after the caches are
 * emptied. The other repaints an unchanged LCD widget and watches the cache totals. Both work on
 * caches shared by the whole process, so each empties them before it measures.
 */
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
// A picture kept for one look must never be shown for another: each case draws a look, then
// one that differs from it in one thing the kept pictures depend on, which must equal that
// second look drawn with nothing kept.

namespace {

// Everything that varies between two drawings. The defaults are the plain case, so an entry in the
// list below names only what it changes.
struct Look {
    WidgetState state;
    WidgetFace face = WidgetFace::graph;
    WidgetSize size = WidgetSize::medium;
    bool dark = false;
    bool compositing = true;
    bool increasedContrast = false;
};

struct Change {
    const char* name;
    Look from;
    Look to;
};

// Pairs differ in as little as possible, so a failure points at the input a kept picture failed to
// take into account.
std::vector<Change> changes()
{
    const WidgetState inRange = state(widgetReading(118, 60));
    const Look graph{inRange};
    const Look value{inRange, WidgetFace::value};
    // Takes the look by value, so the change lands on a copy and `graph` and `value` stay as they
    // are for later entries.
    const auto with = [](Look look, auto&& change) {
        change(look);
        return look;
    };
    return {
        {"a new reading on the graph", graph, with(graph, [](Look& l) {
             // The added reading is 30 seconds old, after the history's last one at 60 seconds, so
             // the points stay in time order. The headline value stays 118; only the graph's data
             // differs.
             std::get<WidgetReading>(l.state.content).history.push_back({moment - 30, 260, corla::TrendArrow::rising});
         })},
        {"another target range", graph, with(graph, [](Look& l) {
             std::get<WidgetReading>(l.state.content).targetRange = corla::TargetRange{80, 140};
         })},
        {"a higher low limit alone", graph, with(graph, [](Look& l) {
             // Keeps the high limit at 180, while the case above moves both limits; a picture that
             // depended on the high limit alone would pass there and fail here.
             std::get<WidgetReading>(l.state.content).targetRange = corla::TargetRange{80, 180};
         })},
        {"the service clock half an hour ahead", graph, with(graph, [](Look& l) { l.state.serviceClockOffset = 1800; })},
        {"a minute later", graph, with(graph, [](Look& l) { l.state.now = moment + 60; })},
        {"dark", graph, with(graph, [](Look& l) { l.dark = true; })},
        {"urgent low (the LCD's red screen)", with(graph, [](Look& l) { l.state = state(widgetReading(60, 60)); }),
         with(graph, [](Look& l) { l.state = state(widgetReading(48, 60)); })},
        {"small", graph, with(graph, [](Look& l) { l.size = WidgetSize::small; })},
        {"another value", value, with(value, [](Look& l) { l.state = state(widgetReading(119, 60)); })},
        {"mmol/L", value, with(value, [](Look& l) { l.state.unit = corla::GlucoseUnit::mmolL; })},
        {"stale (dimmed digits)", value, with(value, [](Look& l) { l.state = state(widgetReading(118, 420)); })},
        {"no compositing manager", value, with(value, [](Look& l) { l.compositing = false; })},
        {"increased contrast", value, with(value, [](Look& l) { l.increasedContrast = true; })},
    };
}

// Both caches must go: a blurred silhouette left behind could be reused in a drawing meant to
// start from nothing.
void forget()
{
    corla::LayerCache::shared().clear();
    corla::silhouetteCache().clear();
}

struct Drawn {
    QImage lcd;
    QImage glass;
};

// Draws both skins from one look at scale 2. Compositing is set on the glass widget only, so in
// the "no compositing manager" case the LCD is given the same input twice and must simply come out
// the same.
Drawn draw(const Look& look)
{
    corla::RenderContext c = context(look.dark);
    if (look.increasedContrast) {
        c.contrast = Platform::ColorSchemeContrast::increased;
    }
    GlassWidget glass{look.state, look.face, look.size};
    glass.isCompositing = look.compositing;
    return {corla::OffscreenRenderer::render(LCDWidget{look.state, look.face, look.size}, c, 2),
            corla::OffscreenRenderer::render(glass, c, 2)};
}

} // namespace

TEST(SkinLayers, KeptPicturesNeverShowAnotherLook)
{
    for (const Change& change : changes()) {
        forget();
        // The pictures are thrown away; this call is here to fill the caches with the first look,
        // so that the next one has something wrong to pick up.
        draw(change.from);
        const Drawn kept = draw(change.to);
        // Without this the second drawing could reuse the same kept pictures as the first, and the
        // comparison would prove nothing.
        forget();
        const Drawn fresh = draw(change.to);
        EXPECT_EQ(kept.lcd, fresh.lcd) << "LCD: " << change.name;
        EXPECT_EQ(kept.glass, fresh.glass) << "glass: " << change.name;
    }
}
TEST(SkinLayers, ARepaintDrawsNothingAfresh)
{
    // A second repaint of an unchanged skin adds no picture: everything it kept was found.
    forget();
    const corla::RenderContext c = context(true);
    for (WidgetFace face : allWidgetFaces) {
        const LCDWidget lcd{state(widgetReading(118, 60)), face, WidgetSize::medium};
        corla::OffscreenRenderer::render(lcd, c, 2);
        // The totals are taken after the first drawing of each face, because the caches are
        // emptied once before the loop and still hold the earlier faces' pictures.
        const std::size_t kept = corla::LayerCache::shared().count();
        const std::size_t bytes = corla::LayerCache::shared().bytes();
        const std::size_t blurred = corla::silhouetteCache().count();
        const QImage first = corla::OffscreenRenderer::render(lcd, c, 2);
        EXPECT_EQ(corla::LayerCache::shared().count(), kept) << title(face).toStdString();
        // Bytes are compared as well as the count, since swapping one picture for another of a
        // different size would leave the count unchanged.
        EXPECT_EQ(corla::LayerCache::shared().bytes(), bytes) << title(face).toStdString();
        EXPECT_EQ(corla::silhouetteCache().count(), blurred) << title(face).toStdString();
        // Equal totals do not prove equal pixels, so a third drawing is compared with the second.
        EXPECT_EQ(corla::OffscreenRenderer::render(lcd, c, 2), first);
    }
}
