#include "FeatureWidget/Controller/PanelWindowHints.h"

#include "CorlaDesign/Widgets/X11Connection.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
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

} // namespace

void SystemPanelWindowHints::apply(QWidget& panel, CorlaEngine::WidgetLevel level)
{
    xcb_connection_t* c = corla::widgets::X11::connection();
    if (!c) {
        return;
    }
    const auto window = static_cast<xcb_window_t>(panel.winId());
    const xcb_atom_t netWmState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t netWmDesktop = atom(c, "_NET_WM_DESKTOP");
    const xcb_atom_t above = atom(c, "_NET_WM_STATE_ABOVE");
    const xcb_atom_t below = atom(c, "_NET_WM_STATE_BELOW");
    const bool floating = level == CorlaEngine::WidgetLevel::floating;
    const std::vector<xcb_atom_t> wanted{atom(c, "_NET_WM_STATE_STICKY"), atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                         atom(c, "_NET_WM_STATE_SKIP_PAGER"), floating ? above : below};
    const xcb_atom_t unwanted = floating ? below : above;

    if (!panel.isVisible()) {
        // Before mapping the window the property is ours to write; Qt merges its own states
        // into what it finds when it maps the window.
        std::vector<xcb_atom_t> states;
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr),
            &std::free);
        if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* existing = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
            states.assign(existing, existing + xcb_get_property_value_length(reply.get()) / 4);
        }
        std::erase(states, unwanted);
        for (const xcb_atom_t a : wanted) {
            if (std::find(states.begin(), states.end(), a) == states.end()) {
                states.push_back(a);
            }
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(states.size()), states.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmDesktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    } else {
        // A mapped window asks the window manager, which owns the property now.
        const xcb_window_t root = rootOf(c, window);
        sendToRoot(c, window, root, netWmState, {stateRemove, unwanted, XCB_ATOM_NONE, normalApplication, 0});
        sendToRoot(c, window, root, netWmState, {stateAdd, wanted[0], wanted[1], normalApplication, 0});
        sendToRoot(c, window, root, netWmState, {stateAdd, wanted[2], wanted[3], normalApplication, 0});
        sendToRoot(c, window, root, netWmDesktop, {allDesktops, normalApplication, 0, 0, 0});
    }
    xcb_flush(c);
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
