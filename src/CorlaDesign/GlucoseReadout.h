#pragma once
// The readout is the module's chief view: users include it by the module path.
#include "CorlaDesign/Views/GlucoseReadout.h"
