#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaDesign/Rendering/RenderContext.h"

#include <QPainter>
#include <QRectF>

#include <optional>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureBranding {

// The live icon inside a window, kept current from the store on its own schedule: it is
// drawn for the store's own clock (a frozen clock draws its frozen moment) in the variant of
// the context, and speaks what the icon shows.
struct StoreTile {
    const CorlaEngine::GlucoseStore* store = nullptr;

    QSizeF sizeThatFits(const corla::RenderContext&) const { return {128, 128}; }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
    // The next date of the schedule after the store's now.
    std::optional<corla::Date> nextRedraw(const corla::RenderContext& context) const;
};

} // namespace FeatureBranding
