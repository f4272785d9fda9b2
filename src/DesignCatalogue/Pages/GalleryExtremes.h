#pragma once

// Readings beyond the sensor's range (LO and HI), and the reading views at the popover's width.

#include "DesignCatalogue/Support/GallerySupport.h"

#include <optional>
#include <vector>

namespace corla {

struct ExtremesGallery : GalleryView<ExtremesGallery> {
    Date now = 0;

    explicit ExtremesGallery(Date now) : now(now) {}
    /// The menu-bar samples: value (mg/dL) and trend.
    static std::vector<std::pair<double, TrendArrow>> menuBarSamples();
    /// The middle of the day's readings above 400 mg/dL (the later of the two middle ones);
    /// none when no reading is above 400.
    static std::optional<Date> highlightedDate(const std::vector<GlucoseReading>& day);
    kit::El body(const RenderContext& context) const;
};

struct NarrowGallery : GalleryView<NarrowGallery> {
    static constexpr double panelWidth = 360;

    Date now = 0;

    explicit NarrowGallery(Date now) : now(now) {}
    kit::El body(const RenderContext& context) const;
};

} // namespace corla
