#pragma once
// The settings are the module's chief type: users include them by the module path.
#include "CorlaEngine/Settings/AppSettings.h"
