#pragma once

// Draws catalogue scenes to images and PNG files, without a window: the window scenes on
// their window colour, the floating scenes on a plain wallpaper.

#include "DesignCatalogue/Scenes/DesignSnapshots.h"

#include <QImage>

namespace corla::CatalogueRenderer {

/// The context a scene is drawn in: the appearance, the catalogue's moment, a snapshot.
RenderContext context(SceneAppearance appearance);
/// One scene in one appearance at `scale` pixels per point.
QImage render(const DesignScene& scene, SceneAppearance appearance, double scale);
/// Writes "<name>-<appearance>.png" (1×) and "<name>-<appearance>@2x.png" for every
/// appearance of every scene into `folder`; the names of the files it could not write.
QStringList writeAll(const std::vector<DesignScene>& scenes, const QString& folder);

} // namespace corla::CatalogueRenderer
