#include "SnapshotKit/Runner/SnapshotRunner.h"

#include "SnapshotKit/Runner/SnapshotTitleBar.h"
#include "SnapshotKit/Runner/SnapshotWallpaper.h"
#include "SnapshotKit/Runner/WindowManagerSync.h"

#include "CorlaEngine/AtomicFile.h"

#include "CorlaDesign/Widgets/Theme.h"
#include "Platform/Appearance.h"
#include "Platform/Session/TerminationSignals.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <ostream>
#include <stdexcept>

namespace SnapshotKit {

const char* const runnerUsage =
    "usage: quarnel-brenlowe-snapshots [OUTDIR] [FILTER] [--settle-scale=F] [--check]\n"
    "  OUTDIR            where the pictures go (default: snapshots, from the current folder)\n"
    "  FILTER            only scenes whose names contain it, in any letter case\n"
    "  --settle-scale=F  multiplies every scene's settle time (0.2 for a quick look)\n"
    "  --check           only checks the arguments, the selection and the folder\n"
    "exit status: 0 everything written, 1 no scene matched, 2 some pictures failed,\n"
    "3 the folder cannot be written, 4 arguments not understood, 128+N stopped by signal N\n";

namespace {

// The signal that stopped the run (0 while none did) and the event loop to leave at once.
int interruptedBy = 0;
QEventLoop* pumping = nullptr;

// How long the window manager may take to handle what was asked of it before a scene is
// given up: far beyond anything it takes even on a busy machine.
constexpr int windowManagerLimitMs = 10000;

// A settled window is captured until two captures agree: openbox may still be drawing the
// frame of a window that resized itself (black for a moment, at times for seconds), and Qt
// may still be sending the content. The captures are this far apart, and give up after this
// many (about three seconds).
constexpr double captureInterval = 0.05;
constexpr int captureLimit = 60;

bool hasScreenToRead() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

QPoint anchor()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    return area.topLeft() + QPoint(80, 80);
}

QSize whole(QSizeF size) { return {static_cast<int>(size.width()), static_cast<int>(size.height())}; }

QPainterPath roundedPath(const QRectF& rect, double radius)
{
    QPainterPath path;
    if (radius > 0) {
        path.addRoundedRect(rect, radius, radius);
    } else {
        path.addRect(rect);
    }
    return path;
}

// The shadow a compositing desktop gives a floating panel, drawn as soft layers.
void paintPanelShadow(QPainter& p, const QRectF& panel, double radius)
{
    p.save();
    p.setPen(Qt::NoPen);
    constexpr int layers = 14;
    for (int i = layers; i >= 1; --i) {
        const double spread = i * 1.4;
        const QRectF r = panel.adjusted(-spread, -spread + 6, spread, spread + 6);
        p.setBrush(QColor(0, 0, 0, static_cast<int>(9 * (1.0 - double(i) / (layers + 1)) + 2)));
        p.drawPath(roundedPath(r, radius + spread));
    }
    p.restore();
}

// The desktop behind a floating scene, with the panel's shadow where the panel will sit.
class WallpaperWindow final : public QWidget {
public:
    WallpaperWindow(Platform::ColorScheme scheme, QRectF panel, double radius, bool shadow)
        : scheme_(scheme), panel_(panel), radius_(radius), shadow_(shadow)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintSnapshotWallpaper(p, rect(), scheme_);
        if (shadow_) {
            paintPanelShadow(p, panel_, radius_);
        }
    }

private:
    Platform::ColorScheme scheme_;
    QRectF panel_;
    double radius_;
    bool shadow_;
};

// The floating panel's own backdrop: the slice of wallpaper it covers, so that a scene
// that leaves parts of itself clear shows the desktop there even without compositing.
class PanelBackdrop final : public QWidget {
public:
    PanelBackdrop(Platform::ColorScheme scheme, QRectF wallpaper) : scheme_(scheme), wallpaper_(wallpaper) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintSnapshotWallpaper(p, wallpaper_, scheme_);
    }

private:
    Platform::ColorScheme scheme_;
    QRectF wallpaper_;
};

// A window's title bar as the runner draws it where there is no window manager to ask.
QImage composeWindow(const QImage& content, const QString& title, SnapshotAppearance appearance)
{
    constexpr int bar = 30;
    const bool dark = appearance == SnapshotAppearance::dark;
    QImage image(content.width() + 2, content.height() + bar + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(dark ? QColor(0x1c, 0x1c, 0x1e) : QColor(0xc8, 0xc8, 0xcc));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect barRect(1, 1, content.width(), bar - 1);
    p.fillRect(barRect, dark ? QColor(0x2c, 0x2c, 0x2e) : QColor(0xeb, 0xeb, 0xed));
    p.setPen(dark ? QColor(0xe5, 0xe5, 0xe7) : QColor(0x1d, 0x1d, 0x1f));
    p.setFont(corla::widgets::Theme::font(corla::TextStyle::subheadline, corla::FontWeight::semibold));
    p.drawText(barRect, Qt::AlignCenter, title);
    // The close button at the right, as desktops draw it.
    const QPointF centre(barRect.right() - 16, barRect.center().y() + 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? QColor(0x48, 0x48, 0x4a) : QColor(0xd6, 0xd6, 0xd9));
    p.drawEllipse(centre, 8, 8);
    p.setPen(QPen(dark ? QColor(0xe5, 0xe5, 0xe7) : QColor(0x3a, 0x3a, 0x3c), 1.4));
    p.drawLine(centre + QPointF(-3, -3), centre + QPointF(3, 3));
    p.drawLine(centre + QPointF(-3, 3), centre + QPointF(3, -3));
    p.drawImage(QPoint(1, bar), content);
    p.end();
    return image;
}

} // namespace

RunnerArguments RunnerArguments::parse(const QStringList& arguments)
{
    RunnerArguments parsed;
    QStringList positional;
    const auto wrong = [&parsed](const QString& problem) {
        if (parsed.problem.isEmpty()) {
            parsed.problem = problem;
        }
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a.startsWith(QLatin1String("--settle-scale="))) {
            bool ok = false;
            const double scale = a.mid(15).toDouble(&ok);
            if (ok && std::isfinite(scale) && scale >= 0) {
                parsed.settleScale = scale;
            } else {
                wrong(QStringLiteral("not a settle scale: ") + a);
            }
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            parsed.help = true;
        } else if (a == QLatin1String("--check")) {
            parsed.check = true;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            // Scene names never start with a hyphen: this is a mistyped option, not a filter
            // (nor a folder to make).
            wrong(QStringLiteral("unknown option: ") + a);
        } else {
            positional.append(a);
        }
    }

    if (!positional.isEmpty()) {
        parsed.folder = positional[0];
    }
    if (positional.size() >= 2) {
        parsed.filter = positional[1];
    }
    return parsed;
}

SnapshotRunner::SnapshotRunner(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

SnapshotRunner::~SnapshotRunner() = default;

void SnapshotRunner::fail(const std::string& message)
{
    failed_ = true;
    err_ << message << '\n';
}

std::vector<const SnapshotScene*> SnapshotRunner::select(const std::vector<SnapshotScene>& scenes,
                                                         const std::optional<QString>& filter)
{
    std::vector<const SnapshotScene*> selected;
    for (const SnapshotScene& scene : scenes) {
        const QString name = QString::fromStdString(scene.name);
        if (!filter || (!filter->isEmpty() && name.contains(*filter, Qt::CaseInsensitive))) {
            selected.push_back(&scene);
        }
    }
    return selected;
}

void SnapshotRunner::pump(double seconds)
{
    if (!(seconds > 0) || interruptedBy != 0) {
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(std::ceil(seconds * 1000)), &loop, &QEventLoop::quit);
    QEventLoop* const outer = pumping;
    pumping = &loop;
    loop.exec();
    pumping = outer;
}

bool SnapshotRunner::prepareFolder(const QString& folder)
{
    if (!QDir().mkpath(folder)) {
        return false;
    }
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".snapshots-XXXXXX")));
    return probe.open();
}

QImage SnapshotRunner::drawWidget(QWidget& widget, QSizeF size, double scale)
{
    const QSize pixels(qRound(size.width() * scale), qRound(size.height() * scale));
    if (pixels.isEmpty()) {
        return {};
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

bool SnapshotRunner::writePng(const QImage& image, const QString& path)
{
    if (image.isNull()) {
        return false;
    }
    QImage pixels = image;
    pixels.setDevicePixelRatio(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !pixels.save(&buffer, "PNG")) {
        return false;
    }
    return CorlaEngine::AtomicFile::write(path, bytes).has_value();
}

bool SnapshotRunner::framePainted(const QImage& capture, QRect frame, QRect content)
{
    const int bar = std::min(content.top() - frame.top(), capture.height());
    if (bar <= 0 || capture.width() <= 0) {
        return true;
    }
    const QRgb first = capture.pixel(0, 0);
    for (int y = 0; y < bar; ++y) {
        for (int x = 0; x < capture.width(); ++x) {
            if (capture.pixel(x, y) != first) {
                return true;
            }
        }
    }
    return false;
}

std::optional<WindowManagerSync::Placement> SnapshotRunner::settleOnServer(QWidget& window, const std::string& scene)
{
    // A window that resized itself while it settled (a sign-in error showing) is sized and
    // framed anew by the window manager, in its own time: read the screen only once the window
    // manager has handled every request made for the window, and a further round changed
    // neither the window nor its frame on the server. Each round lets Qt take in what the
    // window manager did (a new size brings a new layout, which may ask for another size).
    const auto id = static_cast<std::uint32_t>(window.winId());
    std::optional<WindowManagerSync::Placement> placement;
    QSize asked;
    for (int round = 0; round < 10 && interruptedBy == 0; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (!sync_->catchUp(windowManagerLimitMs)) {
            fail("snapshot " + scene + ": the window manager did not answer within " +
                 std::to_string(windowManagerLimitMs / 1000) + " s");
            return std::nullopt;
        }
        QCoreApplication::processEvents();
        const std::optional<WindowManagerSync::Placement> now = sync_->placementOf(id);
        const QRect screen = window.screen() != nullptr ? window.screen()->geometry() : QRect();
        if (now && !screen.isEmpty() && !screen.contains(now->frame)) {
            // A window that changed while it settled (a sign-in error showing) at times ends
            // up at the screen's corner, its title bar above the screen: put it back.
            window.move(anchor());
        } else if (now && now->window != window.geometry()) {
            // Qt may take a late report of a former place or size for the window manager's
            // answer and not ask again: the window would stay there. Ask for it anew.
            sync_->configure(id, window.geometry());
        } else if (round > 0 && now && now == placement && window.size() == asked) {
            return now;
        }
        placement = now;
        asked = window.size();
    }
    if (interruptedBy == 0) {
        fail("snapshot " + scene + ": the window kept changing its place or size on the screen");
    }
    return std::nullopt;
}

std::optional<QImage> SnapshotRunner::settledCapture(CaptureRequest request)
{
    if (!sync_ || !sync_->available() || request.window == nullptr || request.content == nullptr ||
        request.scene == nullptr) {
        return capture_(request);
    }
    QWidget& window = *request.window;
    const std::optional<WindowManagerSync::Placement> placement = settleOnServer(window, request.scene->name);
    if (!placement) {
        return std::nullopt;
    }
    // The content, drawn at the size it has now and sent to the server ahead of the read on
    // the same connection.
    window.repaint();
    if (request.content->window() != &window) {
        request.content->window()->repaint();
    }
    const bool framed = !request.scene->isFloating();
    request.area = framed ? placement->frame : placement->window;
    const SteadyCapture steady = steadyCapture(
        [&] { return capture_(request); },
        [&](const QImage& shot) { return !framed || framePainted(shot, placement->frame, placement->window); },
        [this] {
            pump(captureInterval);
            sync_->catchUp(windowManagerLimitMs);
        },
        captureLimit, [] { return interruptedBy != 0; });
    const std::string limit = std::to_string(captureLimit) + " captures";
    switch (steady.problem) {
    case SteadyCapture::Problem::none:
    case SteadyCapture::Problem::noCapture:
        return steady.image;
    case SteadyCapture::Problem::neverPainted:
        fail("snapshot " + request.scene->name +
             ": the window manager left the frame unpainted (a black title bar) in " + limit);
        return std::nullopt;
    case SteadyCapture::Problem::neverAgreed:
        fail("snapshot " + request.scene->name + ": no two of " + limit + " of the screen agreed");
        return std::nullopt;
    }
    return std::nullopt;
}

SnapshotRunner::SteadyCapture SnapshotRunner::steadyCapture(const std::function<std::optional<QImage>()>& take,
                                                            const std::function<bool(const QImage&)>& painted,
                                                            const std::function<void()>& wait, int limit,
                                                            const std::function<bool()>& stop)
{
    SteadyCapture result;
    std::optional<QImage> previous;
    bool sawUnpainted = false;
    while (result.tries < limit) {
        if (result.tries > 0) {
            wait();
        }
        std::optional<QImage> shot = take();
        ++result.tries;
        if (!shot || shot->isNull()) {
            result.problem = SteadyCapture::Problem::noCapture;
            return result;
        }
        if (stop && stop()) {
            result.image = std::move(shot);
            return result;
        }
        if (!painted(*shot)) {
            // A frame still black agrees with nothing: the next painted one starts anew.
            sawUnpainted = true;
            previous.reset();
            continue;
        }
        sawUnpainted = false;
        if (previous && *previous == *shot) {
            result.image = std::move(shot);
            return result;
        }
        previous = std::move(shot);
    }
    result.problem = sawUnpainted ? SteadyCapture::Problem::neverPainted : SteadyCapture::Problem::neverAgreed;
    return result;
}

std::optional<QImage> SnapshotRunner::captureScreen(const CaptureRequest& request)
{
    if (request.window == nullptr || request.content == nullptr || request.scene == nullptr) {
        return std::nullopt;
    }
    if (hasScreenToRead()) {
        QScreen* screen = request.window->screen();
        if (screen == nullptr) {
            return std::nullopt;
        }
        const QRect frame = !request.area.isEmpty()            ? request.area
                            : request.scene->isFloating() ? request.window->geometry()
                                                          : request.window->frameGeometry();
        const QImage image = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
        if (image.isNull()) {
            return std::nullopt;
        }
        return image;
    }
    const QSizeF size = request.scene->size;
    if (const auto* chrome = std::get_if<WindowChrome>(&request.scene->chrome)) {
        if (drawsOwnHeaderBar(*chrome)) {
            return drawWidget(*request.window, request.window->size(), 1);
        }
        return composeWindow(drawWidget(*request.content, request.content->size(), 1), chrome->title,
                             request.appearance);
    }
    const auto& floating = std::get<FloatingChrome>(request.scene->chrome);
    QImage image = drawWidget(*request.window, request.window->size(), 1);
    if (image.isNull()) {
        return std::nullopt;
    }
    const QImage panel = drawWidget(*request.content->window(), size, 1);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF target(QPointF(wallpaperMargin, wallpaperMargin), size);
    p.setClipPath(roundedPath(target, floating.cornerRadius));
    p.drawImage(target.topLeft(), panel);
    p.end();
    return image;
}

std::vector<QString> SnapshotRunner::render(const SnapshotScene& scene, SnapshotAppearance appearance,
                                            const QString& folder, double settleScale)
{
    const QString base = QDir(folder).filePath(QString::fromStdString(scene.name) + QLatin1Char('-')
                                               + QString::fromUtf8(rawValue(appearance)));
    const std::string where = scene.name + " (" + std::string(rawValue(appearance)) + ")";
    Platform::AppearanceSettings look;
    look.colorScheme = colorScheme(appearance);
    Platform::ManualAppearanceSource source(look);
    const SnapshotEnvironment environment{appearance, &source};
    std::vector<QString> written;

    const auto keep = [&](const std::optional<QImage>& image, const QString& path, const char* what) {
        if (interruptedBy != 0) {
            return; // a scene cut short in its settle time is no picture to keep
        }
        if (!image || image->isNull()) {
            fail("snapshot " + where + ": the " + what + " could not be drawn");
        } else if (!writePng(*image, path)) {
            fail("snapshot " + where + ": could not write " + path.toStdString());
            // A full disk or a folder taken away fails every later scene too: stop.
            folderLost_ = folderLost_ || !prepareFolder(folder);
        } else {
            written.push_back(path);
        }
    };

    std::unique_ptr<QWidget> window;
    std::unique_ptr<QWidget> panel;
    try {
        const QPoint at = anchor();
        QWidget* content = nullptr;
        SnapshotTitleBar* titleBar = nullptr;
        if (const auto* chrome = std::get_if<WindowChrome>(&scene.chrome)) {
            window = std::make_unique<QWidget>();
            window->setWindowTitle(chrome->title);
            auto* layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            QSize size = whole(scene.size);
            if (drawsOwnHeaderBar(*chrome)) {
                window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
                titleBar = new SnapshotTitleBar(chrome->title, appearance);
                layout->addWidget(titleBar);
                size.rheight() += SnapshotTitleBar::barHeight;
            }
            std::unique_ptr<QWidget> view = scene.content(environment);
            if (!view) {
                throw std::runtime_error("the scene built no view");
            }
            content = view.release();
            layout->addWidget(content);
            window->resize(size);
            window->move(at);
            window->show();
            if (hasScreenToRead()) {
                window->raise();
                window->activateWindow();
            }
        } else {
            const auto& floating = std::get<FloatingChrome>(scene.chrome);
            const QRectF panelRect(QPointF(wallpaperMargin, wallpaperMargin), scene.size);
            window = std::make_unique<WallpaperWindow>(look.colorScheme, panelRect, floating.cornerRadius, floating.shadow);
            window->setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
            window->resize(whole(scene.size + QSizeF(2 * wallpaperMargin, 2 * wallpaperMargin)));
            window->move(at);
            window->show();
            const QSizeF full = scene.size + QSizeF(2 * wallpaperMargin, 2 * wallpaperMargin);
            panel = std::make_unique<PanelBackdrop>(look.colorScheme,
                                                    QRectF(QPointF(-wallpaperMargin, -wallpaperMargin), full));
            panel->setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
            auto* layout = new QVBoxLayout(panel.get());
            layout->setContentsMargins(0, 0, 0, 0);
            std::unique_ptr<QWidget> view = scene.content(environment);
            if (!view) {
                throw std::runtime_error("the scene built no view");
            }
            content = view.release();
            layout->addWidget(content);
            panel->resize(whole(scene.size));
            if (floating.cornerRadius > 0 && hasScreenToRead()) {
                // No compositing manager draws translucent corners: the window is cut to them.
                panel->setMask(QRegion(roundedPath(QRectF(QPointF(), scene.size), floating.cornerRadius)
                                           .toFillPolygon()
                                           .toPolygon()));
            }
            panel->move(at + QPoint(int(wallpaperMargin), int(wallpaperMargin)));
            panel->show();
            if (hasScreenToRead()) {
                panel->raise();
            }
        }
        pump(scene.settle * settleScale);
        if (titleBar != nullptr) {
            titleBar->matchContent(*content);
        }

        const QString screenPath = base + QStringLiteral(".png");
        keep(settledCapture(CaptureRequest{window.get(), content, &scene, appearance, QRect()}), screenPath,
             "screen capture");

        if (!scene.isFloating()) {
            // The view as it ended up: a window that sizes itself to its content differs
            // from the size it was opened at.
            keep(drawWidget(*content, content->size(), 2), base + QStringLiteral("@2x.png"), "view");
        } else {
            // A second, independent view on the wallpaper, without panel corners or shadow.
            const QSizeF full = scene.size + QSizeF(2 * wallpaperMargin, 2 * wallpaperMargin);
            auto composition = std::make_unique<SnapshotWallpaper>(look.colorScheme);
            composition->setAttribute(Qt::WA_DontShowOnScreen);
            composition->resize(whole(full));
            std::unique_ptr<QWidget> second = scene.content(environment);
            if (!second) {
                throw std::runtime_error("the scene built no view");
            }
            second->setParent(composition.get());
            second->setGeometry(QRect(QPoint(int(wallpaperMargin), int(wallpaperMargin)), whole(scene.size)));
            second.release();
            composition->show();
            pump(std::min(scene.settle * settleScale, 0.3));
            keep(drawWidget(*composition, full, 2), base + QStringLiteral("@2x.png"), "view");
            composition->hide();
        }
    } catch (const std::exception& e) {
        fail("snapshot " + where + ": " + e.what());
    }
    if (panel) {
        panel->hide();
    }
    if (window) {
        window->hide();
    }
    panel.reset();
    window.reset();
    // Work a scene cancels as it closes (a sign-in still waiting) ends on the event loop,
    // and views delete parts of themselves later: let both finish before the next scene.
    pump(0.05);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return written;
}

int SnapshotRunner::finish(const std::vector<QString>& written, std::size_t scenes, double seconds, int status)
{
    for (const QString& path : written) {
        out_ << path.toStdString() << '\n';
    }
    out_.flush();
    err_ << written.size() << " files from " << scenes << " scenes in " << QString::number(seconds, 'f', 1).toStdString()
         << " s\n";
    err_.flush();
    return status;
}

int SnapshotRunner::run(const std::vector<SnapshotScene>& scenes, const QStringList& arguments)
{
    QElapsedTimer clock;
    clock.start();
    failed_ = false;
    folderLost_ = false;
    interruptedBy = 0;
    const RunnerArguments args = RunnerArguments::parse(arguments);
    if (args.help) {
        out_ << runnerUsage;
        out_.flush();
        return RunStatus::done;
    }
    if (!args.problem.isEmpty()) {
        err_ << args.problem.toStdString() << '\n' << runnerUsage;
        err_.flush();
        return RunStatus::usage;
    }
    const std::vector<const SnapshotScene*> selected = select(scenes, args.filter);
    if (selected.empty()) {
        err_ << "No scenes matched.\n";
        err_.flush();
        return RunStatus::noMatch;
    }
    // Nothing is drawn when nothing could be kept: a run of every scene takes many minutes.
    if (!prepareFolder(args.folder)) {
        err_ << "snapshot: cannot write into the folder " << args.folder.toStdString() << '\n';
        err_.flush();
        return RunStatus::cannotWrite;
    }
    if (args.check) {
        return RunStatus::done;
    }

    Platform::TerminationSignals termination;
    QObject::connect(&termination, &Platform::TerminationSignals::terminationRequested, [](int number) {
        if (interruptedBy == 0) {
            interruptedBy = number;
        }
        if (pumping != nullptr) {
            pumping->quit();
        }
    });
    // Nothing that changes with the time a picture is taken at: a caret that does not blink,
    // and no pointer over a window to bring hover states or tooltips.
    QApplication::setCursorFlashTime(0);
    if (hasScreenToRead()) {
        sync_ = std::make_unique<WindowManagerSync>();
        sync_->parkPointer();
    }
    std::vector<QString> written;
    std::size_t drawn = 0;
    const auto stopped = [&] { return interruptedBy != 0 || folderLost_; };
    for (const SnapshotAppearance appearance : allSnapshotAppearances) {
        pump(0.2 * args.settleScale);
        for (const SnapshotScene* scene : selected) {
            if (stopped()) {
                break;
            }
            if (scene->rendersIn(appearance)) {
                for (QString& path : render(*scene, appearance, args.folder, args.settleScale)) {
                    written.push_back(std::move(path));
                }
                ++drawn;
            }
        }
    }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    if (interruptedBy != 0) {
        err_ << "snapshot: stopped by signal " << interruptedBy << " after " << drawn << " renderings\n";
        return finish(written, selected.size(), seconds, RunStatus::interrupted(interruptedBy));
    }
    if (folderLost_) {
        err_ << "snapshot: the folder " << args.folder.toStdString() << " no longer takes files; stopped\n";
        return finish(written, selected.size(), seconds, RunStatus::cannotWrite);
    }
    return finish(written, selected.size(), seconds, failed_ ? RunStatus::someFailed : RunStatus::done);
}

} // namespace SnapshotKit
