#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/Settings/WidgetSize.h"
#include "CorlaEngine/Settings/WidgetSkin.h"
#include "FeatureWidget/State/WidgetFace.h"
#include "FeatureWidget/State/WidgetState.h"

#include <functional>

namespace FeatureWidget {

/// What a skin makes for one render: a view of the state, the face on show and the size it
/// lays itself out for. The view fills the whole panel (its background included).
using WidgetSkinFactory =
    std::function<corla::AnyView(const WidgetState& state, WidgetFace face, CorlaEngine::WidgetSize layout)>;

/// The skins the widget can wear, one per `WidgetSkin` setting (one left empty is the
/// shipped skin).
struct WidgetSkinCatalog {
    WidgetSkinFactory glass;
    WidgetSkinFactory lcd;
    /// The corner radius of the panel's shape (the window is cut to it where no compositing
    /// manager runs).
    double cornerRadius = 24;

    corla::AnyView make(CorlaEngine::WidgetSkin skin, const WidgetState& state, WidgetFace face,
                        CorlaEngine::WidgetSize layout) const;
};

/// The skins the application ships.
WidgetSkinCatalog standardWidgetSkins();

} // namespace FeatureWidget
