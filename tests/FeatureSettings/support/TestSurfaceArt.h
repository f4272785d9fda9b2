#pragma once

#include "QuarnelBrenlowe/Shell/ShellSurfaceArt.h"

namespace FeatureSettingsTests {

/// The surfaces' own drawings, wired as the application shell wires them.
using QuarnelBrenlowe::surfaceArt;

} // namespace FeatureSettingsTests
