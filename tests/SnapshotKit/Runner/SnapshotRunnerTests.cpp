// The runner: what it selects, the files it writes and their pixel sizes, the order it
// lists them in, and the status it ends with.
#include "SnapshotKit/Runner/SnapshotRunner.h"
#include "SnapshotKit/Runner/SnapshotTitleBar.h"
#include "SnapshotKit/Runner/WindowManagerSync.h"

#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QImageReader>
#include <QLabel>

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

using namespace SnapshotKit;

namespace {

std::vector<SnapshotAppearance> both() { return {SnapshotAppearance::light, SnapshotAppearance::dark}; }

SnapshotScene plain(std::string name, QSizeF size, SnapshotChrome chrome, std::vector<SnapshotAppearance> appearances,
                    int* builds = nullptr)
{
    return SnapshotScene(std::move(name), size, std::move(chrome), std::move(appearances), 0,
                         [builds](const SnapshotEnvironment& environment) {
                             if (builds) {
                                 ++*builds;
                             }
                             auto label = std::make_unique<QLabel>(
                                 environment.appearance == SnapshotAppearance::dark ? "dark" : "light");
                             label->setAutoFillBackground(true);
                             return label;
                         });
}

struct RunResult {
    int status = -1;
    std::vector<std::string> paths;
    std::string errors;
};

RunResult runScenes(const std::vector<SnapshotScene>& scenes, QStringList arguments, SnapshotRunner::Capture capture = {})
{
    std::ostringstream out;
    std::ostringstream err;
    SnapshotRunner runner(out, err);
    if (capture) {
        runner.setCapture(std::move(capture));
    }
    arguments.prepend(QStringLiteral("snapshots"));
    RunResult r;
    r.status = runner.run(scenes, arguments);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        r.paths.push_back(line);
    }
    r.errors = err.str();
    return r;
}

QSize pixels(const std::string& path) { return QImageReader(QString::fromStdString(path)).size(); }

} // namespace

TEST(SnapshotRunner, ArgumentsAndSelection)
{
    struct Case {
        QStringList arguments;
        QString folder;
        std::optional<QString> filter;
        double settleScale;
    };
    const std::vector<Case> cases{
        {{"x"}, "snapshots", std::nullopt, 1},
        {{"x", "out"}, "out", std::nullopt, 1},
        {{"x", "out", "POP", "ignored"}, "out", "POP", 1},
        {{"x", "--settle-scale=0.25", "out", ""}, "out", "", 0.25},
    };
    for (const Case& c : cases) {
        const RunnerArguments a = RunnerArguments::parse(c.arguments);
        EXPECT_EQ(a.folder, c.folder) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(a.filter, c.filter) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(a.settleScale, c.settleScale) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(a.problem.isEmpty()) << a.problem.toStdString();
    }
    // An option is never taken for a folder or a filter.
    const RunnerArguments help = RunnerArguments::parse({"x", "--help", "out"});
    EXPECT_TRUE(help.help);
    EXPECT_EQ(help.filter, std::nullopt);
    EXPECT_TRUE(RunnerArguments::parse({"x", "out", "--check"}).check);
    for (const QStringList& bad : {QStringList{"x", "--hlep"}, QStringList{"x", "out", "-v"},
                                   QStringList{"x", "--settle-scale=nope"}, QStringList{"x", "--settle-scale=-1"}}) {
        EXPECT_FALSE(RunnerArguments::parse(bad).problem.isEmpty()) << bad.join(' ').toStdString();
    }

    std::vector<SnapshotScene> scenes;
    for (const char* name : {"popover-signed-out", "label-color", "popover-steady"}) {
        scenes.push_back(plain(name, {10, 10}, FloatingChrome{}, both()));
    }
    const auto names = [&](const std::optional<QString>& filter) {
        std::vector<std::string> n;
        for (const SnapshotScene* s : SnapshotRunner::select(scenes, filter)) {
            n.push_back(s->name);
        }
        return n;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(std::nullopt), (V{"popover-signed-out", "label-color", "popover-steady"}));
    EXPECT_EQ(names(QStringLiteral("POPOVER")), (V{"popover-signed-out", "popover-steady"}));
    EXPECT_EQ(names(QStringLiteral("signed")), (V{"popover-signed-out"}));
    EXPECT_EQ(names(QStringLiteral("")), V{});
}

TEST(SnapshotRunner, NothingMatchedEndsWithOneAndWritesNothing)
{
    TestSupport::TemporaryFolder folder;
    const QString out = folder.file("out");
    const std::vector<SnapshotScene> scenes{plain("popover-steady", {10, 10}, FloatingChrome{}, both())};
    for (const QString& filter : {QStringLiteral("widget"), QString()}) {
        const RunResult r = runScenes(scenes, {out, filter});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, "No scenes matched.\n");
        EXPECT_TRUE(r.paths.empty());
        EXPECT_FALSE(QDir(out).exists());
    }
}

TEST(SnapshotRunner, FilesSizesAndOrder)
{
    TestSupport::TemporaryFolder folder;
    int floatingBuilds = 0;
    int windowBuilds = 0;
    const std::vector<SnapshotScene> scenes{
        plain("float", {980, 600}, FloatingChrome{24, true}, both(), &floatingBuilds),
        plain("win", {900, 440}, WindowChrome{"Settings", WindowChrome::ToolbarStyle::unified}, both(), &windowBuilds),
        plain("darkonly", {20, 10}, FloatingChrome{}, {SnapshotAppearance::dark, SnapshotAppearance::dark}),
        plain("never", {20, 10}, FloatingChrome{}, {}),
    };
    const QString out = folder.file("nested/out");
    const RunResult r = runScenes(scenes, {out});
    ASSERT_EQ(r.status, 0) << r.errors;
    const auto path = [&](const char* name) { return QDir(out).filePath(name).toStdString(); };
    EXPECT_EQ(r.paths, (std::vector<std::string>{
                           path("float-light.png"), path("float-light@2x.png"), path("win-light.png"),
                           path("win-light@2x.png"), path("float-dark.png"), path("float-dark@2x.png"),
                           path("win-dark.png"), path("win-dark@2x.png"), path("darkonly-dark.png"),
                           path("darkonly-dark@2x.png")}));
    // A floating scene sits in 56 points of wallpaper on every side.
    EXPECT_EQ(pixels(path("float-light.png")), QSize(1092, 712));
    EXPECT_EQ(pixels(path("float-dark@2x.png")), QSize(2184, 1424));
    EXPECT_EQ(pixels(path("win-light@2x.png")), QSize(1800, 880));
    // A unified window has no window-manager frame: its own header bar, drawn in the
    // content's colour, sits over the content.
    EXPECT_EQ(pixels(path("win-dark.png")), QSize(900, 440 + SnapshotTitleBar::barHeight));
    const QImage unified(QString::fromStdString(path("win-dark.png")));
    EXPECT_EQ(unified.pixel(4, 4), unified.pixel(4, SnapshotTitleBar::barHeight + 4));
    // A floating scene is built twice per appearance, a window once.
    EXPECT_EQ(floatingBuilds, 4);
    EXPECT_EQ(windowBuilds, 2);
    // Written through temporary files: nothing else is left in the folder.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 10);
}

TEST(SnapshotRunner, FailuresAreReportedAndEndWithTwo)
{
    TestSupport::TemporaryFolder folder;
    const std::vector<SnapshotScene> scenes{plain("a", {40, 20}, FloatingChrome{}, {SnapshotAppearance::light}),
                                            plain("b", {40, 20}, FloatingChrome{}, {SnapshotAppearance::light})};
    // The capture fails for one scene: its picture is missing from the list, the other
    // files are written, and the run says so.
    const RunResult capture = runScenes(scenes, {folder.path()}, [](const CaptureRequest& request) -> std::optional<QImage> {
        if (request.scene->name == "a") {
            return std::nullopt;
        }
        return SnapshotRunner::captureScreen(request);
    });
    EXPECT_EQ(capture.status, 2);
    EXPECT_EQ(capture.paths.size(), 3U);
    EXPECT_EQ(capture.paths.front(), QDir(folder.path()).filePath("a-light@2x.png").toStdString());
    EXPECT_NE(capture.errors.find("a (light)"), std::string::npos) << capture.errors;

    // A builder that throws fails its scene only.
    std::vector<SnapshotScene> throwing{
        SnapshotScene("boom", {10, 10}, FloatingChrome{}, {SnapshotAppearance::light}, 0,
                      [](const SnapshotEnvironment&) -> std::unique_ptr<QWidget> { throw std::runtime_error("no data"); }),
        plain("fine", {10, 10}, FloatingChrome{}, {SnapshotAppearance::light})};
    const RunResult thrown = runScenes(throwing, {folder.file("t")});
    EXPECT_EQ(thrown.status, 2);
    EXPECT_EQ(thrown.paths.size(), 2U);
    EXPECT_NE(thrown.errors.find("no data"), std::string::npos);
}

TEST(SnapshotRunner, ChecksBeforeItDraws)
{
    TestSupport::TemporaryFolder folder;
    int builds = 0;
    const std::vector<SnapshotScene> scenes{plain("a", {40, 20}, FloatingChrome{}, {SnapshotAppearance::light}, &builds)};

    // A folder that cannot be made (a file stands in its way): no scene is drawn at all.
    QFile blocker(folder.file("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const RunResult refused = runScenes(scenes, {folder.file("file/out")});
    EXPECT_EQ(refused.status, RunStatus::cannotWrite);
    EXPECT_TRUE(refused.paths.empty());
    EXPECT_NE(refused.errors.find("file/out"), std::string::npos) << refused.errors;
    EXPECT_EQ(builds, 0);

    // Usage: printed on request, and on an option not understood, before anything is made.
    const RunResult help = runScenes(scenes, {"--help"});
    EXPECT_EQ(help.status, RunStatus::done);
    EXPECT_NE(help.paths.front().find("usage:"), std::string::npos);
    const RunResult wrong = runScenes(scenes, {folder.file("w"), "--hlep"});
    EXPECT_EQ(wrong.status, RunStatus::usage);
    EXPECT_NE(wrong.errors.find("--hlep"), std::string::npos) << wrong.errors;
    EXPECT_FALSE(QDir(folder.file("w")).exists());

    // A check makes the folder and draws nothing; a check that matches nothing makes nothing.
    EXPECT_EQ(runScenes(scenes, {folder.file("c"), "--check"}).status, RunStatus::done);
    EXPECT_TRUE(QDir(folder.file("c")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_EQ(runScenes(scenes, {folder.file("n"), "zzz", "--check"}).status, RunStatus::noMatch);
    EXPECT_FALSE(QDir(folder.file("n")).exists());
    EXPECT_EQ(builds, 0);
}

TEST(SnapshotRunner, AnInterruptedRunListsWhatItWrote)
{
    TestSupport::TemporaryFolder folder;
    int laterBuilds = 0;
    std::vector<SnapshotScene> scenes{
        plain("first", {40, 20}, FloatingChrome{}, {SnapshotAppearance::light}),
        SnapshotScene("second", {40, 20}, FloatingChrome{}, {SnapshotAppearance::light}, 0.5,
                      [](const SnapshotEnvironment&) {
                          // Ctrl-C while this scene settles.
                          std::raise(SIGINT);
                          return std::make_unique<QLabel>("x");
                      }),
        plain("third", {40, 20}, FloatingChrome{}, both(), &laterBuilds)};
    const RunResult r = runScenes(scenes, {folder.path()});
    EXPECT_EQ(r.status, RunStatus::interrupted(SIGINT));
    // The scene cut short in its settle time is not kept; the one before it is listed.
    const auto path = [&](const char* name) { return QDir(folder.path()).filePath(name).toStdString(); };
    EXPECT_EQ(r.paths, (std::vector<std::string>{path("first-light.png"), path("first-light@2x.png")}));
    EXPECT_EQ(laterBuilds, 0);
    EXPECT_NE(r.errors.find("signal"), std::string::npos) << r.errors;
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(SnapshotRunner, AFrameIsPaintedWhenItsTitleBarIsNotOneColour)
{
    // A capture of a 40 by 30 window whose frame is 10 pixels of title bar above the content.
    const QRect frame(100, 100, 40, 40);
    const QRect content(100, 110, 40, 30);
    const auto capture = [](QColor bar, std::optional<QPoint> mark) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 40; ++x) {
                image.setPixelColor(x, y, bar);
            }
        }
        if (mark) {
            image.setPixelColor(*mark, Qt::gray);
        }
        return image;
    };
    struct Case {
        const char* what;
        QImage image;
        QRect frame;
        bool painted;
    };
    const std::vector<Case> cases{
        {"a black bar, not drawn yet", capture(Qt::black, std::nullopt), frame, false},
        {"a bar of the theme's colour alone, its title not drawn", capture(QColor(0xe0, 0xe0, 0xe0), std::nullopt),
         frame, false},
        {"a title in the bar", capture(Qt::black, QPoint(20, 5)), frame, true},
        {"a button at the bar's last pixel", capture(Qt::black, QPoint(39, 9)), frame, true},
        {"the content alone differs", capture(Qt::black, QPoint(20, 10)), frame, false},
        {"no frame at all", capture(Qt::black, std::nullopt), content, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SnapshotRunner::framePainted(c.image, c.frame, content), c.painted) << c.what;
    }
}

// A screen capture is kept once two in a row agree with their frames painted; a black frame
// or a screen that keeps changing is given up after the limit, and a failed capture at once.
TEST(SnapshotRunner, SteadyCaptureWaitsForTwoAgreeingPaintedCaptures)
{
    const auto shot = [](char kind) -> std::optional<QImage> {
        if (kind == 'x') {
            return std::nullopt;
        }
        QImage image(4, 4, QImage::Format_RGB32);
        // 'k': black (the frame unpainted); 'a', 'b', 'c': three different painted pictures.
        image.fill(kind == 'k' ? QColor(Qt::black) : QColor(kind == 'a' ? 0x40 : kind == 'b' ? 0x80 : 0xc0, 0, 0));
        return image;
    };
    using Problem = SnapshotRunner::SteadyCapture::Problem;
    struct Case {
        const char* what;
        std::string captures;
        Problem problem;
        int tries;
        char kept;
    };
    const std::vector<Case> cases{
        {"still from the start", "aa", Problem::none, 2, 'a'},
        {"content still arriving", "abcc", Problem::none, 4, 'c'},
        {"two agree only in a row", "abaa", Problem::none, 4, 'a'},
        {"a black frame between agrees with nothing", "akaa", Problem::none, 4, 'a'},
        {"black frames agree with nothing either", "kkaa", Problem::none, 4, 'a'},
        {"the frame stays black", "kkkkk", Problem::neverPainted, 5, 0},
        {"the screen keeps changing", "abcab", Problem::neverAgreed, 5, 0},
        {"black at the end after changes", "abckk", Problem::neverPainted, 5, 0},
        {"a capture fails", "ax", Problem::noCapture, 2, 0},
    };
    for (const Case& c : cases) {
        std::size_t next = 0;
        int waits = 0;
        const SnapshotRunner::SteadyCapture result = SnapshotRunner::steadyCapture(
            [&] { return shot(c.captures.at(next++)); },
            [](const QImage& image) { return image.pixelColor(0, 0) != QColor(Qt::black); }, [&] { ++waits; }, 5);
        EXPECT_EQ(result.problem, c.problem) << c.what;
        EXPECT_EQ(result.tries, c.tries) << c.what;
        EXPECT_EQ(waits, c.tries - 1) << c.what;
        EXPECT_EQ(result.image.has_value(), c.kept != 0) << c.what;
        if (c.kept != 0 && result.image) {
            EXPECT_EQ(*result.image, *shot(c.kept)) << c.what;
        }
    }

    // Interrupted: the capture taken is handed back without waiting for a second.
    int takes = 0;
    const SnapshotRunner::SteadyCapture stopped = SnapshotRunner::steadyCapture(
        [&] {
            ++takes;
            return shot('a');
        },
        [](const QImage&) { return true; }, [] {}, 5, [] { return true; });
    EXPECT_EQ(takes, 1);
    EXPECT_EQ(stopped.problem, Problem::none);
    EXPECT_TRUE(stopped.image.has_value());
}

TEST(WindowManagerSync, OnlyTheServersReportOfTheProbesNewWidthIsTheAnswer)
{
    constexpr xcb_window_t probe = 0x400001;
    const auto configured = [](std::uint8_t type, xcb_window_t window, std::uint16_t width) {
        xcb_configure_notify_event_t event{};
        event.response_type = type;
        event.window = window;
        event.width = width;
        return event;
    };
    struct Case {
        const char* what;
        xcb_configure_notify_event_t event;
        bool answer;
    };
    const std::vector<Case> cases{
        {"the server's report", configured(XCB_CONFIGURE_NOTIFY, probe, 7), true},
        // A window manager tells a window it did not resize so with a notice of its own; it
        // may answer an earlier request of the same window with one.
        {"a notice a client sent", configured(XCB_CONFIGURE_NOTIFY | 0x80, probe, 7), false},
        {"an earlier request's report", configured(XCB_CONFIGURE_NOTIFY, probe, 6), false},
        {"another window", configured(XCB_CONFIGURE_NOTIFY, probe + 1, 7), false},
        {"another event", configured(XCB_EXPOSE, probe, 7), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowManagerSync::isAnswer(reinterpret_cast<const xcb_generic_event_t&>(c.event), probe, 7), c.answer)
            << c.what;
    }
    // Every request asks for a width other than the last, so no report of an earlier one
    // passes for the answer; the widths stay small.
    for (std::uint16_t last = 1; last <= 64; ++last) {
        const std::uint16_t next = WindowManagerSync::nextWidth(last);
        EXPECT_NE(next, last);
        EXPECT_GE(next, 1);
        EXPECT_LE(next, 64);
    }
}

TEST(SnapshotScene, ModelRules)
{
    EXPECT_EQ(snapshotAppearance("light"), SnapshotAppearance::light);
    EXPECT_EQ(snapshotAppearance("dark"), SnapshotAppearance::dark);
    for (const char* bad : {"Light", "DARK", "", "dark "}) {
        EXPECT_FALSE(snapshotAppearance(bad)) << bad;
    }
    EXPECT_TRUE(isValidSceneName("glass-small-risingHigh-trend"));
    for (const char* bad : {"", "a b", "a_b", "a/b", "caf\xc3\xa9"}) {
        EXPECT_FALSE(isValidSceneName(bad)) << bad;
    }
    // The wrapper marks the built view; a view elsewhere is not marked.
    const SnapshotScene scene = plain("x", {10, 10}, FloatingChrome{}, both());
    const auto view = scene.content(SnapshotEnvironment{});
    auto* child = new QWidget(view.get());
    EXPECT_TRUE(corla::isSnapshotRendering(child));
    QWidget elsewhere;
    EXPECT_FALSE(corla::isSnapshotRendering(&elsewhere));
    EXPECT_TRUE(SnapshotEnvironment{}.context().isSnapshotRendering);
}
