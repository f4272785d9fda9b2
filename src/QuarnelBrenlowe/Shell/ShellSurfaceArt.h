#pragma once

#include "FeatureSettings/Previews/SurfaceArt.h"

namespace QuarnelBrenlowe {

// The surfaces' own drawings for the settings and onboarding previews: the tray item's
// label, the live icon (or the plain application icon) and the widget's skins.
FeatureSettings::SurfaceArt surfaceArt();

} // namespace QuarnelBrenlowe
