#pragma once

#include "SnapshotKit/Scene/SnapshotScene.h"

#include <vector>

namespace SnapshotKit {

/// The dashboard window's scenes: every demo scenario, units and locale, contrast and
/// transparency, full pages with each statistics period, thin data, the wide layout, a
/// highlighted chart time, the 24-hour span, the minimum size, refreshing, demo, sensor
/// states, first reading, no readings, signed out, connecting and every failure. Each scene
/// pins the statistics period and keeps its choice in memory: the user's settings are never
/// read or written.
struct DashboardSnapshots {
    static std::vector<SnapshotScene> scenes();
};

} // namespace SnapshotKit
