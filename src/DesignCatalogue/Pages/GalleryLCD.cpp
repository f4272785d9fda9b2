/*
 * Lays out LCD samples for several reading states, once per colour preset. LCDGallery collects the
 * readings from demo feeds plus one made by hand, and small lambdas turn a style and a reading
 * into a number, a trend or a graph screen. Each of them goes through LCDWidgetSample, which gives
 * the samples one size and frame.
 */
#include "DesignCatalogue/Pages/GalleryLCD.h"

#include "CorlaDesign/LCD/LCDGlucoseDisplay.h"
#include "CorlaDesign/LCD/LCDGraph.h"
#include "CorlaDesign/LCD/LCDPanel.h"
#include "CorlaDesign/LCD/LCDScreen.h"
#include "CorlaDesign/LCD/LCDTrendRose.h"

namespace corla {

using namespace kit;

// Works from the inside out: the content is fixed to the screen size, set in the panel, padded by
// 8 and put on glass.
El LCDWidgetSample::element() const
{
    const El screenContent = fixed(content, screen.width(), screen.height());
    const LCDPanel<NodeView> panel{style, 12, NodeView{screenContent, QString(), screen}};
    return onGlass(padding(view(panel), 8), GlassSurface::withCornerRadius(20));
}

El LCDGallery::body(const RenderContext&) const
{
    const GlucoseFeed rising = galleryFeed(DemoScenario::risingHigh, now);
    // The target range of the rising scenario's patient serves the number displays and the graph,
    // whichever scenario a reading comes from.
    const TargetRange range = rising.patient.targetRange;
    const std::optional<GlucoseReading> a = rising.current;
    const auto history = galleryHistory(now, a, GalleryHistoryShape::typicalDay, 12);
    const std::optional<GlucoseReading> b = galleryFeed(DemoScenario::urgentLow, now).current;
    const std::optional<GlucoseReading> c = galleryFeed(DemoScenario::stale, now).current;
    const std::optional<GlucoseReading> d = galleryFeed(DemoScenario::signalLoss, now).current;
    // Made by hand to get a value under 40, dated 50 seconds before now.
    const std::optional<GlucoseReading> lo = GlucoseReading{now - 50, 38, TrendArrow::falling};

    const auto display = [&](const LCDStyle& style, const std::optional<GlucoseReading>& reading, GlucoseUnit unit) {
        const LCDScreen<LCDGlucoseDisplay> screen{std::nullopt, style,
            LCDGlucoseDisplay::fromReading(reading, range, unit, now, 44, style, true)};
        return LCDWidgetSample{style, view(screen)}.element();
    };
    const auto trend = [&](const LCDStyle& style, const std::optional<GlucoseReading>& reading) {
        return LCDWidgetSample{style, greedy(LCDTrendScreen(reading, now, style))}.element();
    };
    // The graph takes no reading: it draws the one shared history. Its 43,200 seconds are the 12
    // hours that the history covers and the "12 h" label names.
    const auto graph = [&](const LCDStyle& style) {
        const LCDScreen<LCDGraph> screen{QStringLiteral("12 h"), style,
            LCDGraph(history, range, 43'200, now, 24, 10, style, GlucoseUnit::mgdL)};
        return LCDWidgetSample{style, greedy(screen)}.element();
    };
    // An 8 pt filler between groups. With the row spacing of 16 on both sides, groups stand 16 + 8
    // + 16 = 40 apart, samples within a group only 16.
    const auto gap = [] { return fixed(empty(), 8, std::nullopt); };

    std::vector<El> blocks;
    // The list holds pointers because a braced list of the styles themselves would copy them.
    for (const LCDStyle* style : {&LCDStyle::lemon(), &LCDStyle::night()}) {
        const LCDStyle& s = *style;
        blocks.push_back(vstack(HAlign::leading, 12,
            {hstack(VAlign::center, 16,
                 {display(s, a, GlucoseUnit::mgdL), trend(s, a), graph(s), gap(), display(s, b, GlucoseUnit::mgdL),
                     trend(s, b)}),
                hstack(VAlign::center, 16,
                    {display(s, c, GlucoseUnit::mmolL), trend(s, c), gap(), display(s, d, GlucoseUnit::mgdL), trend(s, d),
                        gap(), display(s, lo, GlucoseUnit::mgdL)})}));
    }
    FrameSpec centred;
    centred.maxWidth = true;
    centred.maxHeight = true;
    return frame(padding(vstack(HAlign::leading, 16, blocks), 32), centred);
}

} // namespace corla
