#pragma once

#include "CorlaEngine/Alerts/AlertConfiguration.h"
#include "CorlaEngine/Alerts/GlucoseAlert.h"
#include "QuarnelBrenlowe/AlertDelivery/Delivery/AlertDelivery.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <optional>
#include <string>

namespace QuarnelBrenlowe {

using CorlaEngine::AlertConfiguration;
using CorlaEngine::GlucoseAlert;
using CorlaEngine::GlucoseAlertKind;

/// One kind's notification category: its snooze action, titled with the snooze length.
struct NotificationCategory {
    std::string identifier;
    /// "Snooze for …"; none for a kind without snooze.
    std::optional<QString> snoozeActionTitle;
    bool operator==(const NotificationCategory&) const = default;
};

/// What one alert notification says and how insistently.
struct NotificationContent {
    QString title;
    QString subtitle;
    QString body;
    std::string threadIdentifier;
    std::string categoryIdentifier;
    /// User info: the raw snooze kind, always; the alert's JSON when it could be encoded.
    std::string snoozeKind;
    std::optional<QByteArray> alertJSON;
    GlucoseAlert::InterruptionLevel interruptionLevel = GlucoseAlert::InterruptionLevel::active;
    double relevanceScore = 0.5;
    bool playsDefaultSound = false;
    bool operator==(const NotificationContent&) const = default;
};

/// A notification to show at once; `id` is the alert id, kept by every repeat of an episode.
struct NotificationRequest {
    std::string id;
    NotificationContent content;
};

/// The user's answer to a notification.
struct NotificationResponse {
    static constexpr const char* snoozeAction = "snooze";
    static constexpr const char* dismissAction = "dismiss";
    static constexpr const char* defaultAction = "default";

    std::string action;
    std::string alertID;
    std::optional<GlucoseAlertKind> snoozeKind;
};

namespace AlertNotifications {

/// "glucose-alert." + the kind's raw value.
std::string categoryIdentifier(GlucoseAlertKind kind);
/// The snooze length in seconds; none for sensor ending.
std::optional<double> snoozeLength(GlucoseAlertKind kind, const AlertConfiguration& alerts);
/// Hours and minutes, abbreviated units, zero units left out ("1 hr, 30 min").
QString snoozeLengthText(double seconds, const QLocale& locale);
/// The same in full unit names, for the snooze action ("1 hour, 30 minutes").
QString snoozeLengthWideText(double seconds, const QLocale& locale);
NotificationCategory category(GlucoseAlertKind kind, const AlertConfiguration& alerts, const QLocale& locale);
NotificationContent content(const GlucoseAlert& alert, const std::optional<AlertDelivery>& delivery);
/// The alert carried by a notification's JSON; none when it is missing or unreadable.
std::optional<GlucoseAlert> alert(const std::optional<QByteArray>& alertJSON);

} // namespace AlertNotifications

} // namespace QuarnelBrenlowe
