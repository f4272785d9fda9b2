#pragma once

#include "SnapshotKit/Branding/BrandingGallery.h"
#include "SnapshotKit/Scene/SnapshotScene.h"

#include <vector>

namespace SnapshotKit {

/// The application icon and live tile scenes: the icon at full size and at every iconset
/// size, the icon and live tiles in a mock dock, the tile grids and the store-driven tile.
struct BrandingSnapshots {
    static std::vector<SnapshotScene> scenes();
    /// The eight titled stores of the in-app page, staged at `now`.
    static std::vector<BrandingGallery::InAppCase> inAppCases(corla::Date now);
};

} // namespace SnapshotKit
