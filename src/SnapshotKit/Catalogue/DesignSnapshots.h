#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "SnapshotKit/Scene/SnapshotScene.h"

#include <functional>
#include <vector>

namespace SnapshotKit {

/// The design catalogue's 21 pages as scenes, light and dark, each settled for a second.
/// Every read builds the list again; no page is built until a scene is rendered.
struct DesignSnapshots {
    static std::vector<SnapshotScene> scenes();
};

/// A scene's content made from a page builder: the page at exactly `size`, at its
/// top-leading corner, on the window colour of the appearance when `fillsWindow`, and with
/// no background otherwise. The page is built anew, at the catalogue's moment, on every call.
SnapshotScene::Builder framedScene(std::function<corla::AnyView()> gallery, QSizeF size, bool fillsWindow);

} // namespace SnapshotKit
