#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "FeatureDashboard/Model/HeroModel.h"

namespace FeatureDashboard {

/// The hero's own capsule for connection states: a symbol and a title on the inset fill
/// (a hairline edge and no fill under increased contrast). Keeps its ideal size.
struct ConnectionChip {
    ConnectionChipKind kind;

    std::string_view symbol() const;
    QString title() const;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

/// The hero's chip: the shared status chip or the connection chip.
corla::AnyView heroChipView(const HeroChip& chip);

/// The dashboard's large reading: the demo mark, the person's name and an ending sensor
/// above; then the reading with its chip, change and when it was measured, or the warm-up
/// gauge, or the placeholder before the first reading. Drawn for the render date; it does
/// not tick by itself (the dashboard redraws it on its schedule).
struct HeroSection {
    HeroModel model;
    /// The render date (local).
    corla::Date now = 0;

    /// The line about when the value was measured; none without a detail.
    std::optional<QString> detailText(const corla::RenderContext& context) const;
    /// The stack drawn, top to bottom.
    struct Parts {
        std::optional<corla::AnyView> header;
        std::vector<corla::AnyView> body;
    };
    Parts parts(const corla::RenderContext& context) const;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
    std::vector<corla::AnimationChannel> animationChannels(const corla::RenderContext& context) const;
};

} // namespace FeatureDashboard
