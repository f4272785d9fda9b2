#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/Settings/WidgetSize.h"
#include "CorlaEngine/Settings/WidgetSkin.h"
#include "FeatureWidget/State/WidgetFace.h"
#include "FeatureWidget/State/WidgetState.h"
#include "FeatureWidget/View/WidgetSkinCatalog.h"

namespace FeatureWidget {

/// What the widget's window shows at one render: the chosen skin over the state, for the face
/// on show and the size the skin lays itself out for. A change of skin cross-fades the two
/// skins, a change of layout cross-fades the two layouts of the skin, and the skin's own
/// channels (its face change, its urgent blend, a working indicator) run through the host.
struct WidgetStage {
    WidgetSkinCatalog skins;
    WidgetState state;
    WidgetFace face = WidgetFace::value;
    CorlaEngine::WidgetSkin skin = CorlaEngine::WidgetSkin::glass;
    CorlaEngine::WidgetSize layout = CorlaEngine::WidgetSize::small;
    /// How the latest change of `layout` moves: the relayout spring after growing, the short
    /// ease-out when shrinking.
    corla::Corla::Animation layoutAnimation;

    /// The animation of a relayout to `size`.
    static corla::Corla::Animation relayout(CorlaEngine::WidgetSize size);

    static QString skinChannel() { return QStringLiteral("widget.skin"); }
    static QString layoutChannel() { return QStringLiteral("widget.layout"); }

    /// The skin's view of the state (the face shown only for a reading).
    corla::AnyView skinView(CorlaEngine::WidgetSkin which, CorlaEngine::WidgetSize size) const;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    /// The widget view speaks for the whole widget: the stage says nothing itself.
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
    std::vector<corla::AnimationChannel> animationChannels(const corla::RenderContext& context) const;
    QString helpText(const corla::RenderContext& context) const;
};

} // namespace FeatureWidget
