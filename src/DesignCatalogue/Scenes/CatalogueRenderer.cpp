/*
 * Turns catalogue scenes into images and PNG files. writeAll walks scenes, appearances and scales
 * and calls render for each picture; render sets up a context, paints any wallpaper and then the
 * scene's content on top.
 */
#include "DesignCatalogue/Scenes/CatalogueRenderer.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "DesignCatalogue/Support/GallerySupport.h"

#include <QDir>
#include <QLinearGradient>

namespace corla::CatalogueRenderer {

// Uses the same galleryNow that the scene builders give their pages, so ages worked out from the
// context and from the pages agree.
RenderContext context(SceneAppearance appearance)
{
    RenderContext c;
    c.colorScheme = appearance == SceneAppearance::dark ? ColorScheme::dark : ColorScheme::light;
    c.now = galleryNow();
    c.isSnapshotRendering = true;
    return c;
}

namespace {
/// A calm two-colour wallpaper behind floating scenes, so glass has something to show.
void paintWallpaper(QPainter& painter, const QRectF& rect, SceneAppearance appearance)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    if (appearance == SceneAppearance::dark) {
        gradient.setColorAt(0, QColor(0x1E, 0x2A, 0x44));
        gradient.setColorAt(1, QColor(0x4A, 0x2A, 0x48));
    } else {
        gradient.setColorAt(0, QColor(0x9F, 0xC5, 0xE8));
        gradient.setColorAt(1, QColor(0xE8, 0xB4, 0xC8));
    }
    painter.fillRect(rect, gradient);
}
} // namespace

QImage render(const DesignScene& scene, SceneAppearance appearance, double scale)
{
    const RenderContext c = context(appearance);
    // Starts transparent; window scenes paint their own background, floating ones get the
    // wallpaper first. Layout stays in points at any scale: 1180 × 600 at 2 gives 2360 × 1200
    // pixels.
    QImage image = OffscreenRenderer::canvas(scene.size, scale, Qt::transparent);
    QPainter painter(&image);
    OffscreenRenderer::preparePainter(painter);
    const QRectF rect(QPointF(0, 0), scene.size);
    if (scene.chrome.kind == SceneChrome::Kind::floating) {
        paintWallpaper(painter, rect, appearance);
    }
    painter.setClipRect(rect);
    scene.content().paint(painter, rect, c);
    // Ends painting before the image is handed to the caller.
    painter.end();
    return image;
}

// A failed file is noted and the loop goes on. A scene with both appearances gives four files.
QStringList writeAll(const std::vector<DesignScene>& scenes, const QString& folder)
{
    QStringList failed;
    for (const DesignScene& scene : scenes) {
        for (SceneAppearance appearance : allSceneAppearances) {
            if (std::find(scene.appearances.begin(), scene.appearances.end(), appearance) == scene.appearances.end()) {
                continue;
            }
            // Reading data() without a length relies on rawValue returning string literals, which
            // end in a zero.
            const QString base = QDir(folder).filePath(scene.name + u'-' + QString::fromUtf8(rawValue(appearance).data()));
            for (const auto& [suffix, scale] : {std::pair{QStringLiteral(".png"), 1.0}, std::pair{QStringLiteral("@2x.png"), 2.0}}) {
                // Each scale is drawn afresh, not enlarged from the other.
                if (!OffscreenRenderer::writePng(render(scene, appearance, scale), base + suffix)) {
                    failed << base + suffix;
                }
            }
        }
    }
    return failed;
}

} // namespace corla::CatalogueRenderer
