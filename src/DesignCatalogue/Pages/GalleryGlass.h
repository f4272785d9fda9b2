#pragma once

// Glass surfaces beside their Reduce Transparency fallback, and the reading pill.

#include "CorlaCore/GlucoseFeed.h"
#include "DesignCatalogue/Support/GallerySupport.h"

namespace corla {

/// The current reading as a compact value and a small badge in a glass capsule, always drawn
/// as fresh.
struct PillSample : GalleryView<PillSample> {
    GlucoseFeed feed;

    explicit PillSample(GlucoseFeed feed) : feed(std::move(feed)) {}
    kit::El body(const RenderContext& context) const;
};

struct GlassGallery : GalleryView<GlassGallery> {
    Date now = 0;

    explicit GlassGallery(Date now) : now(now) {}
    kit::El body(const RenderContext& context) const;
};

} // namespace corla
