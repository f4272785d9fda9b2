#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/Settings/WidgetSize.h"
#include "FeatureWidget/State/WidgetMessage.h"

namespace FeatureWidget {

/// What fills the glass pane without a reading: a symbol with a title and an optional
/// detail line (after a working indicator while the system is busy), arranged for the
/// widget's size, and the demo tag in the top trailing corner in demo mode.
struct GlassMessage {
    WidgetMessage message;
    CorlaEngine::WidgetSize size = CorlaEngine::WidgetSize::small;
    bool isDemo = false;

    static constexpr QSizeF symbolFrame{44, 40};
    static constexpr double textSpacing = 3;
    static constexpr double detailSpacing = 5;

    bool isMedium() const { return size == CorlaEngine::WidgetSize::medium; }
    double symbolPointSize() const { return isMedium() ? 32 : 28; }
    static corla::CorlaFont titleFont();
    static corla::CorlaFont detailFont();

    struct Layout {
        QRectF symbolFrame;
        QRectF symbol;
        QRectF title;
        /// Empty without a detail.
        QRectF indicator;
        QRectF detail;
        QRectF demoTag;
    };
    Layout layout(const QRectF& rect, const corla::RenderContext& context) const;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
    std::vector<corla::AnimationChannel> animationChannels(const corla::RenderContext& context) const;
};

/// The capsule at the end of a reading's footer saying that the data source needs the
/// user: the error's symbol and a short title, or the symbol alone where the footer has no
/// room; the error's headline is its tooltip.
struct AttentionChip {
    corla::CorlaError error;
    QString title;

    static constexpr double spacing = 4;
    static constexpr double horizontalInset = 7;
    static constexpr double verticalInset = 3;

    static corla::CorlaFont font();
    /// The full form (symbol and title) or the compact one (symbol alone).
    QSizeF formSize(bool full) const;
    /// The full form when it fits in `width`, else the compact one.
    bool fitsFull(double width) const { return formSize(true).width() <= width; }

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    /// Draws the form that fits `rect`'s width, at its own size, at the rectangle's trailing
    /// edge.
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
    QString helpText(const corla::RenderContext& context) const;
};

} // namespace FeatureWidget
