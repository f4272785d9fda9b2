#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace QuarnelBrenlowe::PlatformChoice {

// What the process environment says about the graphical session, read before Qt starts.
struct Session {
    QString sessionType; // XDG_SESSION_TYPE
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString x11Display; // DISPLAY
    QString qpaPlatform; // QT_QPA_PLATFORM
    QStringList arguments; // the process arguments (Qt reads "-platform NAME" there)

    static Session fromEnvironment(const QStringList& arguments);
};

// The Qt platform the application runs on, and why.
struct Choice {
    // The platform to ask Qt for; none leaves Qt's own choice.
    std::optional<QString> platform;
    QString reason;

    bool operator==(const Choice&) const = default;
};

// In a Wayland session where an X server is there too (XWayland), runs through X11: there
// the widget keeps its place, its level and its input shape, and the popover opens at the tray
// item, none of which a Wayland client can ask for. A platform the person chose
// (QT_QPA_PLATFORM or "-platform") always holds.
Choice choose(const Session& session);

} // namespace QuarnelBrenlowe::PlatformChoice
