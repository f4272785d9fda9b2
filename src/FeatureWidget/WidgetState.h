#pragma once
// The widget's view model is a chief type of the module: skins include it by the module path.
#include "FeatureWidget/State/WidgetState.h"
#include "FeatureWidget/State/WidgetTexts.h"
