#pragma once

#include "SnapshotKit/Scene/SnapshotScene.h"

#include <vector>

namespace SnapshotKit {

/// Every scene list joined in the order the snapshots are produced: menu bar, settings and
/// onboarding, widget, branding, dashboard, design catalogue. Reading it builds no view.
std::vector<SnapshotScene> allSnapshotScenes();

} // namespace SnapshotKit
