#pragma once

#include <QString>

#include <optional>

class QWidget;

// What the popover needs to know of an X11 display, and nothing where the application runs
// on another platform (Wayland, offscreen).
namespace FeatureMenuBar::X11Display {

/// True when the application draws through X11.
bool isActive();
/// Whether a compositing manager owns `_NET_WM_CM_S<screen>`: only then do translucent
/// windows show what lies behind them (without one, their transparent pixels come out
/// black). None off X11.
std::optional<bool> compositingManagerRunning();
/// Sends every request queued on the application's X11 connection now, so that a property
/// set from a timer (a window's opacity) reaches the server without waiting for the next
/// event.
void flush();
/// Names the startup (activation) token that led to this window, so a window manager that
/// prevents focus stealing grants it focus (`_NET_STARTUP_ID`).
void setStartupId(QWidget& window, const QString& token);

/// Gives `window` the input focus now (a window that bypasses the window manager is handed
/// none by it).
void takeInputFocus(QWidget& window);
/// Whether `window` has the input focus, as the X server says (not as Qt last heard).
bool hasInputFocus(QWidget& window);

} // namespace FeatureMenuBar::X11Display
