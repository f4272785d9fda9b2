#pragma once

#include "SnapshotKit/Scene/SnapshotScene.h"

#include <QImage>
#include <QRect>
#include <QStringList>

#include <functional>
#include <iosfwd>
#include <optional>
#include <vector>

namespace SnapshotKit {

/// What the runner reads from its process arguments (element 0, the program, is ignored):
/// the output folder ("snapshots" when absent), a case-insensitive name filter (every scene
/// when absent; present but empty matches nothing), and `--settle-scale=F`, which shortens
/// or lengthens every settle time (options may stand anywhere).
struct RunnerArguments {
    QString folder = QStringLiteral("snapshots");
    std::optional<QString> filter;
    double settleScale = 1;

    static RunnerArguments parse(const QStringList& arguments);
};

/// What the runner asks of the screen when it captures a scene.
struct CaptureRequest {
    /// The window (with its frame) or, for a floating scene, the wallpaper window.
    QWidget* window = nullptr;
    /// The scene's own view (drawn by the runner when there is no screen to read).
    QWidget* content = nullptr;
    const SnapshotScene* scene = nullptr;
    SnapshotAppearance appearance = SnapshotAppearance::light;
};

/// Turns scenes into PNG files: for every scene that passes the filter and appearance (light
/// first, then dark) the scene on screen as `<name>-<appearance>.png` and its view drawn
/// off screen at 2 pixels per point as `<name>-<appearance>@2x.png`. Main thread only; needs
/// a QApplication. Each scene's windows are closed before the next one opens.
class SnapshotRunner {
public:
    /// Captures the on-screen picture; none when it could not.
    using Capture = std::function<std::optional<QImage>(const CaptureRequest&)>;

    SnapshotRunner(std::ostream& out, std::ostream& err);

    /// Renders the selected scenes and prints the written paths (one per line, light files
    /// first). Returns the process status: 0 when everything was written, 1 when no scene
    /// matched (nothing written), 2 when any folder, capture, scene or write failed (each
    /// failure named on one line of the error stream).
    int run(const std::vector<SnapshotScene>& scenes, const QStringList& arguments);

    /// Replaces the screen capture (tests).
    void setCapture(Capture capture) { capture_ = std::move(capture); }

    /// The scenes whose names contain the filter, case-insensitively, in list order.
    static std::vector<const SnapshotScene*> select(const std::vector<SnapshotScene>& scenes,
                                                    const std::optional<QString>& filter);
    /// Processes events on the main thread for that long (nothing when not positive).
    static void pump(double seconds);
    /// Processes events until the window's frame has kept its place and size for a moment
    /// (at most `limit` seconds), then a little longer for the window manager to draw it.
    static void waitForFrame(QWidget& window, double limit = 3);
    /// The standard capture: the screen's pixels under the window where a display server
    /// runs, else a composite the runner draws (a title bar over the content, or the
    /// wallpaper with the panel and its shadow).
    static std::optional<QImage> captureScreen(const CaptureRequest& request);
    /// Draws a widget at `scale` pixels per point, at `size` points.
    static QImage drawWidget(QWidget& widget, QSizeF size, double scale);
    /// Writes a PNG atomically (a synced temporary file, then a rename; a symbolic link at
    /// the path is replaced, never followed): never a truncated picture under the final name.
    static bool writePng(const QImage& image, const QString& path);
    /// The margin of wallpaper around a floating scene, on every side.
    static constexpr double wallpaperMargin = 56;

private:
    std::vector<QString> render(const SnapshotScene& scene, SnapshotAppearance appearance, const QString& folder,
                                double settleScale);
    void fail(const std::string& message);

    std::ostream& out_;
    std::ostream& err_;
    Capture capture_ = &SnapshotRunner::captureScreen;
    bool failed_ = false;
};

} // namespace SnapshotKit
