#pragma once

#include <QDBusConnection>
#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

/// Reads the desktop's do-not-disturb switch where the desktop exposes one: GNOME's
/// "show-banners" setting (off means do not disturb) and XFCE's xfconf
/// `xfce4-notifyd` `/do-not-disturb`. Plasma's is the notification server's own `Inhibited`
/// property (DesktopNotifications). None when the desktop is another or the value can't be read.
/// `desktop` is the XDG_CURRENT_DESKTOP list.
QCoro::Task<std::optional<bool>> desktopDoNotDisturb(QDBusConnection bus, QString desktop);

/// The user's switches for this application's notifications in the desktop's settings.
struct ApplicationNotificationSwitches {
    /// Its notifications are shown at all.
    bool enabled = true;
    /// Its notifications may make sounds.
    bool sounds = true;
    bool operator==(const ApplicationNotificationSwitches&) const = default;
};

/// GNOME's per-application notification settings ("Notifications" and "Sound Alerts" in
/// Settings › Notifications), read through gsettings. None on other desktops, where no such
/// switch can be read, and when the values can't be read.
QCoro::Task<std::optional<ApplicationNotificationSwitches>> applicationNotificationSwitches(QString desktop,
                                                                                             QString desktopEntry);
/// The settings path GNOME keeps them under, from the desktop entry's id.
QString gnomeApplicationSettingsPath(const QString& desktopEntry);
/// The two switches from `gsettings list-recursively` output; none when either is missing.
std::optional<ApplicationNotificationSwitches> parseGnomeApplicationSettings(const QByteArray& listing);

} // namespace Platform
