#include "FeatureWidget/View/WidgetSkinCatalog.h"

#include "FeatureWidget/Skins/Glass/GlassWidget.h"
#include "FeatureWidget/Skins/LCD/LCDWidget.h"

namespace FeatureWidget {

corla::AnyView WidgetSkinCatalog::make(CorlaEngine::WidgetSkin skin, const WidgetState& state, WidgetFace face,
                                       CorlaEngine::WidgetSize layout) const
{
    const WidgetSkinFactory& factory = skin == CorlaEngine::WidgetSkin::lcd ? lcd : glass;
    if (factory) {
        return factory(state, face, layout);
    }
    // A catalog that leaves a skin out wears the shipped one in its place.
    if (skin == CorlaEngine::WidgetSkin::lcd) {
        return LCDWidget{state, face, layout};
    }
    return GlassWidget{state, face, layout};
}

WidgetSkinCatalog standardWidgetSkins()
{
    WidgetSkinCatalog catalog;
    catalog.glass = [](const WidgetState& state, WidgetFace face, CorlaEngine::WidgetSize layout) -> corla::AnyView {
        // The view hands the glass no compositing flag: without a compositing manager it
        // draws in a context with Reduce Transparency on, which gives the same solid pane.
        return GlassWidget{state, face, layout};
    };
    catalog.lcd = [](const WidgetState& state, WidgetFace face, CorlaEngine::WidgetSize layout) -> corla::AnyView {
        return LCDWidget{state, face, layout};
    };
    catalog.cornerRadius = GlassWidget::cornerRadius;
    return catalog;
}

} // namespace FeatureWidget
