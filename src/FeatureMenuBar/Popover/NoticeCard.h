#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "FeatureMenuBar/Popover/PopoverNotice.h"

namespace FeatureMenuBar {

/// A notice that is not an error: a small card with a symbol, a title and a message.
struct NoticeCard {
    PopoverNotice::Card card;
    double width = 328;

    static constexpr double padding = 12;
    static constexpr double cornerRadius = 12;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

} // namespace FeatureMenuBar
