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
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <signal.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

using QuarnelBrenlowe::AppModel;
using QuarnelBrenlowe::SceneRouter;
using QuarnelBrenloweTests::ModelEnvironment;
using TestSupport::VirtualDesktop;
using TestSupport::waitOnEventLoop;

namespace {

const char* windowsChildVariable = "QB_WINDOWS_X11_CHILD";
const char* windowManagerVariable = "QB_WINDOWS_X11_WM_PID";

// Placing and showing a plain new window stops the event loop for its own work only, a few
// milliseconds (tens under the sanitizers on a busy machine); a wait for the window manager
// adds 200 ms or more.
constexpr qint64 standstillLimitMs = 120;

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
            const auto [exitCode, output] = desktop.runChild(QString::fromLatin1(test), windowsChildVariable, extra);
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

// New windows while the window manager is held up. A plain window opened through the router
// is placed and shown without the event loop standing still for the window manager (a wait
// for the frame once held it 200 ms per window): the longest gap between the ticks of a 5 ms
// timer around the opening says so. It goes through the dashboard's placement; the dashboard's
// own creation takes far longer than that under the sanitizers. Then the dashboard an alarm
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

    ASSERT_EQ(::kill(windowManager, SIGSTOP), 0);
    const QString plain = QStringLiteral("plain");
    model->router().registerScene(plain, [] {
        auto* window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(480, 320);
        return window;
    });
    // Each tick of the timer, timed; the window is opened from the event loop, between two.
    QElapsedTimer elapsed;
    elapsed.start();
    std::vector<qint64> ticks;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticks.push_back(elapsed.elapsed()); });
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
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        longestStill = std::max(longestStill, ticks[i] - ticks[i - 1]);
    }
    std::cout << "longest the event loop stood still around opening a window: " << longestStill << " ms\n";
    EXPECT_LT(longestStill, standstillLimitMs) << "the opening waited for the window manager";
    QPointer<QWidget> plainWindow = model->router().window(plain);
    ASSERT_NE(plainWindow, nullptr);
    EXPECT_TRUE(plainWindow->isVisible());

    int ticked = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&ticked] { ++ticked; });
    ticker.start(5);
    EXPECT_TRUE(model->router().presentAlarm());
    QPointer<QWidget> dashboard = model->router().window(SceneRouter::dashboard);
    ASSERT_NE(dashboard, nullptr);
    EXPECT_TRUE(dashboard->isVisible());
    EXPECT_TRUE(waitOnEventLoop([&] { return ticked >= 20; }));
    EXPECT_EQ(frameOnServer(*dashboard), std::nullopt) << "the window manager is held up";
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
