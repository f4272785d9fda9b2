#pragma once
// The client is the module's chief type: users include it by the module path.
#include "LibreLinkUp/Client/LibreLinkUpClient.h"
