#include "FeatureWidget/Controller/PanelWindowHints.h"

#include "CorlaDesign/Widgets/WindowSystem.h"
#include "CorlaDesign/Widgets/X11Connection.h"
#include "FeatureWidget/Controller/PanelShadow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace FeatureWidget {

PanelWindowHints::~PanelWindowHints() = default;

namespace {

using corla::widgets::X11::atom;

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window)
{
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    return reply ? reply->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

// The screen number of the display name (":0.1" is screen 1).
int screenNumber()
{
    const char* display = std::getenv("DISPLAY");
    if (!display) {
        return 0;
    }
    const std::string name(display);
    const auto colon = name.rfind(':');
    const auto dot = name.find('.', colon == std::string::npos ? 0 : colon);
    if (dot == std::string::npos) {
        return 0;
    }
    return std::atoi(name.c_str() + dot + 1);
}

constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
constexpr std::uint32_t stateRemove = 0;
constexpr std::uint32_t stateAdd = 1;
constexpr std::uint32_t normalApplication = 1;

void sendToRoot(xcb_connection_t* c, xcb_window_t window, xcb_window_t root, xcb_atom_t type,
                std::array<std::uint32_t, 5> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

// The panel's X window as Qt has it now: the window's own id, which follows a replacement
// of the native window (the widget's cached id does not).
xcb_window_t windowOf(QWidget& panel)
{
    const WId created = panel.winId();
    const QWindow* window = panel.windowHandle();
    return static_cast<xcb_window_t>(window ? window->winId() : created);
}

struct StateAtoms {
    xcb_atom_t netWmState;
    xcb_atom_t netWmDesktop;
    std::array<xcb_atom_t, 4> wanted;
    xcb_atom_t unwanted;

    StateAtoms(xcb_connection_t* c, CorlaEngine::WidgetLevel level)
        : netWmState(atom(c, "_NET_WM_STATE")), netWmDesktop(atom(c, "_NET_WM_DESKTOP"))
    {
        const xcb_atom_t above = atom(c, "_NET_WM_STATE_ABOVE");
        const xcb_atom_t below = atom(c, "_NET_WM_STATE_BELOW");
        const bool floating = level == CorlaEngine::WidgetLevel::floating;
        wanted = {atom(c, "_NET_WM_STATE_STICKY"), atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                  atom(c, "_NET_WM_STATE_SKIP_PAGER"), floating ? above : below};
        unwanted = floating ? below : above;
    }
};

// ICCCM `WM_HINTS`: nine 32-bit fields, the first a mask of those present.
constexpr std::uint32_t wmHintsFields = 9;
constexpr std::uint32_t windowGroupHint = 1U << 6;
constexpr std::size_t windowGroupField = 8;

// Takes the window out of the application's window group. xfwm4 raises a utility window of a
// group with every window of that group, so a panel kept below other windows rose above the
// application's own dashboard whenever that was activated (other programs' windows stayed
// above it). xfwm4 reads the group only when it takes a window on, so this is done before the
// map; Qt reads the hints back from the server before it changes them, so it keeps this.
void leaveWindowGroup(xcb_connection_t* c, xcb_window_t window)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, wmHintsFields), nullptr),
        &std::free);
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_WM_HINTS) {
        return;
    }
    std::array<std::uint32_t, wmHintsFields> hints{};
    const auto length = std::min<std::size_t>(static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4,
                                              hints.size());
    std::memcpy(hints.data(), xcb_get_property_value(reply.get()), length * 4);
    if ((hints[0] & windowGroupHint) == 0) {
        return;
    }
    hints[0] &= ~windowGroupHint;
    hints[windowGroupField] = XCB_WINDOW_NONE;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
}

// Before the window is mapped the property is ours to write; Qt merges its own states into
// what it finds when it maps the window, and the window manager reads it when it takes the
// window on.
void writeStates(xcb_connection_t* c, xcb_window_t window, const StateAtoms& a)
{
    leaveWindowGroup(c, window);
    std::vector<xcb_atom_t> states;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, a.netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr),
        &std::free);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* existing = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        states.assign(existing, existing + xcb_get_property_value_length(reply.get()) / 4);
    }
    std::erase(states, a.unwanted);
    for (const xcb_atom_t wanted : a.wanted) {
        if (std::find(states.begin(), states.end(), wanted) == states.end()) {
            states.push_back(wanted);
        }
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.netWmState, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.netWmDesktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
}

// A mapped window asks the window manager, which owns the properties now (a window manager
// ignores requests for a window it does not manage yet).
void requestStates(xcb_connection_t* c, xcb_window_t window, const StateAtoms& a)
{
    const xcb_window_t root = rootOf(c, window);
    if (root == XCB_WINDOW_NONE) {
        return;
    }
    sendToRoot(c, window, root, a.netWmState, {stateRemove, a.unwanted, XCB_ATOM_NONE, normalApplication, 0});
    sendToRoot(c, window, root, a.netWmState, {stateAdd, a.wanted[0], a.wanted[1], normalApplication, 0});
    sendToRoot(c, window, root, a.netWmState, {stateAdd, a.wanted[2], a.wanted[3], normalApplication, 0});
    sendToRoot(c, window, root, a.netWmDesktop, {allDesktops, normalApplication, 0, 0, 0});
}

bool hasShape(xcb_connection_t* c)
{
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    return shape && shape->present;
}

// How many device pixels the window has to one of Qt's device-independent pixels (2 with
// `QT_SCALE_FACTOR=2`). Qt's xcb plugin scales nothing itself, so the window's ratio is
// exactly the factor Qt applies to its geometry.
qreal deviceRatio(QWidget& panel)
{
    panel.winId();
    const QWindow* window = panel.windowHandle();
    return window ? window->devicePixelRatio() : 1.0;
}

int toDevice(int length, qreal ratio) { return static_cast<int>(std::lround(length * ratio)); }

// A rectangle by its edges, so that neighbours still meet at a fractional ratio.
QRect toDevice(const QRect& r, qreal ratio)
{
    const int left = toDevice(r.x(), ratio);
    const int top = toDevice(r.y(), ratio);
    return {left, top, toDevice(r.x() + r.width(), ratio) - left, toDevice(r.y() + r.height(), ratio) - top};
}

QRegion toDevice(const QRegion& region, qreal ratio)
{
    QRegion device;
    for (const QRect& r : region) {
        device += toDevice(r, ratio);
    }
    return device;
}

// The margins between the window's edges and the panel's, in device pixels. Qt rounds the
// native window's width and height on their own (not its edges), so each far margin is what
// that leaves beside the panel's rounded far edge: rounding the margin itself could put the
// edge the window manager is told of a pixel away from the shape's.
QMargins toDevice(const QMargins& m, const QSize& window, qreal ratio)
{
    const QSize pixels = window * ratio;
    const QRect inside = toDevice(QRect(QPoint(), window).marginsRemoved(m), ratio);
    return {inside.left(), inside.top(), pixels.width() - (inside.x() + inside.width()),
            pixels.height() - (inside.y() + inside.height())};
}

std::vector<xcb_rectangle_t> rectanglesOf(const QRegion& region)
{
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(static_cast<std::size_t>(region.rectCount()));
    for (const QRect& r : region) {
        rectangles.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                              static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height())});
    }
    return rectangles;
}

// Where the window takes pointer input, in device pixels (empty: everywhere).
void setInputShape(xcb_connection_t* c, xcb_window_t window, const QRegion& input)
{
    if (!hasShape(c)) {
        return;
    }
    if (input.isEmpty()) {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window, 0, 0, XCB_PIXMAP_NONE);
        return;
    }
    const std::vector<xcb_rectangle_t> rectangles = rectanglesOf(input);
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                         static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
}

} // namespace

SystemPanelWindowHints::SystemPanelWindowHints()
{
    if (xcb_connection_t* c = corla::widgets::X11::connection()) {
        wmState_ = atom(c, "WM_STATE");
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

SystemPanelWindowHints::~SystemPanelWindowHints()
{
    if (wmState_ != 0 && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

void SystemPanelWindowHints::apply(QWidget& panel, CorlaEngine::WidgetLevel level)
{
    panel_ = &panel;
    level_ = level;
    xcb_connection_t* c = corla::widgets::X11::connection();
    if (!c) {
        const Qt::WindowFlags kept = panel.windowFlags() & ~(Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint);
        const Qt::WindowFlags flags =
            kept | (level == CorlaEngine::WidgetLevel::floating ? Qt::WindowStaysOnTopHint : Qt::WindowStaysOnBottomHint);
        if (panel.windowFlags() != flags) {
            if (QWindow* window = panel.windowHandle()) {
                // Changing the widget's flags would recreate (and hide) its window: change the
                // native window's instead.
                panel.overrideWindowFlags(flags);
                window->setFlags(flags);
            } else {
                panel.setWindowFlags(flags);
            }
        }
        // Qt 6.4's Wayland plugin sets the window's mask again as it shows the window, in Qt's
        // unscaled coordinates (half the region at a scale factor of 2), and keeps it as the one
        // it was given: the mask is handed over once more, scaled, after each show.
        if (QWindow* window = panel.windowHandle(); window && panel.isVisible() && !window->mask().isEmpty()) {
            window->setMask(window->mask());
        }
        return;
    }
    const xcb_window_t window = windowOf(panel);
    const StateAtoms atoms(c, level);
    if (!panel.isVisible()) {
        // Withdrawn: the next map is a new start for the window manager.
        toldWindow_ = 0;
        writeStates(c, window, atoms);
    } else {
        requestStates(c, window, atoms);
    }
    xcb_flush(c);
}

bool SystemPanelWindowHints::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!panel_ || eventType != QByteArrayLiteral("xcb_generic_event_t")) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    const QWindow* window = panel_->windowHandle();
    if (change->atom != wmState_ || !window || change->window != static_cast<xcb_window_t>(window->winId())) {
        return false;
    }
    if (change->state == XCB_PROPERTY_DELETE) {
        // Withdrawn: the window manager forgot the window's states.
        toldWindow_ = 0;
        return false;
    }
    // The window manager took the window on: ask once for what the window must be (the
    // window may be a new one, or its states may have been dropped while it was withdrawn).
    if (toldWindow_ != change->window && panel_->isVisible()) {
        toldWindow_ = change->window;
        if (xcb_connection_t* c = corla::widgets::X11::connection()) {
            requestStates(c, change->window, StateAtoms(c, level_));
            // xfwm4 gives the frame it puts around the window the window's input shape only
            // when told of a change (a shape set before the map leaves the whole frame taking
            // clicks, shadow margin included): set it once more now that the window is managed.
            if (!input_.isEmpty()) {
                setInputShape(c, change->window, input_);
            }
            xcb_flush(c);
        }
    }
    return false;
}

void SystemPanelWindowHints::setShadowMargins(QWidget& panel, const QMargins& logicalMargins,
                                              const QRegion& logicalInput)
{
    xcb_connection_t* c = corla::widgets::X11::connection();
    if (!c) {
        // The window's own mask: Qt scales it, and its Wayland plugin makes it the surface's
        // input region (drawing is not cut). Not the widget's mask, which would clip the
        // shadow's painting too; with no margin, the widget's (cut corners, or none) stays.
        panel.winId();
        // Set even when the window's record of it is the same: the plugin may hold another one
        // (see `apply`), and it skips a region it already has.
        const QRegion mask = logicalMargins.isNull() ? panel.mask() : logicalInput;
        if (QWindow* window = panel.windowHandle()) {
            window->setMask(mask);
        }
        return;
    }
    const xcb_window_t window = windowOf(panel);
    const qreal ratio = deviceRatio(panel);
    const QMargins margins = toDevice(logicalMargins, panel.size(), ratio);
    const QRegion input = toDevice(logicalInput, ratio);
    // What a window that draws its own shadow tells the window manager (GTK's client-side
    // frames do it): xfwm4 otherwise pushes the whole window, shadow and all, inside the
    // screen, and the panel leaves the place it was put at.
    const xcb_atom_t frameExtents = atom(c, "_GTK_FRAME_EXTENTS");
    if (margins.isNull()) {
        xcb_delete_property(c, window, frameExtents);
    } else {
        const std::array<std::uint32_t, 4> extents{
            static_cast<std::uint32_t>(margins.left()), static_cast<std::uint32_t>(margins.right()),
            static_cast<std::uint32_t>(margins.top()), static_cast<std::uint32_t>(margins.bottom())};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, frameExtents, XCB_ATOM_CARDINAL, 32, 4, extents.data());
    }
    input_ = input;
    setInputShape(c, window, input);
    xcb_flush(c);
}

void SystemPanelWindowHints::setWindowShape(QWidget& panel, const QRect& inside, double cornerRadius)
{
    xcb_connection_t* c = corla::widgets::X11::connection();
    if (!c) {
        const QRegion mask = inside.isEmpty() ? QRegion() : PanelShadow::region(inside, cornerRadius);
        if (panel.mask() != mask) {
            panel.setMask(mask);
        }
        return;
    }
    if (!hasShape(c)) {
        return;
    }
    const xcb_window_t window = windowOf(panel);
    if (inside.isEmpty()) {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_PIXMAP_NONE);
    } else {
        // Not Qt's mask, which is cut in device-independent pixels and scaled up: at a ratio
        // of 2 its corners would climb in steps of two device pixels.
        const qreal ratio = deviceRatio(panel);
        const std::vector<xcb_rectangle_t> rectangles =
            rectanglesOf(PanelShadow::region(toDevice(inside, ratio), cornerRadius * ratio));
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                             static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
    }
    xcb_flush(c);
}

bool SystemPanelWindowHints::canSetInputRegion() const
{
    if (xcb_connection_t* c = corla::widgets::X11::connection()) {
        return hasShape(c);
    }
    return corla::widgets::runsOnWayland();
}

bool SystemPanelWindowHints::placesWindows() const { return !corla::widgets::runsOnWayland(); }

bool SystemPanelWindowHints::setsWindowOpacity() const
{
    // Qt's other Linux platforms (Wayland, offscreen) only log a warning for each step.
    return corla::widgets::X11::connection() != nullptr;
}

bool SystemPanelWindowHints::isCompositing() const
{
    xcb_connection_t* c = corla::widgets::X11::connection();
    if (!c) {
        return true;
    }
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber());
    const xcb_atom_t selection = atom(c, name.c_str());
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
    return reply && reply->owner != XCB_WINDOW_NONE;
}

} // namespace FeatureWidget
