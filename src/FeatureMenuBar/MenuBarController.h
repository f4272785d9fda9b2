#pragma once
// The tray item's controller is the module's chief type: users include it by the module path.
#include "FeatureMenuBar/StatusItem/MenuBarController.h"
