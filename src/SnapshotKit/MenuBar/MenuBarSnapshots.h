#pragma once

#include "SnapshotKit/Scene/SnapshotScene.h"

#include <vector>

namespace SnapshotKit {

/// The tray's scenes: the label grids, backgrounds and pixels, the popover under the panel,
/// and the popover alone in every state the scenarios, the sensor, the connection and the
/// account can produce. Every read builds the list again.
struct MenuBarSnapshots {
    static std::vector<SnapshotScene> scenes();
};

} // namespace SnapshotKit
