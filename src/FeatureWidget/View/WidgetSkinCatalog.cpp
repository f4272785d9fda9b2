#include "FeatureWidget/View/WidgetSkinCatalog.h"

#include "FeatureWidget/View/PlainWidgetFace.h"

namespace FeatureWidget {

corla::AnyView WidgetSkinCatalog::make(CorlaEngine::WidgetSkin skin, const WidgetState& state, WidgetFace face,
                                       CorlaEngine::WidgetSize layout) const
{
    const WidgetSkinFactory& factory = skin == CorlaEngine::WidgetSkin::lcd ? lcd : glass;
    if (factory) {
        return factory(state, face, layout);
    }
    return PlainWidgetFace{state, face, layout, cornerRadius};
}

WidgetSkinCatalog standardWidgetSkins()
{
    // Both settings show the plain face until the glass and LCD skins are part of the build.
    return WidgetSkinCatalog{};
}

} // namespace FeatureWidget
