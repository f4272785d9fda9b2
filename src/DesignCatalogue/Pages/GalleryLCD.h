#pragma once

// The LCD skin's components in both colour presets, across the states a reading can be in.

#include "CorlaDesign/LCD/LCDStyle.h"
#include "DesignCatalogue/Support/GallerySupport.h"

namespace corla {

/// A sample of the widget's LCD skin: the content in a 128 × 96 screen on an LCD panel, on
/// glass.
struct LCDWidgetSample {
    static constexpr QSizeF screen{128, 96};

    LCDStyle style;
    kit::El content;

    kit::El element() const;
};

struct LCDGallery : GalleryView<LCDGallery> {
    Date now = 0;

    explicit LCDGallery(Date now) : now(now) {}
    kit::El body(const RenderContext& context) const;
};

} // namespace corla
