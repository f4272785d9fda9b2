#pragma once

#include "CorlaDesign/Views/ErrorBanner.h"
#include "QuarnelBrenlowe/AlertDelivery/Notices/DashboardNotices.h"

namespace QuarnelBrenlowe {

/// One notice card as drawn: the symbol tile, the headline over the message, and the buttons
/// at the right, on the card surface (corner radius 14) that the error banner uses, so every
/// card above the dashboard looks alike. A view value; a ButtonHost makes its buttons
/// pressable.
struct NoticeCardView {
    static constexpr double tileSide = 36;
    static constexpr double cornerRadius = 14;

    NoticeCardModel card;
    /// The width laid out in when no container says (the card's text wraps inside it).
    double width = 640;

    struct Layout {
        QSizeF size;
        QRectF symbol;
        QRectF headline;
        QRectF message;
        std::vector<QRectF> buttons;
    };
    Layout layout(double width, const corla::RenderContext& context) const;
    std::vector<corla::PushButtonLook> buttonLooks(const corla::RenderContext& context) const;

    /// The tile's colours: the tone's band ink on its fill, or the primary text colour on the
    /// inset fill.
    QColor symbolColor(const corla::RenderContext& context) const;
    QColor tileColor(const corla::RenderContext& context) const;

    std::vector<corla::ViewButton> buttons(const QRectF& rect, const corla::RenderContext& context) const;
    double heightForWidth(double w, const corla::RenderContext& context) const
    {
        return layout(w, context).size.height();
    }
    QSizeF sizeThatFits(const corla::RenderContext& context) const { return layout(width, context).size; }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

} // namespace QuarnelBrenlowe
