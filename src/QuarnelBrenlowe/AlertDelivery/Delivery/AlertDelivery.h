#pragma once

#include <optional>

namespace QuarnelBrenlowe {

/// What the desktop's notification service can do for an alert right now.
struct AlertDelivery {
    enum class Permission { notAsked, denied, allowed };

    Permission permission = Permission::notAsked;
    /// A posted notification is shown on screen.
    bool showsAlerts = false;
    /// The application may make sounds for its alerts (off when GNOME's "Sound Alerts" switch
    /// for it is off). Whether the notification itself sounds is `notificationPlaysSound()`.
    bool playsSound = false;
    /// Time-sensitive notifications get through (nothing holds them back right now).
    bool breaksThroughFocus = false;

    /// The facts read from the desktop, from which the four above follow.
    bool serverPresent = false;
    bool supportsActions = false;
    bool supportsMarkup = false;
    /// The server lists the "sound" capability and plays the sound hint (GNOME); others
    /// (xfce4-notifyd, Plasma) ignore it.
    bool serverPlaysSound = false;
    /// The desktop's do-not-disturb switch; none where the desktop doesn't expose it.
    std::optional<bool> doNotDisturb;

    /// The delivery of a notification server. A server that answers counts as permission
    /// (the desktop asks nobody); none answering as denied. Time-sensitive and critical
    /// alerts are sent at critical urgency, which GNOME, Plasma and XFCE all show during
    /// do-not-disturb; still, with do-not-disturb on the notifier does not count on them
    /// being noticed, so an urgent alert also draws attention and escalates.
    static AlertDelivery fromServer(bool present, bool actions, bool sound, bool markup,
                                    std::optional<bool> doNotDisturb);

    /// A time-sensitive notification makes its own sound: it carries the sound hint (nothing
    /// holds it back), the server plays that hint, and the application's sounds are allowed.
    /// Where it doesn't, the application chimes itself.
    bool notificationPlaysSound() const { return serverPlaysSound && playsSound && breaksThroughFocus; }

    /// Shown as an alert: present, allowed and shown.
    bool showsAlertsVisibly() const { return permission == Permission::allowed && showsAlerts; }

    bool operator==(const AlertDelivery&) const = default;
};

} // namespace QuarnelBrenlowe
