// The panel on a real X server with a real EWMH window manager: Xvfb and openbox. The test
// starts both and runs its second half in a child process of this program on that display
// (the test program itself draws on the offscreen platform). Skipped where Xvfb or openbox
// is not installed.
#include "WidgetRig.h"

#include "TestSupport/VirtualDesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace WidgetTest;

namespace {

const char* childVariable = "QB_WIDGET_X11_CHILD";

QString xprop(WId window, const QStringList& names)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), QStringList{"-id", QString::number(window)} + names);
    p.waitForFinished(10'000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Where the X server has the window's top-left corner.
QPoint serverPosition(WId window)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {"-id", QString::number(window)});
    p.waitForFinished(10'000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const auto number = [&out](const QString& label) {
        const qsizetype at = out.indexOf(label);
        return at < 0 ? -1 : out.mid(at + label.size()).section(u'\n', 0, 0).trimmed().toInt();
    };
    return {number(QStringLiteral("Absolute upper-left X:")), number(QStringLiteral("Absolute upper-left Y:"))};
}

// The panel's X window now (Qt replaces it at a show after a change of the stay-on-top flags).
WId xWindow(const QWidget& panel) { return panel.windowHandle()->winId(); }

xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char* name)
{
    xcb_connection_t* c = connection();
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                         &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A request to the window manager, as a pager or a task list sends it (EWMH root message),
// about `window` (none: about the desktop).
void askWindowManager(const char* message, xcb_window_t window, std::array<std::uint32_t, 5> data)
{
    xcb_connection_t* c = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window == XCB_WINDOW_NONE ? root : window;
    event.type = atom(message);
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

QString rootProperty(const char* name)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {"-root", QString::fromLatin1(name)});
    p.waitForFinished(10'000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Whether the X server shows the window (a window manager unmaps what is on another workspace).
bool isViewable(WId window)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {"-id", QString::number(window)});
    p.waitForFinished(10'000);
    return QString::fromUtf8(p.readAllStandardOutput()).contains("Map State: IsViewable");
}

bool waitFor(const std::function<bool()>& done, int ms = 30'000) { return TestSupport::waitOnEventLoop(done, ms); }

} // namespace

TEST(WidgetOnX11, RealWindowUnderAWindowManager)
{
    if (const QString missing = TestSupport::VirtualDesktop::missing(TestSupport::VirtualDesktop::WindowManager::openbox);
        !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    }
    TestSupport::VirtualDesktop desktop;
    ASSERT_TRUE(desktop.start(TestSupport::VirtualDesktop::WindowManager::openbox)) << qPrintable(desktop.why());
    const auto [exitCode, output] = desktop.runChild(QStringLiteral("WidgetOnX11Child.*"), childVariable);
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(WidgetOnX11Child, DragClickLevelsAndPlace)
{
    if (qEnvironmentVariableIsEmpty(childVariable)) {
        GTEST_SKIP() << "runs inside WidgetOnX11.RealWindowUnderAWindowManager";
    }
    Harness h;
    h.store->applyFeed(feed(t0 - 60, 12));
    Platform::ManualAppearanceSource appearance(
        Platform::AppearanceSettings{Platform::ColorScheme::light, Platform::ColorSchemeContrast::standard, true, false});
    int dashboards = 0;
    auto controller = std::make_unique<FloatingWidgetController>(
        *h.store, *h.settings, WidgetActions{[&dashboards] { ++dashboards; }, {}, {}}, &appearance);
    WidgetPanel* panel = controller->panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->windowHandle(), 30'000));

    // The window manager was told: on every workspace, not in the task bar or the pager,
    // above other windows, and the window never takes the focus.
    ASSERT_TRUE(waitFor([&] { return xprop(xWindow(*panel), {"_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE"); }))
        << xprop(xWindow(*panel), {"_NET_WM_STATE"}).toStdString();
    const QString states = xprop(xWindow(*panel), {"_NET_WM_STATE", "_NET_WM_DESKTOP", "WM_HINTS"});
    for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        EXPECT_TRUE(states.contains(QLatin1String(state))) << state << "\n" << states.toStdString();
    }
    // On every workspace: openbox keeps that as the desktop "all" rather than the sticky state.
    EXPECT_TRUE(states.contains("_NET_WM_DESKTOP(CARDINAL) = 4294967295") || states.contains("_NET_WM_STATE_STICKY"))
        << states.toStdString();
    EXPECT_TRUE(states.contains("Client accepts input or input focus: False")) << states.toStdString();
    // No compositing manager on this server: the corners are cut by the window's shape.
    EXPECT_FALSE(panel->mask().isEmpty());

    // Kept below other windows on the desktop level.
    h.settings->setWidgetLevel(CorlaEngine::WidgetLevel::desktop);
    EXPECT_TRUE(waitFor([&] {
        const QString s = xprop(xWindow(*panel), {"_NET_WM_STATE"});
        return s.contains("_NET_WM_STATE_BELOW") && !s.contains("_NET_WM_STATE_ABOVE");
    })) << xprop(xWindow(*panel), {"_NET_WM_STATE"}).toStdString();
    EXPECT_TRUE(panel->isVisible());

    // Every state comes back with the window after a change of level, hidden and shown again
    // (Qt gives the panel a new X window then), whether the level changed while shown or
    // hidden.
    const auto statesAre = [&](const char* level, const char* other) {
        const QString s = xprop(xWindow(*panel), {"_NET_WM_STATE", "_NET_WM_DESKTOP"});
        return s.contains(QLatin1String(level)) && !s.contains(QLatin1String(other))
               && s.contains("_NET_WM_STATE_SKIP_TASKBAR") && s.contains("_NET_WM_STATE_SKIP_PAGER")
               && (s.contains("_NET_WM_DESKTOP(CARDINAL) = 4294967295") || s.contains("_NET_WM_STATE_STICKY"));
    };
    const auto hideAndShow = [&] {
        h.settings->setShowsFloatingWidget(false);
        EXPECT_TRUE(waitFor([&] { return !panel->isVisible() && !isViewable(xWindow(*panel)); }));
        h.settings->setShowsFloatingWidget(true);
        EXPECT_TRUE(waitFor([&] { return panel->isVisible() && isViewable(xWindow(*panel)); }));
    };
    hideAndShow();
    EXPECT_TRUE(waitFor([&] { return statesAre("_NET_WM_STATE_BELOW", "_NET_WM_STATE_ABOVE"); }))
        << xprop(xWindow(*panel), {"_NET_WM_STATE", "_NET_WM_DESKTOP"}).toStdString();
    h.settings->setWidgetLevel(CorlaEngine::WidgetLevel::floating);
    EXPECT_TRUE(waitFor([&] { return statesAre("_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW"); }))
        << xprop(xWindow(*panel), {"_NET_WM_STATE", "_NET_WM_DESKTOP"}).toStdString();
    hideAndShow();
    EXPECT_TRUE(waitFor([&] { return statesAre("_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW"); }))
        << xprop(xWindow(*panel), {"_NET_WM_STATE", "_NET_WM_DESKTOP"}).toStdString();
    h.settings->setShowsFloatingWidget(false);
    EXPECT_TRUE(waitFor([&] { return !isViewable(xWindow(*panel)); }));
    h.settings->setWidgetLevel(CorlaEngine::WidgetLevel::desktop);
    QCoreApplication::processEvents();
    h.settings->setShowsFloatingWidget(true);
    EXPECT_TRUE(waitFor([&] { return statesAre("_NET_WM_STATE_BELOW", "_NET_WM_STATE_ABOVE"); }))
        << xprop(xWindow(*panel), {"_NET_WM_STATE", "_NET_WM_DESKTOP"}).toStdString();
    EXPECT_TRUE(xprop(xWindow(*panel), {"WM_HINTS"}).contains("Client accepts input or input focus: False"));

    // On every workspace: it stays on screen when the desktop switches to another one.
    askWindowManager("_NET_CURRENT_DESKTOP", XCB_WINDOW_NONE, {1, XCB_CURRENT_TIME, 0, 0, 0});
    EXPECT_TRUE(waitFor([] { return rootProperty("_NET_CURRENT_DESKTOP").endsWith("= 1"); }))
        << rootProperty("_NET_CURRENT_DESKTOP").toStdString() << " " << rootProperty("_NET_NUMBER_OF_DESKTOPS").toStdString();
    EXPECT_TRUE(waitFor([&] { return isViewable(xWindow(*panel)); }));
    EXPECT_TRUE(panel->isVisible());
    askWindowManager("_NET_CURRENT_DESKTOP", XCB_WINDOW_NONE, {0, XCB_CURRENT_TIME, 0, 0, 0});
    EXPECT_TRUE(waitFor([] { return rootProperty("_NET_CURRENT_DESKTOP").endsWith("= 0"); }));

    // A close from the window manager (a task list's Close) hides the widget through its
    // setting; switching it on brings it back with its states.
    askWindowManager("_NET_CLOSE_WINDOW", static_cast<xcb_window_t>(xWindow(*panel)),
                     {XCB_CURRENT_TIME, 2, 0, 0, 0});
    EXPECT_TRUE(waitFor([&] { return !h.settings->showsFloatingWidget(); }));
    EXPECT_TRUE(waitFor([&] { return !panel->isVisible() && !isViewable(xWindow(*panel)); }));
    EXPECT_EQ(controller->panel(), panel) << "the panel stays for the next show";
    h.settings->setShowsFloatingWidget(true);
    EXPECT_TRUE(waitFor([&] { return panel->isVisible() && isViewable(xWindow(*panel)); }));
    EXPECT_TRUE(waitFor([&] { return statesAre("_NET_WM_STATE_BELOW", "_NET_WM_STATE_ABOVE"); }))
        << xprop(xWindow(*panel), {"_NET_WM_STATE", "_NET_WM_DESKTOP"}).toStdString();

    // A click flips the face.
    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, QPoint(80, 80));
    EXPECT_TRUE(waitFor([&] { return controller->model().face() == WidgetFace::trend; }));

    // A drag moves the window and saves its place: it starts once the pointer has moved 3
    // points, and the window follows every move from there.
    const QPoint before = panel->pos();
    QTest::mousePress(panel->windowHandle(), Qt::LeftButton, {}, QPoint(80, 80), 1000);
    const QPoint dragStart = before + QPoint(80 - 3, 80);
    QTest::mouseMove(panel->windowHandle(), dragStart - panel->pos());
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(panel->windowHandle(), dragStart + QPoint(-20 * step, 10 * step) - panel->pos());
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(panel->windowHandle(), Qt::LeftButton, {}, dragStart + QPoint(-200, 100) - panel->pos());
    const QPoint expected = before + QPoint(-200, 100);
    EXPECT_TRUE(waitFor([&] { return serverPosition(xWindow(*panel)) == expected; }))
        << serverPosition(xWindow(*panel)).x() << "," << serverPosition(xWindow(*panel)).y();
    const auto savedPlace = h.settings->widgetPosition();
    ASSERT_TRUE(savedPlace);
    EXPECT_EQ(QPoint(static_cast<int>(savedPlace->x), static_cast<int>(savedPlace->y)), expected);
    EXPECT_EQ(controller->model().face(), WidgetFace::trend);
    EXPECT_EQ(dashboards, 0);

    // The skin setting changes what the X server shows, live.
    const auto onScreen = [&] {
        QCoreApplication::processEvents();
        return panel->screen()->grabWindow(xWindow(*panel)).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto share = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size() || a.isNull()) {
            return 1.0;
        }
        qint64 differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
            }
        }
        return static_cast<double>(differing) / static_cast<double>(a.width() * a.height());
    };
    const QString folder = qEnvironmentVariable("QB_WIDGET_PNG_DIR");
    const auto screenshot = [&folder](const QString& name) {
        if (!folder.isEmpty()) {
            QCoreApplication::processEvents();
            QProcess::execute(QStringLiteral("import"), {"-window", "root", QDir(folder).filePath(name)});
        }
    };
    const QImage glass = onScreen();
    screenshot(QStringLiteral("xvfb-openbox-widget.png"));
    h.settings->setWidgetSkin(CorlaEngine::WidgetSkin::lcd);
    EXPECT_TRUE(waitFor([&] { return !controller->view()->isAnimating() && share(onScreen(), glass) > 0.3; }));
    screenshot(QStringLiteral("xvfb-openbox-widget-lcd.png"));

    // A restart: the panel comes back where it was left.
    controller.reset();
    controller = std::make_unique<FloatingWidgetController>(*h.store, *h.settings, WidgetActions{}, &appearance);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->panel()->windowHandle(), 30'000));
    EXPECT_TRUE(waitFor([&] { return serverPosition(xWindow(*controller->panel())) == expected; }));
}
