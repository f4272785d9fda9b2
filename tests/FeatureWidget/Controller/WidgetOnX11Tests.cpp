// The panel on a real X server under real EWMH window managers: Xvfb with openbox (no
// compositing manager), and with xfwm4 and its compositor on (XFCE's). For each, the test
// starts both and runs its second half in a child process of this program on that display
// (the test program itself draws on the offscreen platform). A window manager that is not
// installed is skipped.
#include "WidgetRig.h"

#include "TestSupport/VirtualDesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <QtGui/qguiapplication_platform.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

using namespace WidgetTest;

namespace {

const char* childVariable = "QB_WIDGET_X11_CHILD";
const char* pixelsChildVariable = "QB_WIDGET_X11_PIXELS_CHILD";

// A window manager the widget is tried under.
struct WindowManager {
    TestSupport::VirtualDesktop::WindowManager kind;
    const char* program;
    // Whether it runs a compositing manager (the panel then casts its own shadow).
    bool composites;
};

const std::array<WindowManager, 2> windowManagers{{
    {TestSupport::VirtualDesktop::WindowManager::openbox, "openbox", false},
    {TestSupport::VirtualDesktop::WindowManager::xfwm4, "xfwm4", true},
}};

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

// Whether a compositing manager holds the screen's selection, asked over a connection of its
// own (the test program itself is on the offscreen platform).
bool compositorRuns(const QString& display)
{
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const char* name = "_NET_WM_CM_S0";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> selection(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        selection ? xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection->atom), nullptr) : nullptr,
        &std::free);
    const bool runs = owner && owner->owner != XCB_WINDOW_NONE;
    xcb_disconnect(c);
    return runs;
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

// A window list the window manager keeps on the root window.
std::vector<xcb_window_t> rootWindows(const char* property)
{
    xcb_connection_t* c = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom(property), XCB_ATOM_WINDOW, 0, 1024), nullptr),
        &std::free);
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {ids, ids + xcb_get_property_value_length(reply.get()) / 4};
}

// The window manager's stacking order of its clients, bottom first.
std::vector<xcb_window_t> stacking() { return rootWindows("_NET_CLIENT_LIST_STACKING"); }

xcb_window_t activeWindow()
{
    const std::vector<xcb_window_t> active = rootWindows("_NET_ACTIVE_WINDOW");
    return active.empty() ? static_cast<xcb_window_t>(XCB_WINDOW_NONE) : active.front();
}

QString windowName(xcb_window_t window)
{
    xcb_connection_t* c = connection();
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr),
        &std::free);
    if (!reply) {
        return {};
    }
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

// The stacking list as the failure message shows it: names, bottom first.
std::string describe(const std::vector<xcb_window_t>& windows)
{
    QStringList names;
    for (const xcb_window_t w : windows) {
        names << QStringLiteral("\"%1\"(0x%2)").arg(windowName(w)).arg(w, 0, 16);
    }
    return names.join(u' ').toStdString();
}

// A shape of the panel's window as the X server has it (the SHAPE extension's), in device
// pixels of the window.
QRegion shapeOf(WId window, xcb_shape_sk_t kind)
{
    xcb_connection_t* c = connection();
    std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, static_cast<xcb_window_t>(window), kind),
                                       nullptr),
        &std::free);
    QRegion region;
    if (reply) {
        const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply.get());
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i) {
            region += QRect(r[i].x, r[i].y, r[i].width, r[i].height);
        }
    }
    return region;
}

// Where the panel's window takes clicks.
QRegion inputShape(WId window) { return shapeOf(window, XCB_SHAPE_SK_INPUT); }

// What of the panel's window is shown.
QRegion boundingShape(WId window) { return shapeOf(window, XCB_SHAPE_SK_BOUNDING); }

// The size of the window on the X server, in device pixels.
QSize serverSize(WId window)
{
    xcb_connection_t* c = connection();
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_window_t>(window)), nullptr), &std::free);
    return reply ? QSize(reply->width, reply->height) : QSize();
}

// The windows under the pointer at `at` (root coordinates), from the top-level down, as the
// X server picks them for a click (input shapes included).
std::vector<xcb_window_t> windowsUnder(QPoint at)
{
    xcb_connection_t* c = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_warp_pointer(c, XCB_WINDOW_NONE, root, 0, 0, 0, 0, static_cast<std::int16_t>(at.x()),
                     static_cast<std::int16_t>(at.y()));
    std::vector<xcb_window_t> chain;
    for (xcb_window_t w = root; w != XCB_WINDOW_NONE;) {
        std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(c, xcb_query_pointer(c, w), nullptr), &std::free);
        w = reply ? reply->child : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
        if (w != XCB_WINDOW_NONE) {
            chain.push_back(w);
        }
    }
    return chain;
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

// A pixel on screen, in device pixels of the root window (with a compositing manager, what it
// shows); none when it cannot be read.
std::optional<QRgb> screenPixel(QPoint at)
{
    xcb_connection_t* c = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(at.x()),
                                          static_cast<std::int16_t>(at.y()), 1, 1, ~0U),
                            nullptr),
        &std::free);
    if (!reply || xcb_get_image_data_length(reply.get()) < 4) {
        return std::nullopt;
    }
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(reply.get()), 4);
    return static_cast<QRgb>(pixel) | 0xFF000000U;
}

// The grey of a pixel on screen (-1: unreadable).
int screenGrey(QPoint at)
{
    const std::optional<QRgb> pixel = screenPixel(at);
    return pixel ? qGray(*pixel) : -1;
}

QString frameExtents(WId window) { return xprop(window, {"_GTK_FRAME_EXTENTS"}).section(u'=', 1).trimmed(); }

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

TEST(WidgetOnX11, RealWindowUnderAWindowManager)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xlogo")).isEmpty()) {
        GTEST_SKIP() << "xlogo is not installed";
    }
    int tried = 0;
    for (const WindowManager& manager : windowManagers) {
        if (const QString missing = TestSupport::VirtualDesktop::missing(manager.kind); !missing.isEmpty()) {
            std::cout << "(" << missing.toStdString() << " is not installed: " << manager.program << " not tried)\n";
            continue;
        }
        SCOPED_TRACE(manager.program);
        ++tried;
        TestSupport::VirtualDesktop desktop;
        ASSERT_TRUE(desktop.start(manager.kind)) << qPrintable(desktop.why());
        // A compositing window manager also takes the compositing selection, which the panel
        // asks for once, when it is shown.
        ASSERT_TRUE(!manager.composites || waitFor([&] { return compositorRuns(desktop.display()); }, 60'000))
            << manager.program << " never took the compositing selection";
        QProcessEnvironment which;
        which.insert(childVariable, QString::fromLatin1(manager.program));
        const auto [exitCode, output] =
            desktop.runChild(QStringLiteral("WidgetOnX11Child.DragClickLevelsAndPlace"), childVariable, which);
        // The stacking orders seen, for the record.
        for (const QString& line : output.split(u'\n')) {
            if (line.startsWith(QLatin1String(manager.program) + QLatin1String(", "))) {
                std::cout << line.toStdString() << "\n";
            }
        }
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
    if (tried == 0) {
        GTEST_SKIP() << "neither openbox nor xfwm4 is installed";
    }
}

TEST(WidgetOnX11Child, DragClickLevelsAndPlace)
{
    if (qEnvironmentVariableIsEmpty(childVariable)) {
        GTEST_SKIP() << "runs inside WidgetOnX11.RealWindowUnderAWindowManager";
    }
    const QString managerName = qEnvironmentVariable(childVariable);
    const auto manager = std::find_if(windowManagers.begin(), windowManagers.end(),
                                      [&](const WindowManager& m) { return managerName == QLatin1String(m.program); });
    ASSERT_NE(manager, windowManagers.end()) << managerName.toStdString();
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
    // Out of the application's window group, which xfwm4 raises as one.
    EXPECT_FALSE(states.contains("group leader")) << states.toStdString();
    const QMargins margins = panel->shadowMargins();
    if (manager->composites) {
        // The panel casts its shadow in a margin of its window, and takes clicks only on
        // itself: the margin lets them through to the window below.
        EXPECT_TRUE(panel->mask().isEmpty());
        EXPECT_GT(margins.left(), 0);
        EXPECT_GT(margins.bottom(), margins.top()) << "the shadow falls downwards";
        const QRect inside = panel->panelRect();
        const QRegion input = inputShape(xWindow(*panel));
        EXPECT_EQ(input.boundingRect(), inside);
        EXPECT_TRUE(input.contains(inside.center()));
        EXPECT_FALSE(input.contains(inside.topLeft())) << "the rounded corner is not the panel";
        EXPECT_FALSE(input.contains(QPoint(inside.center().x(), inside.bottom() + 5)));
        EXPECT_TRUE(xprop(xWindow(*panel), {"_GTK_FRAME_EXTENTS"})
                        .contains(QStringLiteral("= %1, %2, %3, %4")
                                      .arg(margins.left())
                                      .arg(margins.right())
                                      .arg(margins.top())
                                      .arg(margins.bottom())))
            << xprop(xWindow(*panel), {"_GTK_FRAME_EXTENTS"}).toStdString();
    } else {
        // No compositing manager on this server: no shadow, and the corners are cut by the
        // window's shape.
        EXPECT_TRUE(margins.isNull());
        const QRegion shown = boundingShape(xWindow(*panel));
        EXPECT_EQ(shown.boundingRect(), panel->rect());
        EXPECT_FALSE(shown.contains(QPoint(1, 1))) << "the rounded corner is cut";
        EXPECT_TRUE(shown.contains(panel->rect().center()));
    }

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
        // The test's moves are given relative to the window, as the X server reports them:
        // each waits until the window manager has moved the window and Qt has heard of it
        // (a late notice of an earlier place would misplace the next move).
        const QPoint at = before + QPoint(-20 * step, 10 * step);
        EXPECT_TRUE(waitFor([&] { return serverPosition(xWindow(*panel)) == at && panel->pos() == at; }))
            << "step " << step;
    }
    QTest::mouseRelease(panel->windowHandle(), Qt::LeftButton, {}, dragStart + QPoint(-200, 100) - panel->pos());
    const QPoint expected = before + QPoint(-200, 100);
    EXPECT_TRUE(waitFor([&] { return serverPosition(xWindow(*panel)) == expected; }))
        << serverPosition(xWindow(*panel)).x() << "," << serverPosition(xWindow(*panel)).y();
    const auto savedPlace = h.settings->widgetPosition();
    ASSERT_TRUE(savedPlace);
    // The saved place is the panel's, not its shadow's.
    EXPECT_EQ(QPoint(static_cast<int>(savedPlace->x), static_cast<int>(savedPlace->y)),
              expected + QPoint(margins.left(), margins.top()));
    EXPECT_EQ(controller->model().face(), WidgetFace::trend);
    EXPECT_EQ(dashboards, 0);

    // The level holds against every ordinary window, the application's own (white, around
    // the panel) and another program's, after any of them is activated.
    QWidget dashboard;
    dashboard.setWindowTitle(QStringLiteral("Dashboard"));
    QPalette white = dashboard.palette();
    white.setColor(QPalette::Window, Qt::white);
    dashboard.setPalette(white);
    dashboard.setAutoFillBackground(true);
    dashboard.setGeometry(QRect(panel->panelFrame().center() - QPoint(250, 150), QSize(500, 300)));
    dashboard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dashboard.windowHandle(), 30'000));
    const auto dashboardWindow = static_cast<xcb_window_t>(dashboard.windowHandle()->winId());
    QProcess otherProgram;
    const QPoint otherAt = panel->panelFrame().topLeft() + QPoint(40, 40);
    otherProgram.start(QStringLiteral("xlogo"),
                       {"-geometry", QStringLiteral("300x200+%1+%2").arg(otherAt.x()).arg(otherAt.y())});
    xcb_window_t otherWindow = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] {
        for (const xcb_window_t w : stacking()) {
            if (windowName(w) == QLatin1String("xlogo")) {
                otherWindow = w;
            }
        }
        return otherWindow != XCB_WINDOW_NONE;
    })) << describe(stacking());
    const auto panelWindow = static_cast<xcb_window_t>(xWindow(*panel));
    const auto holdsLevel = [&](CorlaEngine::WidgetLevel level) {
        for (const xcb_window_t target : {dashboardWindow, otherWindow, dashboardWindow}) {
            askWindowManager("_NET_ACTIVE_WINDOW", target, {2, XCB_CURRENT_TIME, 0, 0, 0});
            // Once the window manager has activated and raised the target over the other
            // ordinary window, the panel must be below (desktop) or above (floating) both.
            std::vector<xcb_window_t> order;
            const auto at = [&order](xcb_window_t w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
            const bool raised = waitFor([&] {
                order = stacking();
                const xcb_window_t other = target == dashboardWindow ? otherWindow : dashboardWindow;
                return activeWindow() == target && at(target) > at(other)
                       && at(target) < static_cast<std::ptrdiff_t>(order.size());
            });
            EXPECT_TRUE(raised) << windowName(target).toStdString() << " not activated: " << describe(order);
            order = stacking();
            const bool below = at(panelWindow) < at(dashboardWindow) && at(panelWindow) < at(otherWindow);
            const bool above = at(panelWindow) > at(dashboardWindow) && at(panelWindow) > at(otherWindow)
                               && at(panelWindow) < static_cast<std::ptrdiff_t>(order.size());
            EXPECT_TRUE(level == CorlaEngine::WidgetLevel::desktop ? below : above)
                << "after activating " << windowName(target).toStdString() << ": " << describe(order);
            std::cout << manager->program << ", "
                      << (level == CorlaEngine::WidgetLevel::desktop ? "desktop" : "floating") << ", after activating "
                      << windowName(target).toStdString() << ": " << describe(order) << "\n";
        }
    };
    ASSERT_EQ(h.settings->widgetLevel(), CorlaEngine::WidgetLevel::desktop);
    holdsLevel(CorlaEngine::WidgetLevel::desktop);
    h.settings->setWidgetLevel(CorlaEngine::WidgetLevel::floating);
    EXPECT_TRUE(waitFor([&] { return statesAre("_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW"); }))
        << xprop(xWindow(*panel), {"_NET_WM_STATE", "_NET_WM_DESKTOP"}).toStdString();
    holdsLevel(CorlaEngine::WidgetLevel::floating);
    // And again after a hide and show (the window is taken on afresh then).
    hideAndShow();
    EXPECT_TRUE(waitFor([&] { return statesAre("_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW"); }))
        << xprop(xWindow(*panel), {"_NET_WM_STATE", "_NET_WM_DESKTOP"}).toStdString();
    holdsLevel(CorlaEngine::WidgetLevel::floating);
    h.settings->setWidgetLevel(CorlaEngine::WidgetLevel::desktop);
    hideAndShow();
    EXPECT_TRUE(waitFor([&] { return statesAre("_NET_WM_STATE_BELOW", "_NET_WM_STATE_ABOVE"); }))
        << xprop(xWindow(*panel), {"_NET_WM_STATE", "_NET_WM_DESKTOP"}).toStdString();
    holdsLevel(CorlaEngine::WidgetLevel::desktop);
    otherProgram.terminate();
    otherProgram.waitForFinished(5000);

    // Kept on top over the white window for the pictures: a shadow falls on it only where
    // a compositing manager shows it.
    h.settings->setWidgetLevel(CorlaEngine::WidgetLevel::floating);
    EXPECT_TRUE(waitFor([&] { return statesAre("_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW"); }));
    askWindowManager("_NET_ACTIVE_WINDOW", dashboardWindow, {2, XCB_CURRENT_TIME, 0, 0, 0});
    EXPECT_TRUE(waitFor([&] { return activeWindow() == dashboardWindow; }));
    const auto underPanel = [&](int below) {
        QCoreApplication::processEvents();
        // Where the X server has the panel.
        const QRect f(serverPosition(xWindow(*panel)) + QPoint(margins.left(), margins.top()),
                      panel->panelFrame().size());
        const QImage shot = panel->screen()->grabWindow(0, f.center().x(), f.bottom() + below, 1, 1).toImage();
        return shot.isNull() ? -1 : qGray(shot.pixel(0, 0));
    };
    if (manager->composites) {
        EXPECT_TRUE(waitFor([&] { return underPanel(6) >= 0 && underPanel(6) < 245; })) << underPanel(6);
        // A click on the shadow reaches the white window below, through the window manager's
        // frame as well; one on the panel reaches the panel.
        const QRect f(serverPosition(xWindow(*panel)) + QPoint(margins.left(), margins.top()),
                      panel->panelFrame().size());
        const auto hits = [](const std::vector<xcb_window_t>& chain, xcb_window_t w) {
            return std::find(chain.begin(), chain.end(), w) != chain.end();
        };
        const QPoint onShadow(f.center().x(), f.bottom() + margins.bottom() / 2);
        EXPECT_TRUE(waitFor([&] {
            const auto chain = windowsUnder(onShadow);
            return hits(chain, dashboardWindow) && !hits(chain, panelWindow);
        })) << describe(windowsUnder(onShadow));
        EXPECT_TRUE(hits(windowsUnder(f.center()), panelWindow)) << describe(windowsUnder(f.center()));
    } else {
        EXPECT_TRUE(waitFor([&] { return underPanel(6) == 255; })) << underPanel(6);
    }
    EXPECT_EQ(underPanel(margins.bottom() + 8), 255) << "white beyond the shadow";

    // The skin setting changes what the X server shows, live.
    const auto onScreen = [&] {
        QCoreApplication::processEvents();
        const QRect inside = panel->panelRect();
        return panel->screen()
            ->grabWindow(xWindow(*panel), inside.x(), inside.y(), inside.width(), inside.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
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
    screenshot(QStringLiteral("xvfb-%1-widget.png").arg(managerName));
    h.settings->setWidgetSkin(CorlaEngine::WidgetSkin::lcd);
    EXPECT_TRUE(waitFor([&] { return !controller->view()->isAnimating() && share(onScreen(), glass) > 0.3; }));
    screenshot(QStringLiteral("xvfb-%1-widget-lcd.png").arg(managerName));

    // A restart: the panel comes back where it was left.
    controller.reset();
    controller = std::make_unique<FloatingWidgetController>(*h.store, *h.settings, WidgetActions{}, &appearance);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->panel()->windowHandle(), 30'000));
    EXPECT_TRUE(waitFor([&] { return serverPosition(xWindow(*controller->panel())) == expected; }));
}

// X speaks device pixels: at a device pixel ratio of 2 the input shape, the frame extents and
// the place the window manager keeps the window at are all twice Qt's numbers. At 1.5 Qt rounds
// the window's size on its own, and the extents must still end where the input shape does. Run
// under xfwm4 with its compositor at 1x, 2x and 1.5x (QT_SCALE_FACTOR on a screen as much
// larger).
TEST(WidgetOnX11, DevicePixelsUnderXfwm4)
{
    constexpr auto xfwm4 = TestSupport::VirtualDesktop::WindowManager::xfwm4;
    if (const QString missing = TestSupport::VirtualDesktop::missing(xfwm4); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    }
    for (const double ratio : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE(ratio);
        TestSupport::VirtualDesktop desktop;
        ASSERT_TRUE(desktop.start(xfwm4, (QSizeF(1280, 800) * ratio).toSize())) << qPrintable(desktop.why());
        ASSERT_TRUE(waitFor([&] { return compositorRuns(desktop.display()); }, 60'000))
            << "xfwm4 never took the compositing selection";
        QProcessEnvironment scale;
        scale.insert("QT_SCALE_FACTOR", QString::number(ratio));
        const auto [exitCode, output] =
            desktop.runChild(QStringLiteral("WidgetOnX11Child.InDevicePixels"), pixelsChildVariable, scale);
        // What X was told and where the panel went, for the record.
        for (const QString& line : output.split(u'\n')) {
            if (line.startsWith(QLatin1String("ratio "))) {
                std::cout << line.toStdString() << "\n";
            }
        }
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
}

TEST(WidgetOnX11Child, InDevicePixels)
{
    if (qEnvironmentVariableIsEmpty(pixelsChildVariable)) {
        GTEST_SKIP() << "runs inside WidgetOnX11.DevicePixelsUnderXfwm4";
    }
    const double ratio = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    ASSERT_GE(ratio, 1);
    const bool whole = ratio == std::floor(ratio);
    const auto record = [ratio](const QString& what) {
        std::cout << "ratio " << ratio << ": " << what.toStdString() << "\n";
    };
    // Qt's numbers in device pixels: lengths and edges rounded, a rectangle by its edges.
    const auto px = [ratio](int length) { return static_cast<int>(std::lround(length * ratio)); };
    const auto pxRect = [&px](const QRect& r) {
        return QRect(QPoint(px(r.x()), px(r.y())), QPoint(px(r.x() + r.width()) - 1, px(r.y() + r.height()) - 1));
    };
    Harness h;
    h.store->applyFeed(feed(t0 - 60, 12));
    h.settings->setWidgetSize(CorlaEngine::WidgetSize::medium);
    Platform::ManualAppearanceSource appearance(
        Platform::AppearanceSettings{Platform::ColorScheme::light, Platform::ColorSchemeContrast::standard, true, false});

    // A white window under the whole screen, to click through to and to see the shadow on.
    QWidget below(nullptr, Qt::FramelessWindowHint);
    below.setWindowTitle(QStringLiteral("Below"));
    QPalette white = below.palette();
    white.setColor(QPalette::Window, Qt::white);
    below.setPalette(white);
    below.setAutoFillBackground(true);
    below.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(below.windowHandle(), 30'000));
    const auto belowWindow = static_cast<xcb_window_t>(below.windowHandle()->winId());

    auto controller = std::make_unique<FloatingWidgetController>(*h.store, *h.settings, WidgetActions{}, &appearance);
    WidgetPanel* panel = controller->panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->windowHandle(), 30'000));
    ASSERT_EQ(panel->devicePixelRatioF(), ratio);
    ASSERT_TRUE(waitFor([&] { return xprop(xWindow(*panel), {"_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE"); }));
    const QMargins margins = panel->shadowMargins();
    ASSERT_FALSE(margins.isNull());
    // At a fractional ratio the window manager may take a device pixel off the window's size
    // as it frames it: Qt 6.4 asks for a resize increment of one of its pixels rounded (2 at
    // 1.5). The panel is then a pixel narrower in Qt's pixels, and all still agrees.
    ASSERT_TRUE(waitFor([&] { return xprop(xWindow(*panel), {"WM_STATE"}).contains("Normal"); }));
    QCoreApplication::processEvents();
    const QRect insideWindow = pxRect(panel->panelRect());
    if (whole) {
        ASSERT_EQ(insideWindow.size(), QSize(364, 170) * static_cast<int>(ratio));
    }
    // The panel as the X server has it: device pixels throughout.
    const auto devicePanel = [&] {
        return QRect(serverPosition(xWindow(*panel)) + insideWindow.topLeft(), insideWindow.size());
    };

    // The input shape covers the panel's device pixels, its rounded corners cut; the frame
    // extents the window manager fits the panel by end where the input shape ends, on the
    // window as Qt sized it on the server.
    const QRegion input = inputShape(xWindow(*panel));
    const QSize window = serverSize(xWindow(*panel));
    record(QStringLiteral("window %1x%2, input shape %3 in %4 rectangles, the panel at %5 of the window; "
                          "_GTK_FRAME_EXTENTS %6")
               .arg(window.width())
               .arg(window.height())
               .arg(describe(input.boundingRect()))
               .arg(input.rectCount())
               .arg(describe(insideWindow), frameExtents(xWindow(*panel))));
    EXPECT_EQ(window, (QSizeF(panel->size()) * ratio).toSize());
    EXPECT_EQ(input.boundingRect(), insideWindow);
    EXPECT_TRUE(input.contains(insideWindow.center()));
    EXPECT_FALSE(input.contains(insideWindow.topLeft() + QPoint(px(1), px(1)))) << "the rounded corner";
    const QRect shape = input.boundingRect();
    EXPECT_EQ(frameExtents(xWindow(*panel)), QStringLiteral("%1, %2, %3, %4")
                                                 .arg(shape.left())
                                                 .arg(window.width() - shape.right() - 1)
                                                 .arg(shape.top())
                                                 .arg(window.height() - shape.bottom() - 1));
    if (whole) {
        EXPECT_EQ(frameExtents(xWindow(*panel)), QStringLiteral("%1, %2, %3, %4")
                                                     .arg(px(margins.left()))
                                                     .arg(px(margins.right()))
                                                     .arg(px(margins.top()))
                                                     .arg(px(margins.bottom())));
    }

    // Clicks as the X server routes them: on the panel, 5 device pixels in from each side
    // beside each corner (below or above its curve) and at its centre, they reach the panel;
    // on the shadow's margin left of, above and below it, the window beneath.
    const auto panelWindow = static_cast<xcb_window_t>(xWindow(*panel));
    const auto hits = [](const std::vector<xcb_window_t>& chain, xcb_window_t w) {
        return std::find(chain.begin(), chain.end(), w) != chain.end();
    };
    const QRect p = devicePanel();
    const int clear = px(48); // past the corner's curve
    for (const QPoint on : {QPoint(p.left() + 5, p.top() + clear), QPoint(p.right() - 5, p.top() + clear),
                            QPoint(p.left() + 5, p.bottom() - clear), QPoint(p.right() - 5, p.bottom() - clear),
                            QPoint(p.left() + clear, p.top() + 5), QPoint(p.right() - clear, p.bottom() - 5),
                            p.center()}) {
        EXPECT_TRUE(waitFor([&] { return hits(windowsUnder(on), panelWindow); }, 10'000))
            << on.x() << "," << on.y() << ": " << describe(windowsUnder(on));
    }
    for (const QPoint off : {QPoint(p.left() - px(margins.left()) / 2, p.center().y()),
                             QPoint(p.center().x(), p.top() - px(margins.top()) / 2),
                             QPoint(p.center().x(), p.bottom() + px(margins.bottom()) / 2),
                             p.topLeft() + QPoint(px(1), px(1))}) {
        const auto chain = windowsUnder(off);
        EXPECT_TRUE(hits(chain, belowWindow) && !hits(chain, panelWindow))
            << off.x() << "," << off.y() << ": " << describe(chain);
    }

    // The shadow under the rounded corners, drawn again after a click changes the face.
    const QString folder = qEnvironmentVariable("QB_WIDGET_PNG_DIR");
    const auto screenshot = [&](const QString& name) {
        if (!folder.isEmpty()) {
            QCoreApplication::processEvents();
            const QString file = QStringLiteral("xfwm4-%1x-%2.png").arg(ratio).arg(name);
            QProcess::execute(QStringLiteral("import"), {"-window", "root", QDir(folder).filePath(file)});
        }
    };
    const auto corners = [&] {
        const QRect d = devicePanel();
        std::array<int, 4> grey{};
        // 4 points in from each corner, still outside the rounded panel.
        const int in = px(4);
        const std::array<QPoint, 4> at{d.topLeft() + QPoint(in, in), d.topRight() + QPoint(-in, in),
                                       d.bottomLeft() + QPoint(in, -in), d.bottomRight() + QPoint(-in, -in)};
        for (std::size_t i = 0; i < at.size(); ++i) {
            grey[i] = screenGrey(at[i]);
        }
        return grey;
    };
    const auto describeCorners = [](const std::array<int, 4>& g) {
        return QStringLiteral("%1 %2 %3 %4").arg(g[0]).arg(g[1]).arg(g[2]).arg(g[3]);
    };
    std::array<int, 4> fresh{};
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::processEvents();
        fresh = corners();
        // The shadow is faint at the top corners, as it falls downwards.
        return std::all_of(fresh.begin(), fresh.end(), [](int g) { return g >= 0 && g < 254; });
    })) << describeCorners(fresh).toStdString();
    screenshot(QStringLiteral("fresh"));
    const auto matchFresh = [&](std::array<int, 4>& now) {
        return waitFor(
            [&] {
                QCoreApplication::processEvents();
                now = corners();
                for (std::size_t i = 0; i < now.size(); ++i) {
                    if (std::abs(now[i] - fresh[i]) > 2) {
                        return false;
                    }
                }
                return true;
            },
            10'000);
    };
    for (const CorlaEngine::WidgetSkin skin : {CorlaEngine::WidgetSkin::glass, CorlaEngine::WidgetSkin::lcd}) {
        h.settings->setWidgetSkin(skin);
        EXPECT_TRUE(waitFor([&] { return !controller->view()->isAnimating(); }));
        const WidgetFace face = controller->model().face();
        QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, panel->panelRect().center());
        EXPECT_TRUE(waitFor([&] { return controller->model().face() != face && !controller->view()->isAnimating(); }));
        std::array<int, 4> now{};
        EXPECT_TRUE(matchFresh(now)) << "fresh " << describeCorners(fresh).toStdString() << ", after a face change "
                                     << describeCorners(now).toStdString();
        record(QStringLiteral("%1 corners fresh %2, after a face change %3")
                   .arg(skin == CorlaEngine::WidgetSkin::glass ? QStringLiteral("glass") : QStringLiteral("lcd"),
                        describeCorners(fresh),
                        describeCorners(now)));
        screenshot(skin == CorlaEngine::WidgetSkin::glass ? QStringLiteral("glass-clicked")
                                                          : QStringLiteral("lcd-clicked"));
    }
    h.settings->setWidgetSkin(CorlaEngine::WidgetSkin::glass);

    // A panel left flush with an edge of the work area comes back there after a restart, and
    // the window manager lets it: its window reaches past the edge by the shadow's margin. (At
    // a fractional ratio Qt rounds the window's place on its own and the window manager may
    // change its size: no exact place to expect.)
    if (!whole) {
        return;
    }
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = panel->panelFrame().size();
    for (const QPoint corner : {QPoint(area.right() + 1 - size.width(), area.top()),
                                QPoint(area.left(), area.bottom() + 1 - size.height())}) {
        controller.reset();
        h.settings->setWidgetPosition(
            CorlaEngine::AppSettings::Point{static_cast<double>(corner.x()), static_cast<double>(corner.y())});
        controller = std::make_unique<FloatingWidgetController>(*h.store, *h.settings, WidgetActions{}, &appearance);
        panel = controller->panel();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->windowHandle(), 30'000));
        ASSERT_TRUE(waitFor([&] { return xprop(xWindow(*panel), {"WM_STATE"}).contains("Normal"); }));
        const QRect expected(QPoint(px(corner.x()), px(corner.y())), insideWindow.size());
        EXPECT_TRUE(waitFor([&] { return devicePanel() == expected; }, 10'000))
            << describe(devicePanel()).toStdString() << " for " << describe(expected).toStdString();
        EXPECT_EQ(panel->panelFrame(), QRect(corner, size));
        record(QStringLiteral("left at %1 (screen %2): window at %3, panel at %4")
                   .arg(describe(QRect(corner, size)), describe(pxRect(area)),
                        describe(QRect(serverPosition(xWindow(*panel)), serverSize(xWindow(*panel)))),
                        describe(devicePanel())));
    }
    screenshot(QStringLiteral("bottom-left"));
}

namespace {

const char* monitorsChildVariable = "QB_WIDGET_X11_MONITORS_CHILD";
const char* cornerChildVariable = "QB_WIDGET_X11_CORNER_CHILD";

// Runs `child` on a virtual desktop under `wm` and reports its lines that start with
// `recordPrefix`.
void runOnDesktop(TestSupport::VirtualDesktop::WindowManager wm, QSize screen,
                  TestSupport::VirtualDesktop::Monitors monitors, const QString& child, const char* marker,
                  const QProcessEnvironment& environment, const char* recordPrefix)
{
    TestSupport::VirtualDesktop desktop;
    ASSERT_TRUE(desktop.start(wm, screen, monitors)) << qPrintable(desktop.why());
    if (wm == TestSupport::VirtualDesktop::WindowManager::xfwm4) {
        ASSERT_TRUE(waitFor([&] { return compositorRuns(desktop.display()); }, 60'000))
            << "xfwm4 never took the compositing selection";
    }
    const auto [exitCode, output] = desktop.runChild(child, marker, environment);
    for (const QString& line : output.split(u'\n')) {
        if (line.startsWith(QLatin1String(recordPrefix))) {
            std::cout << line.toStdString() << "\n";
        }
    }
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace

// Two monitors of one X screen at different device pixel ratios (Qt's scale factor for each):
// the panel restored onto either, or dragged from one to the other, has its input shape and
// frame extents in the device pixels of the monitor it is on, though its size in Qt's pixels
// stays (no resize comes). Under xfwm4 with its compositor.
TEST(WidgetOnX11, EachMonitorItsOwnRatio)
{
    constexpr auto xfwm4 = TestSupport::VirtualDesktop::WindowManager::xfwm4;
    if (const QString missing = TestSupport::VirtualDesktop::missing(xfwm4); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    }
    QProcessEnvironment scale;
    scale.insert("QT_SCREEN_SCALE_FACTORS", "Left=1;Right=2");
    runOnDesktop(xfwm4, QSize(2560, 800), TestSupport::VirtualDesktop::Monitors::two,
                 QStringLiteral("WidgetOnX11Child.OnMonitorsOfTwoRatios"), monitorsChildVariable, scale, "on ");
}

TEST(WidgetOnX11Child, OnMonitorsOfTwoRatios)
{
    if (qEnvironmentVariableIsEmpty(monitorsChildVariable)) {
        GTEST_SKIP() << "runs inside WidgetOnX11.EachMonitorItsOwnRatio";
    }
    QScreen* left = nullptr;
    QScreen* right = nullptr;
    for (QScreen* s : QGuiApplication::screens()) {
        (s->name() == QLatin1String("Left") ? left : right) = s;
    }
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_TRUE(left && right);
    ASSERT_EQ(left->devicePixelRatio(), 1.0);
    ASSERT_EQ(right->devicePixelRatio(), 2.0);

    Harness h;
    h.store->applyFeed(feed(t0 - 60, 12));
    h.settings->setWidgetSize(CorlaEngine::WidgetSize::medium);
    Platform::ManualAppearanceSource appearance(
        Platform::AppearanceSettings{Platform::ColorScheme::light, Platform::ColorSchemeContrast::standard, true, false});
    const auto placeAt = [&](QPoint at) {
        h.settings->setWidgetPosition(
            CorlaEngine::AppSettings::Point{static_cast<double>(at.x()), static_cast<double>(at.y())});
    };
    const QPoint onRight = right->availableGeometry().topLeft() + QPoint(60, 60);
    placeAt(onRight);
    auto controller = std::make_unique<FloatingWidgetController>(*h.store, *h.settings, WidgetActions{}, &appearance);
    WidgetPanel* panel = controller->panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->windowHandle(), 30'000));
    const QMargins margins = panel->shadowMargins();
    ASSERT_FALSE(margins.isNull());

    // What the X server has, against the panel in the device pixels of `screen`.
    const auto told = [&] {
        const QRegion input = inputShape(xWindow(*panel));
        return QStringLiteral("window %1x%2, input shape %3, _GTK_FRAME_EXTENTS %4")
            .arg(serverSize(xWindow(*panel)).width())
            .arg(serverSize(xWindow(*panel)).height())
            .arg(describe(input.boundingRect()), frameExtents(xWindow(*panel)));
    };
    const auto inPixelsOf = [&](QScreen* screen) {
        const int r = static_cast<int>(screen->devicePixelRatio());
        const QRect inside(panel->panelRect().topLeft() * r, panel->panelRect().size() * r);
        const QRegion input = inputShape(xWindow(*panel));
        return panel->screen() == screen && serverSize(xWindow(*panel)) == panel->size() * r
               && input.boundingRect() == inside && !input.contains(inside.topLeft() + QPoint(r, r))
               && frameExtents(xWindow(*panel)) == QStringLiteral("%1, %2, %3, %4")
                                                      .arg(margins.left() * r)
                                                      .arg(margins.right() * r)
                                                      .arg(margins.top() * r)
                                                      .arg(margins.bottom() * r);
    };
    const auto check = [&](const char* how, QScreen* screen) {
        EXPECT_TRUE(waitFor([&] { return inPixelsOf(screen); }, 10'000))
            << how << " onto " << screen->name().toStdString() << ": " << told().toStdString();
        std::cout << "on " << screen->name().toStdString() << " (" << how << "): " << told().toStdString() << "\n";
    };
    check("restored", right);

    // Dragged by the pointer as the panel's own handling takes it, in Qt's global pixels.
    unsigned long time = 1000;
    const auto drag = [&](QPoint to) {
        const QPointF from = panel->panelFrame().center();
        panel->pressAt(from, time += 1000);
        panel->dragTo(from + QPointF(5, 0));
        const QPointF step = QPointF(to) - (from + QPointF(5, 0));
        panel->dragTo(from + QPointF(5, 0) + step);
        panel->releaseAt();
    };
    drag(left->availableGeometry().center());
    check("dragged", left);
    drag(right->availableGeometry().center());
    check("dragged", right);
    const QSize size = panel->size();

    // Restored onto the monitor the panel does not start on.
    controller.reset();
    placeAt(left->availableGeometry().topLeft() + QPoint(60, 60));
    controller = std::make_unique<FloatingWidgetController>(*h.store, *h.settings, WidgetActions{}, &appearance);
    panel = controller->panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->windowHandle(), 30'000));
    check("restored", left);
    EXPECT_EQ(panel->size(), size) << "the same size in Qt's pixels on either";
}

// Without a compositing manager the window is cut to the rounded panel, in device pixels: at a
// ratio of 2 the corner's curve steps by single device pixels, not by pairs (as a shape cut in
// Qt's pixels and scaled up would). Under openbox at 1x and 2x (QT_SCALE_FACTOR on a screen as
// much larger).
TEST(WidgetOnX11, CornersInDevicePixelsUnderOpenbox)
{
    constexpr auto openbox = TestSupport::VirtualDesktop::WindowManager::openbox;
    if (const QString missing = TestSupport::VirtualDesktop::missing(openbox); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    }
    for (const int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        QProcessEnvironment scale;
        scale.insert("QT_SCALE_FACTOR", QString::number(ratio));
        runOnDesktop(openbox, QSize(1280, 800) * ratio, TestSupport::VirtualDesktop::Monitors::one,
                     QStringLiteral("WidgetOnX11Child.CutCorners"), cornerChildVariable, scale, "corner ");
    }
}

TEST(WidgetOnX11Child, CutCorners)
{
    if (qEnvironmentVariableIsEmpty(cornerChildVariable)) {
        GTEST_SKIP() << "runs inside WidgetOnX11.CornersInDevicePixelsUnderOpenbox";
    }
    const int ratio = qEnvironmentVariableIntValue("QT_SCALE_FACTOR");
    ASSERT_GE(ratio, 1);
    Harness h;
    h.store->applyFeed(feed(t0 - 60, 12));
    Platform::ManualAppearanceSource appearance(
        Platform::AppearanceSettings{Platform::ColorScheme::light, Platform::ColorSchemeContrast::standard, true, false});
    auto controller = std::make_unique<FloatingWidgetController>(*h.store, *h.settings, WidgetActions{}, &appearance);
    WidgetPanel* panel = controller->panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->windowHandle(), 30'000));
    ASSERT_TRUE(waitFor([&] { return xprop(xWindow(*panel), {"WM_STATE"}).contains("Normal"); }));
    ASSERT_TRUE(panel->shadowMargins().isNull()) << "no compositing manager";

    // What of the window the X server shows, row by row down the top-left corner: where each
    // row starts. (Reading the screen itself shows nothing of a 32-bit window without a
    // compositing manager: Xvfb leaves what lay below there.)
    const QRect device(QPoint(), panel->size() * ratio);
    const QRegion shown = boundingShape(xWindow(*panel));
    EXPECT_EQ(shown.boundingRect(), device);
    const int curve = 40 * ratio; // the rows the corner's curve spans, and some
    std::vector<int> edge;
    QStringList edges;
    for (int y = 0; y < curve; ++y) {
        const QRegion row = shown.intersected(QRect(0, y, device.width(), 1));
        edge.push_back(row.isEmpty() ? device.width() : row.boundingRect().left());
        edges << QString::number(edge.back());
    }
    std::cout << "corner at " << ratio << "x, where each row starts: " << edges.join(u' ').toStdString() << "\n";

    EXPECT_GT(edge.front(), 0) << "the corner is cut";
    EXPECT_EQ(edge.back(), 0) << "the side is reached";
    for (std::size_t y = 1; y < edge.size(); ++y) {
        EXPECT_LE(edge[y], edge[y - 1]) << "the curve widens row by row";
    }
    // A step of the curve between the two rows of a pair: where the curve is cut in Qt's
    // pixels and scaled up, rows 2k and 2k + 1 always start alike.
    bool singleSteps = false;
    for (std::size_t y = 1; y < edge.size(); y += 2) {
        singleSteps = singleSteps || edge[y] != edge[y - 1];
    }
    EXPECT_TRUE(singleSteps || ratio == 1);
}
