// Shows the popover panel on the X display in $DISPLAY, lets its fade-in run, and then, with
// no further event handled by the application, reads back from a second connection what the
// X server holds. Prints one line: "opacity=<hex or none> translucent=<0|1> held=<0|1>
// released=<0|1>": whether, while shown, the panel bypassed the window manager, had the input
// focus and held the pointer and the keyboard (another client could grab neither), and
// whether both were free again once it closed.
//
//   --compositor   own _NET_WM_CM_S0 first, as a compositing manager does

#include "FeatureMenuBar/Popover/MenuBarPanel.h"

#include <QApplication>
#include <QByteArray>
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

// Whether another client can grab the pointer and the keyboard now (released at once).
bool inputIsFree(xcb_connection_t* c)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    Reply<xcb_grab_pointer_reply_t> pointer(
        xcb_grab_pointer_reply(c,
                               xcb_grab_pointer(c, 0, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
                               nullptr),
        &std::free);
    Reply<xcb_grab_keyboard_reply_t> keyboard(
        xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr),
        &std::free);
    const bool free = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS && keyboard
        && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    return free;
}

// Whether `window` bypasses the window manager and has the input focus.
bool ownsFocusUnmanaged(xcb_connection_t* c, xcb_window_t window)
{
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return attributes && attributes->override_redirect && focus && focus->focus == window;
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
    // With the opacity read, the loop may turn again: the grabs are taken once the window is
    // mapped, a few turns of the loop after it shows.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000 && QGuiApplication::focusWindow() == nullptr) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const bool held = ownsFocusUnmanaged(reader, window) && !inputIsFree(reader);
    panel.close(false);
    QCoreApplication::processEvents();
    bool released = false;
    for (int i = 0; i < 20 && !released; ++i) {
        released = inputIsFree(reader);
        if (!released) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            QCoreApplication::processEvents();
        }
    }
    const QByteArray opacityText = value ? QByteArray::number(*value, 16).rightJustified(8, '0') : QByteArray("none");
    std::printf("opacity=%s translucent=%d held=%d released=%d\n", opacityText.constData(), panel.isTranslucent() ? 1 : 0,
                held ? 1 : 0, released ? 1 : 0);
    std::fflush(stdout);
    xcb_disconnect(reader);
    return 0;
}
