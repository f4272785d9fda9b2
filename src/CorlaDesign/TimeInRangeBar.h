#pragma once
// The time-in-range bar is one of the module's chief views: users include it by the module path.
#include "CorlaDesign/Chart/Views/TimeInRangeBar.h"
