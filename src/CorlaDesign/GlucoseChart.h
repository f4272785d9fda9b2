#pragma once
// The glucose chart is one of the module's chief views: users include it by the module path.
#include "CorlaDesign/Chart/Views/GlucoseChart.h"
