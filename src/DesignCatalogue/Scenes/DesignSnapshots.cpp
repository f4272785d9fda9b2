/*
 * Defines the fixed list of catalogue scenes and the wrapper that gives each page its size and
 * background. The list stores builders, not pages: a page comes into being only when a scene's
 * content function is called, and is then painted through FramedPage. The chrome kind chosen for a
 * scene also decides whether its page fills the window colour or leaves the background open. Names
 * serve both for filtering and as the stem of the written file names.
 */
#include "DesignCatalogue/Scenes/DesignSnapshots.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "DesignCatalogue/Pages/GalleryCards.h"
#include "DesignCatalogue/Pages/GalleryCharts.h"
#include "DesignCatalogue/Pages/GalleryExtremes.h"
#include "DesignCatalogue/Pages/GalleryGlass.h"
#include "DesignCatalogue/Pages/GalleryLCD.h"
#include "DesignCatalogue/Pages/GalleryTokens.h"
#include "DesignCatalogue/Pages/GalleryValues.h"

namespace corla {

// The text becomes part of file names, so changing it renames the pictures. The results must stay
// zero-terminated literals, because the renderer reads them through data().
std::string_view rawValue(SceneAppearance appearance)
{
    return appearance == SceneAppearance::light ? "light" : "dark";
}

namespace {

/// A built page at the scene's size.
struct FramedPage {
    AnyView page;
    QSizeF size;
    bool fillsWindow = true;

    // The context is ignored: the scene dictates the size, whatever the page itself would ask for.
    QSizeF sizeThatFits(const RenderContext&) const { return size; }
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
    {
        // Floating scenes skip this fill, otherwise it would hide the wallpaper painted beneath
        // them.
        if (fillsWindow) {
            painter.fillRect(rect, color(CorlaColor::window, context.variant()));
        }
        // The page gets the scene's size even when `rect` is larger; any space left over shows
        // only the background.
        page.paint(painter, QRectF(rect.topLeft(), size), context);
    }
    AccessibleText accessibility(const RenderContext& context) const { return page.accessibility(context); }
};

/// The host-header card given a height of 380 (width free, centred), then 24 of padding.
struct HostHeaderScene : GalleryView<HostHeaderScene> {
    explicit HostHeaderScene(Date now) : now(now) {}
    Date now = 0;
    kit::El body(const RenderContext&) const
    {
        kit::FrameSpec spec;
        spec.height = 380;
        // Padding goes outside the frame, so the card keeps its 380 points and the whole takes 380
        // + 2 × 24 = 428, which fits the scene's height of 460.
        return kit::padding(kit::frame(embed(HostHeaderChartCard(24, now, 1'140)), spec), 24);
    }
};

} // namespace

// Nothing is built here. The returned function owns the page builder and runs it on every call, so
// two renderings never share a page.
std::function<AnyView()> framedScene(std::function<AnyView()> gallery, QSizeF size, bool fillsWindow)
{
    return [gallery = std::move(gallery), size, fillsWindow] {
        return AnyView(FramedPage{gallery(), size, fillsWindow});
    };
}

namespace DesignSnapshots {

std::vector<DesignScene> scenes()
{
    std::vector<DesignScene> list;
    // Fills in what all scenes share: both appearances, a settle time of 1 and the framing. Names
    // must be unique, since two scenes with the same name would write to the same files.
    const auto add = [&list](const char* name, QSizeF size, SceneChrome chrome, std::function<AnyView()> gallery) {
        // Taken before `chrome` is moved into the scene below. Window scenes paint their own
        // background and floating ones do not.
        const bool fills = chrome.kind == SceneChrome::Kind::window;
        list.push_back(DesignScene{QString::fromUtf8(name), size, std::move(chrome),
            {allSceneAppearances.begin(), allSceneAppearances.end()}, 1,
            framedScene(std::move(gallery), size, fills)});
    };
    using C = SceneChrome;
    add("palette", {1180, 600}, C::window(QStringLiteral("Palette")), [] { return AnyView(PaletteGallery{}); });
    add("tokens", {1080, 600}, C::window(QStringLiteral("Tokens")), [] { return AnyView(TokensGallery{}); });
    // The moment is asked for inside the builder, so it is read when the page is made and not when
    // the list is.
    add("hero-values", {1080, 740}, C::window(QStringLiteral("Values")), [] {
        return AnyView(HeroValuesGallery(galleryNow(),
            {DemoScenario::urgentLow, DemoScenario::fallingLow, DemoScenario::steady, DemoScenario::risingHigh,
                DemoScenario::veryHigh}));
    });
    // The order given here is the column order of the page's grid.
    add("trend-arrows", {960, 620}, C::window(QStringLiteral("Trend Arrows")), [] {
        return AnyView(TrendArrowsGallery({TrendArrow::fallingQuickly, TrendArrow::falling, TrendArrow::stable,
            TrendArrow::rising, TrendArrow::risingQuickly, TrendArrow::unknown}));
    });
    add("value-states", {1080, 420}, C::window(QStringLiteral("Freshness")),
        [] { return AnyView(ValueStatesGallery(galleryNow())); });
    add("extremes", {1100, 800}, C::window(QStringLiteral("LO and HI")),
        [] { return AnyView(ExtremesGallery(galleryNow())); });
    add("chart-12h", {900, 440}, C::window(QStringLiteral("Chart · 12 h")),
        [] { return AnyView(FullChartGallery(12, GlucoseUnit::mgdL, galleryNow(), 335)); });
    add("chart-24h", {1100, 460}, C::window(QStringLiteral("Chart · 24 h, host header")),
        [] { return AnyView(HostHeaderScene(galleryNow())); });
    add("chart-12h-mmol", {900, 440}, C::window(QStringLiteral("Chart · mmol/L")),
        [] { return AnyView(FullChartGallery(12, GlucoseUnit::mmolL, galleryNow(), 560)); });
    add("chart-idle", {960, 760}, C::window(QStringLiteral("Chart at Rest")),
        [] { return AnyView(IdleChartGallery(galleryNow())); });
    add("chart-empty", {1180, 390}, C::window(QStringLiteral("Chart · No Readings")),
        [] { return AnyView(EmptyChartGallery(galleryNow())); });
    // The renderer looks only at the chrome's kind, so the corner radius and shadow given here do
    // not change the PNG files.
    add("chart-compact", {880, 700}, C::floating(0, true), [] { return AnyView(CompactChartGallery(galleryNow())); });
    add("chart-sparkline", {1220, 450}, C::floating(0, false), [] { return AnyView(SparklineGallery(galleryNow())); });
    add("time-in-range", {920, 1080}, C::window(QStringLiteral("Statistics")),
        [] { return AnyView(StatisticsGallery(galleryNow())); });
    add("chips-banners", {980, 900}, C::window(QStringLiteral("Chips & Banners")),
        [] { return AnyView(ChipsAndBannersGallery{}); });
    add("narrow", {860, 640}, C::window(QStringLiteral("Popover Width")),
        [] { return AnyView(NarrowGallery(galleryNow())); });
    add("sensor-life", {820, 560}, C::window(QStringLiteral("Sensor")),
        [] { return AnyView(SensorLifeGallery(galleryNow())); });
    add("empty-states", {980, 780}, C::window(QStringLiteral("Empty States")),
        [] { return AnyView(EmptyStatesGallery{}); });
    add("increase-contrast", {900, 560}, C::window(QStringLiteral("Increase Contrast")),
        [] { return AnyView(IncreaseContrastGallery(galleryNow())); });
    add("lcd", {940, 600}, C::floating(0, false), [] { return AnyView(LCDGallery(galleryNow())); });
    add("glass", {880, 330}, C::floating(0, false), [] { return AnyView(GlassGallery(galleryNow())); });
    return list;
}

// Returns copies, so the selection does not depend on `all` staying alive. The filter matches
// anywhere in a name: "value" finds hero-values and value-states, and "MMOL" finds chart-12h-mmol.
// An empty filter selects every scene, and one that matches nothing gives an empty list.
std::vector<DesignScene> matching(const std::vector<DesignScene>& all, const QString& filter)
{
    std::vector<DesignScene> selected;
    for (const DesignScene& scene : all) {
        if (scene.name.contains(filter, Qt::CaseInsensitive)) {
            selected.push_back(scene);
        }
    }
    return selected;
}

} // namespace DesignSnapshots
} // namespace corla
