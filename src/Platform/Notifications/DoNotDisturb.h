#pragma once

#include <QDBusConnection>
#include <qcoro/qcorotask.h>

#include <optional>

namespace Platform {

/// Reads the desktop's do-not-disturb switch where the desktop exposes one: GNOME's
/// "show-banners" setting (off means do not disturb) and XFCE's xfconf
/// `xfce4-notifyd` `/do-not-disturb`. Plasma's is the notification server's own `Inhibited`
/// property (DesktopNotifications). None when the desktop is another or the value can't be read.
/// `desktop` is the XDG_CURRENT_DESKTOP list.
QCoro::Task<std::optional<bool>> desktopDoNotDisturb(QDBusConnection bus, QString desktop);

} // namespace Platform
