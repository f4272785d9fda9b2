#pragma once

// The glucose values page, the trend arrows page, the freshness page and the menu-bar sample
// any page can place.

#include "CorlaCore/DemoData.h"
#include "CorlaCore/TrendArrow.h"
#include "DesignCatalogue/Support/GallerySupport.h"

#include <optional>
#include <vector>

namespace corla {

struct HeroValuesGallery : GalleryView<HeroValuesGallery> {
    Date now = 0;
    std::vector<DemoScenario> scenarios;

    HeroValuesGallery(Date now, std::vector<DemoScenario> scenarios) : now(now), scenarios(std::move(scenarios)) {}
    kit::El body(const RenderContext& context) const;
};

struct TrendArrowsGallery : GalleryView<TrendArrowsGallery> {
    std::vector<TrendArrow> trends;

    explicit TrendArrowsGallery(std::vector<TrendArrow> trends) : trends(std::move(trends)) {}
    kit::El body(const RenderContext& context) const;
};

/// One reading the way the menu bar item draws it, on a 24-point inset capsule.
struct MenuBarSample : GalleryView<MenuBarSample> {
    static constexpr double height = 24;

    std::optional<GlucoseReading> reading;
    GlucoseUnit unit = GlucoseUnit::mgdL;
    Date now = 0;

    MenuBarSample(std::optional<GlucoseReading> reading, GlucoseUnit unit, Date now)
        : reading(reading), unit(unit), now(now)
    {
    }
    kit::El body(const RenderContext& context) const;
};

struct ValueStatesGallery : GalleryView<ValueStatesGallery> {
    Date now = 0;

    explicit ValueStatesGallery(Date now) : now(now) {}
    /// "Last reading 131 mg/dL at 13:20" under a card whose reading is at least 20 minutes
    /// old at `now`; none for a younger one.
    static std::optional<QString> lastReadingCaption(const GlucoseReading& reading, Date now, const QLocale& locale,
        const QTimeZone& timeZone);
    kit::El body(const RenderContext& context) const;
};

} // namespace corla
