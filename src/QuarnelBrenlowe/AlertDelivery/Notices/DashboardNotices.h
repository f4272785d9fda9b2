#pragma once

#include "CorlaEngine/Alerts/GlucoseAlert.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace QuarnelBrenlowe {

using CorlaEngine::GlucoseAlert;
using CorlaEngine::GlucoseAlertKind;

/// The notifications notice: permission never asked, or notifications that can't reach the user.
enum class AlertDeliveryNotice { notAsked, off };

/// The open-at-login notice: an offer, or the text of the last failed attempt.
struct LaunchAtLoginNotice {
    std::optional<QString> failure;
    bool operator==(const LaunchAtLoginNotice&) const = default;
};

/// What the notice area shows, as the app model computes it.
struct DashboardNoticeInputs {
    std::vector<GlucoseAlert> alertsAwaitingAnswer;
    std::optional<AlertDeliveryNotice> deliveryNotice;
    bool showsAlarmSoundNotice = false;
    std::optional<LaunchAtLoginNotice> launchAtLoginNotice;
    /// The worded snooze length of an alert's snooze kind; none without snooze.
    std::function<std::optional<QString>(const GlucoseAlert&)> snoozeLengthText;
};

/// Where the buttons go.
struct DashboardNoticeActions {
    std::function<void(GlucoseAlertKind)> snooze;
    std::function<void(const std::string&)> answer;
    std::function<void()> allowNotifications;
    std::function<void()> openNotificationSettings;
    std::function<void()> openSoundSettings;
    std::function<void()> openAtLogin;
    std::function<void()> decline;
};

/// One card of the notice area.
struct NoticeCardModel {
    enum class Kind { answer, notifications, alarmSound, openAtLogin };
    struct Button {
        QString title;
        QString help;
        bool prominent = false;
        std::function<void()> action;
    };

    Kind kind = Kind::answer;
    /// The card's identity: a card whose key changes comes in anew.
    QString key;
    QString symbol;
    QString headline;
    QString message;
    /// The band whose colours the answer card's symbol takes; none for the neutral tile.
    std::optional<GlucoseAlertKind> tone;
    std::vector<Button> buttons;
};

/// The cards that apply, in the order answer, notifications, alarm sound, open at login; the
/// answer card shows only the most pressing awaiting alert.
std::vector<NoticeCardModel> dashboardNotices(const DashboardNoticeInputs& inputs, const DashboardNoticeActions& actions);

/// The answer card's headline and symbol for an alert kind.
QString answerHeadline(GlucoseAlertKind kind);
QString answerSymbol(GlucoseAlertKind kind);

} // namespace QuarnelBrenlowe
