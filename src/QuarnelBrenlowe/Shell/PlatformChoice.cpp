/*
 * Decides which Qt platform to ask for, and says why, from a snapshot of the environment and the
 * arguments. The first test that fits returns: the command line, then QT_QPA_PLATFORM, then the
 * kind of session, then whether an X display is there. Only the last outcome names a platform.
 * Nothing is set here; applying the choice is left to the caller.
 */
#include "QuarnelBrenlowe/Shell/PlatformChoice.h"

#include <QtGlobal>

namespace QuarnelBrenlowe::PlatformChoice {

Session Session::fromEnvironment(const QStringList& arguments)
{
    // An unset variable reads as an empty string, so unset and set to nothing count the same in
    // choose().
    return { qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("WAYLAND_DISPLAY"),
        qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("QT_QPA_PLATFORM"), arguments };
}

namespace {

// The first match wins. An option without a value counts as none: for two arguments ending in
// "-platform", 1 + 1 < 2 fails and the loop never runs.
std::optional<QString> platformArgument(const QStringList& arguments)
{
    // Qt takes "-platform NAME" (and "--platform NAME") from the command line over the
    // environment; the program's name is never an option.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-platform") || arguments[i] == QLatin1String("--platform")) {
            return arguments[i + 1];
        }
    }
    return std::nullopt;
}

} // namespace

Choice choose(const Session& session)
{
    if (const auto argument = platformArgument(session.arguments)) {
        return { std::nullopt, QStringLiteral("platform \"%1\" chosen with -platform").arg(*argument) };
    }
    if (!session.qpaPlatform.isEmpty()) {
        return { std::nullopt, QStringLiteral("platform \"%1\" chosen with QT_QPA_PLATFORM").arg(session.qpaPlatform) };
    }
    // The same test Qt makes before it prefers its Wayland platform.
    const bool wayland = !session.waylandDisplay.isEmpty() || session.sessionType == QLatin1String("wayland");
    if (!wayland) {
        return { std::nullopt, QStringLiteral("not a Wayland session: Qt's own choice") };
    }
    // With WAYLAND_DISPLAY "wayland-0" and DISPLAY ":0" the choice goes on to "xcb"; with DISPLAY
    // empty it ends here and names no platform.
    if (session.x11Display.isEmpty()) {
        return { std::nullopt,
            QStringLiteral("Wayland session without an X server: native Wayland, where the compositor places the "
                           "widget and decides its level") };
    }
    return { QStringLiteral("xcb"),
        QStringLiteral("Wayland session with an X server (XWayland): X11, where the widget keeps its place, level "
                       "and input shape and the popover opens at the tray item; QT_QPA_PLATFORM=wayland runs on "
                       "Wayland") };
}

} // namespace QuarnelBrenlowe::PlatformChoice
