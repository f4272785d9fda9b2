#pragma once
// The dashboard window's root view is the module's chief type: users include it by the
// module path.
#include "FeatureDashboard/Window/DashboardView.h"
