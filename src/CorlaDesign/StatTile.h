#pragma once
// The statistic tiles are one of the module's chief views: users include them by the module path.
#include "CorlaDesign/Chart/Views/StatTile.h"
