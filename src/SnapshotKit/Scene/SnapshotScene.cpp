/*
 * Supplies the appearance settings for one rendering and wraps a scene's builder so that its
 * widget carries the snapshot mark. The drawing context is derived from those same settings, so
 * the two agree.
 */
#include "SnapshotKit/Scene/SnapshotScene.h"

#include "Platform/Appearance.h"

#include <QVariant>

#include <algorithm>

namespace SnapshotKit {

Platform::AppearanceSettings SnapshotEnvironment::settings() const
{
    if (appearanceSource) {
        return appearanceSource->current();
    }
    // Without a source, only the colour scheme is set; the rest keeps its defaults.
    Platform::AppearanceSettings s;
    s.colorScheme = colorScheme(appearance);
    return s;
}

corla::RenderContext SnapshotEnvironment::context() const
{
    corla::RenderContext c;
    c.apply(settings());
    c.isSnapshotRendering = true;
    return c;
}

SnapshotScene::SnapshotScene(std::string name_, QSizeF size_, SnapshotChrome chrome_,
                             std::vector<SnapshotAppearance> appearances_, double settle_, Builder builder)
    : name(std::move(name_)), size(size_), chrome(std::move(chrome_)), appearances(std::move(appearances_)),
      settle(settle_)
{
    // The wrapper owns the builder, so it can run long after this constructor; a null widget is
    // passed on unmarked.
    content = [builder = std::move(builder)](const SnapshotEnvironment& environment) -> std::unique_ptr<QWidget> {
        std::unique_ptr<QWidget> view = builder(environment);
        if (view) {
            view->setProperty(corla::snapshotRenderingProperty, true);
        }
        return view;
    };
}

bool SnapshotScene::rendersIn(SnapshotAppearance appearance) const
{
    return std::find(appearances.begin(), appearances.end(), appearance) != appearances.end();
}

bool isValidSceneName(const std::string& name)
{
    // The empty check is needed because all_of is true for an empty range.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

} // namespace SnapshotKit
