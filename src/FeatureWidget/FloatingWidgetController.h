#pragma once
// The desktop widget's controller is the module's chief type: the application includes it by
// the module path.
#include "FeatureWidget/Controller/FloatingWidgetController.h"
