#pragma once

#include "SnapshotKit/Runner/WindowManagerSync.h"
#include "SnapshotKit/Scene/SnapshotScene.h"

#include <QImage>
#include <QRect>
#include <QStringList>

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <vector>

namespace SnapshotKit {

/// What the runner reads from its process arguments (element 0, the program, is ignored):
/// the output folder ("snapshots" when absent; a relative one is taken from the current
/// folder), a case-insensitive name filter (every scene when absent; present but empty
/// matches nothing), and the options, which may stand anywhere: `--settle-scale=F` shortens
/// or lengthens every settle time, `--check` stops once the selection and the folder are
/// known to be good (nothing drawn), `--help` asks for the usage. Any other option, or a
/// settle scale that is not a number of zero or more, is a usage error.
struct RunnerArguments {
    QString folder = QStringLiteral("snapshots");
    std::optional<QString> filter;
    double settleScale = 1;
    bool check = false;
    bool help = false;
    /// What is wrong with the arguments; empty when nothing is.
    QString problem;

    static RunnerArguments parse(const QStringList& arguments);
};

/// The runner's process statuses.
namespace RunStatus {
/// Every picture was written.
inline constexpr int done = 0;
/// No scene matched the filter; nothing was written.
inline constexpr int noMatch = 1;
/// Some pictures could not be drawn or written (each named on the error stream); the rest were.
inline constexpr int someFailed = 2;
/// The output folder cannot be made or written into; the run stopped before or at that point.
inline constexpr int cannotWrite = 3;
/// The arguments were not understood (the usage is printed on the error stream).
inline constexpr int usage = 4;
/// Interrupted by SIGINT or SIGTERM: 128 plus the signal's number, as a shell reports it.
inline constexpr int interrupted(int signalNumber) { return 128 + signalNumber; }
} // namespace RunStatus

/// The runner's usage text, as `--help` prints it.
extern const char* const runnerUsage;

/// What the runner asks of the screen when it captures a scene.
struct CaptureRequest {
    /// The window (with its frame) or, for a floating scene, the wallpaper window.
    QWidget* window = nullptr;
    /// The scene's own view (drawn by the runner when there is no screen to read).
    QWidget* content = nullptr;
    const SnapshotScene* scene = nullptr;
    SnapshotAppearance appearance = SnapshotAppearance::light;
    /// The screen rectangle to read, as the display server has the window and its frame;
    /// empty where the runner knows no better than the window's own geometry.
    QRect area;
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
    ~SnapshotRunner();
    SnapshotRunner(const SnapshotRunner&) = delete;
    SnapshotRunner& operator=(const SnapshotRunner&) = delete;

    /// Renders the selected scenes and prints the written paths (one per line, light files
    /// first). Checks before it draws anything: the arguments, the selection, and that the
    /// output folder can be made and written into. SIGINT and SIGTERM stop the run after the
    /// scene being drawn; the paths written until then are still printed. Returns one of
    /// `RunStatus` (failures named on the error stream, one a line).
    int run(const std::vector<SnapshotScene>& scenes, const QStringList& arguments);

    /// Replaces the screen capture (tests).
    void setCapture(Capture capture) { capture_ = std::move(capture); }

    /// The scenes whose names contain the filter, case-insensitively, in list order.
    static std::vector<const SnapshotScene*> select(const std::vector<SnapshotScene>& scenes,
                                                    const std::optional<QString>& filter);
    /// Processes events on the main thread for that long (nothing when not positive), or until
    /// the run is interrupted.
    static void pump(double seconds);
    /// Makes the folder with its parents and proves it takes a file (a temporary one, removed
    /// again): whether pictures can be written there.
    static bool prepareFolder(const QString& folder);
    /// Whether the frame around a window's content, in a capture of the window with its
    /// frame, has been painted: its title bar is not one plain colour (a frame the window
    /// manager has not drawn yet is black). True for a window without a frame.
    static bool framePainted(const QImage& capture, QRect frame, QRect content);
    /// What `steadyCapture` ended with: the picture, or why there is none.
    struct SteadyCapture {
        enum class Problem { none, noCapture, neverPainted, neverAgreed };
        std::optional<QImage> image;
        Problem problem = Problem::none;
        /// Captures taken.
        int tries = 0;
    };
    /// Captures until two captures in a row agree pixel for pixel, both with their frame
    /// painted, calling `wait` between two captures; at most `limit` captures. A capture
    /// that fails ends it at once; so does `stop` (the run interrupted), with the last capture.
    static SteadyCapture steadyCapture(const std::function<std::optional<QImage>()>& take,
                                       const std::function<bool(const QImage&)>& painted,
                                       const std::function<void()>& wait, int limit,
                                       const std::function<bool()>& stop = {});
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
    std::optional<QImage> settledCapture(CaptureRequest request);
    std::optional<WindowManagerSync::Placement> settleOnServer(QWidget& window, const std::string& scene);
    void fail(const std::string& message);
    int finish(const std::vector<QString>& written, std::size_t scenes, double seconds, int status);

    std::ostream& out_;
    std::ostream& err_;
    Capture capture_ = &SnapshotRunner::captureScreen;
    /// Where a display server runs: the connection that waits for its window manager.
    std::unique_ptr<WindowManagerSync> sync_;
    bool failed_ = false;
    bool folderLost_ = false;
};

} // namespace SnapshotKit
