// New windows on a real X server under a real window manager (Xvfb with xfwm4, its compositor
// on, and with openbox) on a small screen: the frame is known only once the window manager has
// framed the window, which nothing waits for. The windows are shown by a child process of this
// program on that display (the program itself draws on the offscreen platform). Skipped where
// Xvfb or a window manager is not installed.
#include "QuarnelBrenlowe/AppModel.h"
#include "QuarnelBrenlowe/Shell/SceneRouter.h"
#include "QuarnelBrenlowe/Support/ModelEnvironment.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/VirtualDesktop.h"

#include "FeatureSettings/Window/SettingsPane.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QElapsedTimer>
#include <QFile>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

using QuarnelBrenlowe::AppModel;
using QuarnelBrenlowe::SceneRouter;
using QuarnelBrenloweTests::ModelEnvironment;
using TestSupport::VirtualDesktop;
using TestSupport::waitOnEventLoop;

namespace {

const char* windowsChildVariable = "QB_WINDOWS_X11_CHILD";
const char* windowManagerVariable = "QB_WINDOWS_X11_WM_PID";
// What a child says when the window manager it held ran all the same, so that what it saw
// proves nothing.
const char* windowManagerRanMark = "the window manager ran while it was held";

// Placing and showing a plain new window puts the event loop's thread to sleep only for the X
// server's answers, a few milliseconds; a wait for the window manager puts it to sleep for
// 200 ms or more.
constexpr qint64 sleepLimitMs = 120;

// The calling thread's clocks at one moment: the wall (monotonic), the time it ran, and the
// time it waited, runnable, for a processor (the kernel's schedstat). What is left of a
// stretch of wall time is time it slept.
struct ThreadTimes {
    qint64 wallNs = 0;
    qint64 ranNs = 0;
    qint64 queuedNs = 0;

    static ThreadTimes now()
    {
        ThreadTimes t;
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (stat.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
            if (fields.size() >= 2) {
                t.ranNs = fields[0].toLongLong();
                t.queuedNs = fields[1].toLongLong();
            }
        }
        timespec wall{};
        ::clock_gettime(CLOCK_MONOTONIC, &wall);
        t.wallNs = static_cast<qint64>(wall.tv_sec) * 1'000'000'000 + wall.tv_nsec;
        return t;
    }
    qint64 wallMs() const { return wallNs / 1'000'000; }
    qint64 asleepMsSince(const ThreadTimes& before) const
    {
        const qint64 wall = wallNs - before.wallNs;
        const qint64 busy = (ranNs - before.ranNs) + (queuedNs - before.queuedNs);
        return std::max<qint64>(0, wall - busy) / 1'000'000;
    }
};

template <typename Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_connection_t* xConnection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The window's frame as the X server has it: the client window where it is on the root, with
// the extents the window manager set on it around it; none before the window manager framed it.
std::optional<QRect> frameOnServer(const QWidget& window)
{
    xcb_connection_t* c = xConnection();
    const auto id = static_cast<xcb_window_t>(window.windowHandle()->winId());
    static const xcb_atom_t extentsAtom = [c] {
        const char* name = "_NET_FRAME_EXTENTS";
        const XReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }();
    const XReply<xcb_get_property_reply_t> extents(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, extentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr), &std::free);
    const XReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr),
                                                    &std::free);
    if (!extents || !geometry || extents->format != 32 || xcb_get_property_value_length(extents.get()) < 16) {
        return std::nullopt;
    }
    const XReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, geometry->root, 0, 0), nullptr), &std::free);
    if (!origin) {
        return std::nullopt;
    }
    const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(extents.get()));
    const int left = static_cast<int>(e[0]), right = static_cast<int>(e[1]), top = static_cast<int>(e[2]),
              bottom = static_cast<int>(e[3]);
    return QRect(origin->dst_x - left, origin->dst_y - top, geometry->width + left + right,
                 geometry->height + top + bottom);
}

std::string describeFrame(const std::optional<QRect>& frame)
{
    if (!frame) {
        return "not framed";
    }
    return QStringLiteral("frame %1,%2 %3x%4 (y %2 to %5)")
        .arg(frame->x())
        .arg(frame->y())
        .arg(frame->width())
        .arg(frame->height())
        .arg(frame->bottom() + 1)
        .toStdString();
}

// A model on in-memory parts whose first look-up of the saved sign-in has finished.
std::unique_ptr<AppModel> startedModel(ModelEnvironment& env)
{
    auto model = std::make_unique<AppModel>(env.make());
    waitOnEventLoop([&] { return !model->account().isLookingUp(); });
    TestSupport::processEvents();
    return model;
}

bool inWindowsChild()
{
    return !qEnvironmentVariableIsEmpty(windowsChildVariable);
}

// Whether the process has stopped, every thread of it (a stop signal is delivered some time
// after it is sent, and each thread stops on its own).
bool hasStopped(pid_t process)
{
    const QDir threads(QStringLiteral("/proc/%1/task").arg(process));
    const QStringList ids = threads.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return !ids.isEmpty() && std::all_of(ids.begin(), ids.end(), [&threads](const QString& id) {
        QFile stat(threads.filePath(id) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) {
            return false;
        }
        // "tid (name) S ...": the state follows the name's closing parenthesis.
        const QByteArray line = stat.readAll();
        const qsizetype end = line.lastIndexOf(')');
        return end > 0 && end + 2 < line.size() && (line[end + 2] == 'T' || line[end + 2] == 't');
    });
}

// The time the process's threads have run on a processor so far: it stays the same only while
// the process stands still.
qint64 timeRan(pid_t process)
{
    qint64 total = 0;
    const QDir threads(QStringLiteral("/proc/%1/task").arg(process));
    for (const QString& id : threads.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(threads.filePath(id) + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly)) {
            total += stat.readAll().simplified().split(' ').value(0).toLongLong();
        }
    }
    return total;
}

// Whether the server answers a request of a connection of our own within `limitMs`: while
// another client holds a grab of the server, it answers nobody else.
bool serverAnswers(xcb_connection_t* c, int limitMs)
{
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c);
    xcb_flush(c);
    QElapsedTimer clock;
    clock.start();
    while (xcb_connection_has_error(c) == 0) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(c, cookie.sequence, &reply, &error) != 0) {
            std::free(reply);
            std::free(error);
            return true;
        }
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0) {
            return false;
        }
        pollfd wait{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&wait, 1, static_cast<int>(std::min<qint64>(left, 50)));
    }
    return false;
}

// Stops the window manager, but never while it holds a grab of the server: a window manager
// stopped in the middle of one (xfwm4 and openbox grab it while they frame or unframe a
// window) freezes every other client until it goes on, the application and this test with
// them. Stopped, it is asked to go on and stopped again until the server answers others.
// The grab taken first keeps it from starting one while the signal is on its way; one it
// asked for before waits behind ours and is caught by the answer after.
bool stopWindowManagerOutsideAGrab(pid_t windowManager)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return false;
    }
    bool stopped = false;
    for (int attempt = 0; attempt < 50 && !stopped; ++attempt) {
        xcb_grab_server(c);
        if (!serverAnswers(c, 120'000)) {
            break;
        }
        ::kill(windowManager, SIGSTOP);
        QElapsedTimer clock;
        clock.start();
        while (!hasStopped(windowManager) && clock.elapsed() < 30'000) {
            ::usleep(1000);
        }
        xcb_ungrab_server(c);
        // Twice: a grab the window manager asked for just before it stopped is served after
        // our first request at the latest.
        stopped = hasStopped(windowManager) && serverAnswers(c, 2000) && serverAnswers(c, 2000);
        if (!stopped) {
            std::cout << "the window manager stopped holding the server: let go on and stopped again\n";
            ::kill(windowManager, SIGCONT);
            serverAnswers(c, 120'000);
        }
    }
    xcb_disconnect(c);
    return stopped;
}

} // namespace

// Each child test runs in a process of its own, so that no window manager's answer is known
// to it beforehand.
TEST(WindowsOnX11, NewWindowsFitASmallScreenUnderXfwm4AndOpenbox)
{
    int ran = 0;
    for (const auto wm : {VirtualDesktop::WindowManager::xfwm4, VirtualDesktop::WindowManager::openbox}) {
        if (const QString missing = VirtualDesktop::missing(wm); !missing.isEmpty()) {
            std::cout << missing.toStdString() << " is not installed: no run under " << VirtualDesktop::name(wm)
                      << "\n";
            continue;
        }
        ++ran;
        VirtualDesktop desktop;
        ASSERT_TRUE(desktop.start(wm, {1024, 768})) << qPrintable(desktop.why());
        QProcessEnvironment extra;
        extra.insert(windowManagerVariable, QString::number(desktop.windowManagerProcess()));
        for (const char* test : {"WindowsOnX11Child.SettingsReopenedOnTheAlertsPaneStaysInTheAvailableArea",
                                 "WindowsOnX11Child.AnAlarmsDashboardOpensWithoutWaitingForTheFrame"}) {
            auto [exitCode, output] = desktop.runChild(QString::fromLatin1(test), windowsChildVariable, extra);
            // A child whose held window manager ran (continued from outside) saw nothing to
            // judge by: it is run again.
            for (int again = 0; again < 2 && output.contains(QLatin1String(windowManagerRanMark)); ++again) {
                std::cout << VirtualDesktop::name(wm) << ": " << windowManagerRanMark << "; run again\n";
                std::tie(exitCode, output) = desktop.runChild(QString::fromLatin1(test), windowsChildVariable, extra);
            }
            EXPECT_EQ(exitCode, 0) << VirtualDesktop::name(wm) << "\n" << output.toStdString();
            EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << VirtualDesktop::name(wm) << "\n"
                                                                << output.toStdString();
        }
    }
    if (ran == 0) {
        GTEST_SKIP() << "neither window manager can run here";
    }
}

// The settings window on the Alerts pane (taller than the screen leaves) is closed and opened
// again: each time its pane is capped so that the whole frame lies in the available area.
TEST(WindowsOnX11Child, SettingsReopenedOnTheAlertsPaneStaysInTheAvailableArea)
{
    if (!inWindowsChild()) {
        GTEST_SKIP() << "runs inside WindowsOnX11.NewWindowsFitASmallScreenUnderXfwm4AndOpenbox";
    }
    ModelEnvironment env;
    std::unique_ptr<AppModel> model = startedModel(env);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (int opening = 1; opening <= 4; ++opening) {
        model->openSettings(FeatureSettings::SettingsPane::alerts);
        QPointer<QWidget> window = model->router().window(SceneRouter::settings);
        ASSERT_NE(window, nullptr);
        // Framed, and then capped and moved: inside the area (it never is before the frame
        // is counted, the pane being taller than the screen).
        const bool inside = waitOnEventLoop([&] {
            const auto frame = frameOnServer(*window);
            return frame && available.contains(*frame);
        });
        EXPECT_TRUE(inside) << "opening " << opening << ": " << describeFrame(frameOnServer(*window)) << " in "
                            << available.width() << "x" << available.height();
        // And it stays there.
        TestSupport::processEvents(20);
        const auto settled = frameOnServer(*window);
        EXPECT_TRUE(settled && available.contains(*settled)) << "opening " << opening << ": " << describeFrame(settled);
        std::cout << "opening " << opening << ": " << describeFrame(settled) << "\n";
        window->close();
        ASSERT_TRUE(waitOnEventLoop([&] { return window.isNull(); }));
        TestSupport::processEvents();
    }
    model->finishPendingWork();
}

// New windows while the window manager is held up (stopped where it holds no grab of the
// server, which would freeze every client). Plain windows opened through the router are placed
// and shown without the event loop waiting for the window manager (a wait for the frame once
// held it 200 ms per window): what the thread slept between the ticks of a 5 ms timer around
// each opening says so, apart from the time a busy machine keeps it from a processor. They go
// through the dashboard's placement; the dashboard's own creation takes far longer than that
// under the sanitizers. Then the dashboard an alarm
// opens: the event loop runs on while nothing has told its frame, and once the window manager
// answers, the window is placed again by its real frame (centred, inside the area), whatever
// frame was assumed at first.
TEST(WindowsOnX11Child, AnAlarmsDashboardOpensWithoutWaitingForTheFrame)
{
    if (!inWindowsChild()) {
        GTEST_SKIP() << "runs inside WindowsOnX11.NewWindowsFitASmallScreenUnderXfwm4AndOpenbox";
    }
    const pid_t windowManager = static_cast<pid_t>(qEnvironmentVariableIntValue(windowManagerVariable));
    ASSERT_GT(windowManager, 0);
    ModelEnvironment env;
    std::unique_ptr<AppModel> model = startedModel(env);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    // What the process's first window costs (styles, fonts) is paid before anything is
    // timed, by a window shown and closed outside the placement.
    {
        QWidget first;
        first.resize(200, 100);
        first.show();
        EXPECT_TRUE(waitOnEventLoop([&] { return first.windowHandle()->isExposed(); }));
    }
    TestSupport::processEvents();

    ASSERT_TRUE(stopWindowManagerOutsideAGrab(windowManager));
    const qint64 ranWhenStopped = timeRan(windowManager);
    // Plain windows, each opened from the event loop between two ticks of a 5 ms timer. What
    // a tick's gap holds beyond the thread's own work and its wait for a processor is time it
    // was put to sleep: a wait for the window manager, or a sleep. On a busy machine the
    // rest of the gap grows, not this; and a wait on the X server (slow to be scheduled too)
    // only adds to some openings, where a wait for the frame holds every one: the least of
    // the openings' longest sleeps counts.
    constexpr int openings = 3;
    qint64 leastLongestSleep = std::numeric_limits<qint64>::max();
    for (int opening = 0; opening < openings; ++opening) {
        const QString plain = QStringLiteral("plain %1").arg(opening);
        model->router().registerScene(plain, [] {
            auto* window = new QWidget;
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->resize(480, 320);
            return window;
        });
        std::vector<ThreadTimes> ticks;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ticks.push_back(ThreadTimes::now()); });
        ticker.start(5);
        ASSERT_TRUE(waitOnEventLoop([&] { return ticks.size() >= 5; }));
        bool opened = false;
        QTimer::singleShot(0, [&] {
            model->router().open(plain);
            opened = true;
        });
        ASSERT_TRUE(waitOnEventLoop([&] { return opened; }));
        const std::size_t afterOpening = ticks.size();
        EXPECT_TRUE(waitOnEventLoop([&] { return ticks.size() >= afterOpening + 10; }));
        ticker.stop();
        qint64 longestStill = 0;
        qint64 longestSleep = 0;
        for (std::size_t i = 1; i < ticks.size(); ++i) {
            longestStill = std::max(longestStill, ticks[i].wallMs() - ticks[i - 1].wallMs());
            longestSleep = std::max(longestSleep, ticks[i].asleepMsSince(ticks[i - 1]));
        }
        std::cout << "opening " << opening + 1 << ": the event loop stood still up to " << longestStill
                  << " ms, of which asleep " << longestSleep << " ms\n";
        leastLongestSleep = std::min(leastLongestSleep, longestSleep);
        QPointer<QWidget> plainWindow = model->router().window(plain);
        ASSERT_NE(plainWindow, nullptr);
        EXPECT_TRUE(plainWindow->isVisible());
    }
    EXPECT_LT(leastLongestSleep, sleepLimitMs) << "the opening waited for the window manager";

    QTimer ticker;
    int ticked = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&ticked] { ++ticked; });
    ticker.start(5);
    EXPECT_TRUE(model->router().presentAlarm());
    QPointer<QWidget> dashboard = model->router().window(SceneRouter::dashboard);
    ASSERT_NE(dashboard, nullptr);
    EXPECT_TRUE(dashboard->isVisible());
    EXPECT_TRUE(waitOnEventLoop([&] { return ticked >= 20; }));
    const auto frame = frameOnServer(*dashboard);
    // What the frame says counts only where the window manager did not run at all since it
    // was stopped; one continued by something other than this test frames the dashboard. The
    // parent runs this test again in a new process then.
    if (!hasStopped(windowManager) || timeRan(windowManager) != ranWhenStopped) {
        ::kill(windowManager, SIGCONT);
        GTEST_SKIP() << windowManagerRanMark << " (the dashboard: " << describeFrame(frame) << ")";
    }
    EXPECT_EQ(frame, std::nullopt) << "the window manager stood still all along, yet the dashboard was framed";
    ASSERT_EQ(::kill(windowManager, SIGCONT), 0);

    const auto centred = [&] {
        const auto frame = frameOnServer(*dashboard);
        return frame && available.contains(*frame)
               && std::abs((frame->top() - available.top()) - (available.bottom() - frame->bottom())) <= 1
               && std::abs((frame->left() - available.left()) - (available.right() - frame->right())) <= 1;
    };
    EXPECT_TRUE(waitOnEventLoop(centred)) << describeFrame(frameOnServer(*dashboard));
    std::cout << "dashboard: " << describeFrame(frameOnServer(*dashboard)) << "\n";
    model->finishPendingWork();
}
