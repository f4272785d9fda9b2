#pragma once

#include "FeatureBranding/AppIcon/AppIconView.h"
#include "FeatureSettings/Previews/SurfaceArt.h"

namespace QuarnelBrenlowe {

// The settings and onboarding previews, with the application's plain icon drawn by the
// icon's own code. Header-only, so that the snapshot tool and the tests hand the windows
// exactly what the application hands them without linking the application.
inline FeatureSettings::SurfaceArt surfaceArt()
{
    return FeatureSettings::SurfaceArt::standard(
        []() -> corla::AnyView { return FeatureBranding::AppIconView{}; });
}

} // namespace QuarnelBrenlowe
