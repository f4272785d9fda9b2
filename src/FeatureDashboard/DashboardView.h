#pragma once
// The dashboard window's root view is the module's chief type: users include it by the
// module path, with the window that holds it and its View menu.
#include "FeatureDashboard/Window/DashboardView.h"
#include "FeatureDashboard/Window/DashboardWindow.h"
