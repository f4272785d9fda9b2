/*
 * Lists the design catalogue's pages as snapshot scenes. scenes() fills a list through two local
 * helpers, one for pages in a titled window and one for free-floating pages, and both pass the
 * page's builder function to framedScene. That wraps it in a closure which, when called with an
 * environment, fixes the time and locale and returns the page in a CataloguePageView. Pages that
 * show readings take their time from galleryNow(), the same source as the context, so the two have
 * to stay in step.
 */
#include "SnapshotKit/Catalogue/DesignSnapshots.h"

#include "DesignCatalogue/Pages/GalleryCards.h"
#include "DesignCatalogue/Pages/GalleryCharts.h"
#include "DesignCatalogue/Pages/GalleryExtremes.h"
#include "DesignCatalogue/Pages/GalleryGlass.h"
#include "DesignCatalogue/Pages/GalleryLCD.h"
#include "DesignCatalogue/Pages/GalleryTokens.h"
#include "DesignCatalogue/Pages/GalleryValues.h"
#include "DesignCatalogue/View/CataloguePageView.h"

#include <QLocale>

namespace SnapshotKit {

using namespace corla;

namespace {

/// The host-header card given a height of 380 (width free, centred), then 24 of padding.
struct HostHeaderScene : GalleryView<HostHeaderScene> {
    // The moment is handed in by the caller, so the card does not read a clock of its own.
    explicit HostHeaderScene(Date now) : now(now) {}
    Date now = 0;
    kit::El body(const RenderContext&) const
    {
        kit::FrameSpec spec;
        spec.height = 380;
        // The frame is applied first and the padding around it, so the card keeps its full 380. In
        // the opposite order the padding would come out of that height.
        return kit::padding(kit::frame(embed(HostHeaderChartCard(24, now, 1'140)), spec), 24);
    }
};

} // namespace

// The returned builder owns the gallery function and can be called repeatedly, giving the caller a
// new widget each time. `gallery` must not be empty, because calling an empty std::function
// throws.
SnapshotScene::Builder framedScene(std::function<AnyView()> gallery, QSizeF size, bool fillsWindow)
{
    return [gallery = std::move(gallery), size, fillsWindow](const SnapshotEnvironment& environment) {
        RenderContext context = environment.context();
        // Overrides the environment's time on a local copy of the context, so that ages and chart
        // positions are worked out from the moment the gallery's readings were made for.
        context.now = galleryNow();
        // The pages write numbers and times the way the user's language does.
        context.locale = QLocale();
        return std::make_unique<CataloguePageView>(gallery(), size, fillsWindow, context);
    };
}

std::vector<SnapshotScene> DesignSnapshots::scenes()
{
    std::vector<SnapshotScene> list;
    // `size` goes both to the scene and to the page inside it, which keeps the two equal. The
    // helper holds `list` by reference, so it may be used only within this function. Titles pass
    // through fromUtf8 because some contain a middle dot, which is not ASCII.
    const auto window = [&list](const char* name, const char* title, QSizeF size, std::function<AnyView()> gallery) {
        list.emplace_back(name, size, WindowChrome{QString::fromUtf8(title), WindowChrome::ToolbarStyle::unified},
            std::vector<SnapshotAppearance>(allSnapshotAppearances.begin(), allSnapshotAppearances.end()), 1,
            framedScene(std::move(gallery), size, true));
    };
    // Passes false for `fillsWindow`, so that the page gets no background of its own. `shadow`
    // goes into the chrome and does not affect the page.
    const auto floating = [&list](const char* name, bool shadow, QSizeF size, std::function<AnyView()> gallery) {
        list.emplace_back(name, size, FloatingChrome{0, shadow},
            std::vector<SnapshotAppearance>(allSnapshotAppearances.begin(), allSnapshotAppearances.end()), 1,
            framedScene(std::move(gallery), size, false));
    };
    window("palette", "Palette", {1180, 600}, [] { return AnyView(PaletteGallery{}); });
    window("tokens", "Tokens", {1080, 600}, [] { return AnyView(TokensGallery{}); });
    // The values run from urgently low to very high, so the page shows the whole scale in order.
    window("hero-values", "Values", {1080, 740}, [] {
        return AnyView(HeroValuesGallery(galleryNow(),
            {DemoScenario::urgentLow, DemoScenario::fallingLow, DemoScenario::steady, DemoScenario::risingHigh,
                DemoScenario::veryHigh}));
    });
    // The arrows go from the fastest fall to the fastest rise, with the unknown one last.
    window("trend-arrows", "Trend Arrows", {960, 620}, [] {
        return AnyView(TrendArrowsGallery({TrendArrow::fallingQuickly, TrendArrow::falling, TrendArrow::stable,
            TrendArrow::rising, TrendArrow::risingQuickly, TrendArrow::unknown}));
    });
    window("value-states", "Freshness", {1080, 420}, [] { return AnyView(ValueStatesGallery(galleryNow())); });
    window("extremes", "LO and HI", {1100, 800}, [] { return AnyView(ExtremesGallery(galleryNow())); });
    // This scene and chart-12h-mmol share their span, size and moment; they differ in the unit and
    // in the last argument.
    window("chart-12h", "Chart \u00B7 12 h", {900, 440},
        [] { return AnyView(FullChartGallery(12, GlucoseUnit::mgdL, galleryNow(), 335)); });
    // Uses the local wrapper because the card needs a set height and a margin, while the other
    // scenes pass a ready gallery.
    window("chart-24h", "Chart \u00B7 24 h, host header", {1100, 460},
        [] { return AnyView(HostHeaderScene(galleryNow())); });
    window("chart-12h-mmol", "Chart \u00B7 mmol/L", {900, 440},
        [] { return AnyView(FullChartGallery(12, GlucoseUnit::mmolL, galleryNow(), 560)); });
    window("chart-idle", "Chart at Rest", {960, 760}, [] { return AnyView(IdleChartGallery(galleryNow())); });
    window("chart-empty", "Chart \u00B7 No Readings", {1180, 390}, [] { return AnyView(EmptyChartGallery(galleryNow())); });
    // The one floating scene that asks for a shadow.
    floating("chart-compact", true, {880, 700}, [] { return AnyView(CompactChartGallery(galleryNow())); });
    floating("chart-sparkline", false, {1220, 450}, [] { return AnyView(SparklineGallery(galleryNow())); });
    window("time-in-range", "Statistics", {930, 1080}, [] { return AnyView(StatisticsGallery(galleryNow())); });
    window("chips-banners", "Chips & Banners", {980, 900}, [] { return AnyView(ChipsAndBannersGallery{}); });
    window("narrow", "Popover Width", {860, 640}, [] { return AnyView(NarrowGallery(galleryNow())); });
    window("sensor-life", "Sensor", {820, 560}, [] { return AnyView(SensorLifeGallery(galleryNow())); });
    window("empty-states", "Empty States", {980, 780}, [] { return AnyView(EmptyStatesGallery{}); });
    window("increase-contrast", "Increase Contrast", {900, 560},
        [] { return AnyView(IncreaseContrastGallery(galleryNow())); });
    floating("lcd", false, {940, 600}, [] { return AnyView(LCDGallery(galleryNow())); });
    floating("glass", false, {880, 330}, [] { return AnyView(GlassGallery(galleryNow())); });
    return list;
}

} // namespace SnapshotKit
