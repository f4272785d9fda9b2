#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaDesign/Views/ErrorBanner.h"
#include "FeatureMenuBar/Popover/PopoverTexts.h"

#include <functional>
#include <vector>

namespace FeatureMenuBar {

/// A centred message in place of the reading: a symbol, a title, a line of explanation and,
/// where the user can act, one prominent button (or a small progress indicator while
/// connecting). Texts wrap; nothing is cut.
struct PopoverMessage {
    PopoverTexts::Message message;
    /// Runs the button's command.
    std::function<void(PopoverCommand)> perform;
    /// A line under the block (the signed-out body's medical notice).
    std::optional<QString> footnote;
    double width = 360;

    struct Layout {
        QRectF symbol;
        QRectF title;
        QRectF message;
        QRectF action;
        QRectF footnote;
        double height = 0;
    };
    Layout layout(double width, const corla::RenderContext& context) const;

    std::vector<corla::ViewButton> buttons(const QRectF& rect, const corla::RenderContext& context) const;
    double heightForWidth(double w, const corla::RenderContext& context) const { return layout(w, context).height; }

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
    std::vector<corla::AnimationChannel> animationChannels(const corla::RenderContext& context) const;
};

} // namespace FeatureMenuBar
