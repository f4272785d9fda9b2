#pragma once

#include "CorlaDesign/Widgets/ChromeStyle.h"
#include "CorlaDesign/Widgets/InlineNotice.h"
#include "CorlaDesign/Widgets/SymbolGlyphs.h"
#include "CorlaDesign/Widgets/Theme.h"
#include "CorlaDesign/Widgets/Widgets.h"

// The sign-in form, the onboarding and the settings window are built from the design
// module's widget kit; its names read here as if they were this module's own.
namespace FeatureSettings {
using namespace corla::widgets;
}
