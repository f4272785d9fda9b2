#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaDesign/Views/ErrorBanner.h"

#include <QString>

#include <vector>

namespace FeatureDashboard {

/// One notice that is not an error: its symbol, then its headline over its message, both
/// wrapping as far as they need, on a card of radius 14. Read as one element.
struct NoticeBanner {
    static constexpr double cornerRadius = 14;
    static constexpr double symbolFrame = 36;
    static constexpr double symbolSize = 16;

    QString symbol;
    QString headline;
    QString message;
    /// The width it lays out in when asked for its size.
    double width = 480;

    struct Layout {
        QSizeF size;
        QRectF symbol;
        QRectF headline;
        QRectF message;
    };
    Layout layout(double width) const;
    double heightForWidth(double w, const corla::RenderContext&) const { return layout(w).size.height(); }
    std::vector<corla::ViewButton> buttons(const QRectF&, const corla::RenderContext&) const { return {}; }

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

} // namespace FeatureDashboard
