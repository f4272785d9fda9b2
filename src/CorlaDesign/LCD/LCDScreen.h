#pragma once

#include "CorlaDesign/LCD/LCDLegendText.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <optional>

namespace corla {

/// Lays any LCD content out on a screen: the content stretched to the space offered and,
/// when there is one, a caption in the screen's ink at the trailing edge below it.
template <ReadingView Content>
struct LCDScreen {
    std::optional<QString> caption;
    LCDStyle style = LCDStyle::lemon();
    Content content;

    static constexpr double top = 4;
    static constexpr double spacing = 2;
    static constexpr double captionSize = 9.5;
    static constexpr double captionTrailing = 8;

    double bottom() const { return caption ? 7 : 4; }
    LCDLegendText captionText() const { return {caption.value_or(QString()), style, captionSize, false}; }

    QSizeF sizeThatFits(const RenderContext& c) const
    {
        const QSizeF inner = content.sizeThatFits(c);
        double height = top + inner.height() + bottom();
        double width = inner.width();
        if (caption) {
            const QSizeF text = captionText().sizeThatFits(c);
            height += spacing + text.height();
            width = std::max(width, text.width() + captionTrailing);
        }
        return {width, height};
    }

    /// Where the content goes inside `rect`, and the caption's line (empty without one).
    std::pair<QRectF, QRectF> layout(const QRectF& rect, const RenderContext& c) const
    {
        const QRectF inner = rect.adjusted(0, top, 0, -bottom());
        if (!caption) {
            return {inner, QRectF()};
        }
        const QSizeF text = captionText().sizeThatFits(c);
        const QRectF line(inner.right() - captionTrailing - text.width(), inner.bottom() - text.height(),
                          text.width(), text.height());
        return {inner.adjusted(0, 0, 0, -(text.height() + spacing)), line};
    }

    void paint(QPainter& p, const QRectF& rect, const RenderContext& c) const
    {
        const auto [inner, line] = layout(rect, c);
        content.paint(p, inner, c);
        if (caption) {
            captionText().paint(p, line, c);
        }
    }

    /// The caption is not read: the content speaks for the screen.
    AccessibleText accessibility(const RenderContext& c) const { return content.accessibility(c); }
    std::optional<Date> nextRedraw(const RenderContext& c) const { return detail::nextRedraw(content, c); }
};

} // namespace corla
