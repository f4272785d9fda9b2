// Shows the popover panel on the X display in $DISPLAY, lets its fade-in run, and then, with
// no further event handled by the application, reads back from a second connection what the
// X server holds. Prints one line: "opacity=<hex or none> translucent=<0|1>".
//
//   --compositor   own _NET_WM_CM_S0 first, as a compositing manager does

#include "FeatureMenuBar/Popover/MenuBarPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QVariantAnimation>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The opacity the server holds for `window`; none when the property is absent (opaque).
std::optional<quint32> opacity(xcb_connection_t* c, xcb_window_t window)
{
    const xcb_atom_t property = atom(c, "_NET_WM_WINDOW_OPACITY");
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    if (!r || xcb_get_property_value_length(r.get()) != 4) {
        return std::nullopt;
    }
    quint32 value = 0;
    std::memcpy(&value, xcb_get_property_value(r.get()), 4);
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    const bool compositor = argc > 1 && std::strcmp(argv[1], "--compositor") == 0;
    // The reading connection; as a stand-in compositing manager it owns the selection.
    xcb_connection_t* reader = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(reader)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    if (compositor) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(reader)).data;
        const xcb_window_t owner = xcb_generate_id(reader);
        xcb_create_window(reader, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(reader, owner, atom(reader, "_NET_WM_CM_S0"), XCB_CURRENT_TIME);
        xcb_flush(reader);
    }

    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    auto* content = new QLabel(QStringLiteral("popover"));
    content->setFixedSize(300, 200);
    FeatureMenuBar::MenuBarPanel panel(content);
    panel.show(QPoint(400, 10));
    auto* fade = panel.findChild<QVariantAnimation*>();
    QEventLoop loop;
    QObject::connect(fade, &QVariantAnimation::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();

    // From here on the application handles nothing: what the server holds must already be
    // final. Give the server a moment to take what was sent, reading again until it does.
    const auto window = static_cast<xcb_window_t>(panel.winId());
    std::optional<quint32> value = opacity(reader, window);
    for (int i = 0; i < 20 && value && *value != 0xffffffffu; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        value = opacity(reader, window);
    }
    if (value) {
        std::printf("opacity=%08x translucent=%d\n", *value, panel.isTranslucent() ? 1 : 0);
    } else {
        std::printf("opacity=none translucent=%d\n", panel.isTranslucent() ? 1 : 0);
    }
    std::fflush(stdout);
    xcb_disconnect(reader);
    return 0;
}
