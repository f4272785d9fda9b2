#pragma once

#include "CorlaDesign/Foundation/ReadingClock.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <functional>

namespace corla {

/// The clock an ageing view draws through: it builds the view's content for each reading
/// age.
template <typename Content> using ContentClock = ReadingClock<std::function<Content(const ReadingAge&)>>;

/// The members of a view that is drawn through its reading clock, so that it ages by
/// itself. `View` provides `ContentClock<Content> readingClock() const`.
template <typename View, typename Content> struct AgeingView {
    /// The content at the moment drawn.
    Content content(const RenderContext& context) const { return clock().body(context); }

    QSizeF sizeThatFits(const RenderContext& context) const { return clock().sizeThatFits(context); }
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
    {
        clock().paint(painter, rect, context);
    }
    AccessibleText accessibility(const RenderContext& context) const { return clock().accessibility(context); }
    std::vector<AnimationChannel> animationChannels(const RenderContext& context) const
    {
        return clock().animationChannels(context);
    }
    std::optional<Date> nextRedraw(const RenderContext& context) const { return clock().nextRedraw(context); }

private:
    ContentClock<Content> clock() const { return static_cast<const View&>(*this).readingClock(); }
};

} // namespace corla
