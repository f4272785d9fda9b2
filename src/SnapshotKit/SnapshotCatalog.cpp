/*
 * Joins the scene lists of the application's surfaces into one vector, which the snapshot tool
 * hands to its runner, by calling each scenes() in turn.
 */
#include "SnapshotKit/SnapshotCatalog.h"

#include "SnapshotKit/Branding/BrandingSnapshots.h"
#include "SnapshotKit/Catalogue/DesignSnapshots.h"
#include "SnapshotKit/Dashboard/DashboardSnapshots.h"
#include "SnapshotKit/MenuBar/MenuBarSnapshots.h"
#include "SnapshotKit/Settings/SettingsSnapshots.h"
#include "SnapshotKit/Widget/WidgetSnapshots.h"

namespace SnapshotKit {

std::vector<SnapshotScene> allSnapshotScenes()
{
    std::vector<SnapshotScene> all;
    const auto append = [&all](std::vector<SnapshotScene> list) {
        for (SnapshotScene& scene : list) {
            // The list is this lambda's own parameter, so its scenes can be moved out instead of
            // copied.
            all.push_back(std::move(scene));
        }
    };
    append(MenuBarSnapshots::scenes());
    append(SettingsSnapshots::scenes());
    append(WidgetSnapshots::scenes());
    append(BrandingSnapshots::scenes());
    append(DashboardSnapshots::scenes());
    append(DesignSnapshots::scenes());
    return all;
}

} // namespace SnapshotKit
