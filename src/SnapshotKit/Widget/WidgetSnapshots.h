#pragma once

#include "SnapshotKit/Scene/SnapshotScene.h"

#include <vector>

namespace SnapshotKit {

/// The floating widget's scenes: both skins at both sizes in the demo scenarios on every
/// face, in mmol/L, signed out, in demo mode, in the connection and account failures, with a
/// sensor warming up or ended, and the glass skin under reduced transparency and increased
/// contrast. Every read builds the list again; no view or store is built until rendering.
struct WidgetSnapshots {
    static std::vector<SnapshotScene> scenes();
};

} // namespace SnapshotKit
