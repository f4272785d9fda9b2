#pragma once
// The glucose store is the module's chief type: users include it by the module path.
#include "CorlaEngine/Store/GlucoseStore.h"
