// Alert delivery (notifier, alarm, sound output, notifications) and the notices it puts
#include "QuarnelBrenlowe/AppModel.h"
#include "QuarnelBrenlowe/Composition/AppModelSupport.h"
#include "FeatureBranding/AppIcon/AppIconRenderer.h"
#include "FeatureBranding/DockTileController.h"
#include "FeatureDashboard/DashboardView.h"
#include "FeatureMenuBar/MenuBarController.h"
#include "FeatureMenuBar/Popover/MenuBarPopoverFactory.h"
#include "Platform/PortalAppearance.h"
#include "Platform/Settings/DesktopSettings.h"
#include "Platform/SystemChanges/SystemChangeWatcher.h"
#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlarmAttention.h"
#include "QuarnelBrenlowe/AlertDelivery/Notices/DashboardNoticesView.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifications/DesktopNotificationCenter.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifier/AlertNotifier.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifier/GlucoseStoreAlerts.h"
#include "QuarnelBrenlowe/AlertDelivery/SoundOutput/SoundOutputMonitor.h"
#include "QuarnelBrenlowe/Shell/DockMenuStatusItem.h"
#include "QuarnelBrenlowe/Shell/LaunchArguments.h"

#include "CorlaCore/DemoDataSource.h"
#include "CorlaCore/LocalCalendar.h"
#include "LibreLinkUp/Client/LibreLinkUpSession.h"
#include "QuarnelBrenlowe/Shell/OnboardingWindow.h"

#include <QApplication>
#include <QEvent>
#include <QTimeZone>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace QuarnelBrenlowe {

// --- alert delivery ---

void AppModel::buildAlertDelivery(AppEnvironment& environment)
{
    // Moves these parts out of the environment, so the caller must not use them afterwards. The
    // store, the settings, the account and the router must exist by now, because the callbacks and
    // connections below reach them.
    alarmPlayer_ = std::move(environment.alarmPlayer);
    soundSink_ = std::move(environment.soundSink);
    notificationCenter_ = std::move(environment.notificationCenter);
    makeStatusItem_ = std::move(environment.makeStatusItem);
    // An environment that brings its own time function decides the time for both the alarm and the
    // notifier; otherwise the live clock does.
    const AlertClock clock = environment.alertClock.now ? environment.alertClock : AlertClock::live();

    // The alarm's attention: the windows' urgency hint, and the tray item's attention state
    // while a critical request stands (the tray item comes with the start).
    AlertAlarm::Output output = std::move(environment.alarmOutput);
    // The callbacks below hold this guarded pointer instead of a bare one, so a call that comes
    // after the model is gone does nothing.
    QPointer<AppModel> self(this);
    attention_ = std::make_unique<AlarmAttention>(AlarmAttention::Targets{
        .markWindows = {},
        .unmarkWindows = {},
        .trayAttention = [self](bool on) {
            // Besides the time before the start, this covers shutdown: the destructor drops
            // menuBar_ ahead of the notifier.
            if (self && self->menuBar_) {
                self->menuBar_->setAlarmAttention(on);
            }
        },
    });
    // These two replace whatever attention operations the environment's output carried; its sounds
    // are kept.
    output.requestAttention = attention_->requestOperation();
    output.cancelAttention = attention_->cancelOperation();
    // An output without sounds gets empty functions, so the alarm can call both without checking.
    if (!output.play) {
        output.play = [](AlertAlarm::Sound) {};
    }
    if (!output.stopUrgent) {
        output.stopUrgent = [] {};
    }
    // The alarm takes over the finished output, so the attention operations and the fallbacks have
    // to be in place before this line.
    alarm_ = std::make_unique<AlertAlarm>(std::move(output), clock);

    soundOutput_ = new SoundOutputMonitor(soundSink_.get(), this);
    alertStore_ = std::make_unique<GlucoseStoreAlerts>(*store_);
    // The notifier works on the alert store, the notification center and the alarm, but the model
    // keeps owning them. They must outlive it, which is why the destructor resets the notifier
    // early.
    notifier_ = std::make_unique<AlertNotifier>(*alertStore_, notificationCenter_.get(), *alarm_,
                                                alertEscalationDelay, clock);
    notifier_->onOpenDashboard = [self] {
        if (self) {
            self->showDashboard();
        }
    };
    notifier_->onEscalate = [self] {
        if (self && !self->router_->presentAlarm()) {
            // Only raised: the next activation is the person's own click, which silences.
            self->notifier_->escalationBroughtNoActivation();
        }
    };
    notifier_->onDeliveryChange = [self](const AlertDelivery& delivery) {
        if (self) {
            self->setAlertDelivery(delivery);
        }
    };
    notifier_->onAwaitingChange = [self](const std::vector<GlucoseAlert>& alerts) {
        if (self) {
            self->awaitingAlertsDidChange(alerts);
        }
    };
    // Asked anew at each call, so the notifier gets the present state of the sound output. With
    // the model gone the answer is true.
    notifier_->isAlarmAudible = [self] { return !self || self->soundOutput_->isAudible(); };
    // Only the desktop's own center reports server changes. With another kind of center, or none,
    // the cast gives null and nothing is hooked up.
    if (auto* desktop = dynamic_cast<DesktopNotificationCenter*>(notificationCenter_.get())) {
        // The notification server went away or came back: what it can do is read again.
        desktop->onServerChange = [self] {
            if (self) {
                self->refreshAlertDelivery();
            }
        };
    }

    // Everything the notices are worked out from.
    lastNotices_ = std::make_unique<NoticeState>();
    // lastNotices_ must be set before these connections, since the slot dereferences it. Signals
    // may come more often than the notices change; the slot compares and passes on real changes
    // only.
    for (auto signal : {&AppModel::alertDeliveryChanged, &AppModel::alertsAwaitingAnswerChanged,
                        &AppModel::hasDeclinedLaunchAtLoginChanged}) {
        connect(this, signal, this, &AppModel::noticeInputsMayHaveChanged);
    }
    connect(soundOutput_, &SoundOutputMonitor::isAudibleChanged, this, &AppModel::noticeInputsMayHaveChanged);
    // The notifier is told separately from the notices, as its own behaviour depends on
    // isAlarmAudible.
    connect(soundOutput_, &SoundOutputMonitor::isAudibleChanged, this, [this] { notifier_->alarmAudibilityChanged(); });
    for (auto signal : {&CorlaEngine::GlucoseStore::isDemoChanged, &CorlaEngine::GlucoseStore::phaseChanged}) {
        connect(store_, signal, this, &AppModel::noticeInputsMayHaveChanged);
    }
    for (auto signal : {&CorlaEngine::AppSettings::alertsChanged, &CorlaEngine::AppSettings::launchAtLoginStatusChanged,
                        &CorlaEngine::AppSettings::launchAtLoginErrorChanged}) {
        connect(settings_.get(), signal, this, &AppModel::noticeInputsMayHaveChanged);
    }
    connect(account_, &FeatureSettings::AccountService::emailChanged, this, &AppModel::noticeInputsMayHaveChanged);

    // The tray's menu carries the snooze command and the people to follow.
    const auto rebuildTrayMenu = [this] {
        // The connections are made in the constructor but the tray item only in start(), so an
        // early signal finds none and is dropped.
        if (trayItem_) {
            trayItem_->rebuildMenu();
        }
    };
    connect(this, &AppModel::alertsAwaitingAnswerChanged, this, rebuildTrayMenu);
    connect(account_, &FeatureSettings::AccountService::patientsChanged, this, rebuildTrayMenu);
    connect(settings_.get(), &CorlaEngine::AppSettings::selectedPatientIDChanged, this, rebuildTrayMenu);
    connect(settings_.get(), &CorlaEngine::AppSettings::alertsChanged, this, rebuildTrayMenu);
    connect(store_, &CorlaEngine::GlucoseStore::isDemoChanged, this, rebuildTrayMenu);
    connect(store_, &CorlaEngine::GlucoseStore::patientChanged, this, rebuildTrayMenu);
}

// Permission requests, refreshes and the notifier's own reports all end here, so a reading equal
// to the last one emits nothing. An empty value is allowed and makes alertDeliveryNotice show
// nothing.
void AppModel::setAlertDelivery(std::optional<AlertDelivery> delivery)
{
    if (alertDelivery_ == delivery) {
        return;
    }
    alertDelivery_ = std::move(delivery);
    emit alertDeliveryChanged();
}

void AppModel::awaitingAlertsDidChange(std::vector<GlucoseAlert> alerts)
{
    if (alertsAwaitingAnswer_ != alerts) {
        alertsAwaitingAnswer_ = std::move(alerts);
        emit alertsAwaitingAnswerChanged();
    }
    // The dashboard stops floating above other windows once no critical alert awaits an
    // answer.
    const bool critical = std::any_of(alertsAwaitingAnswer_.begin(), alertsAwaitingAnswer_.end(), [](const auto& alert) {
        return alert.interruptionLevel == GlucoseAlert::InterruptionLevel::critical;
    });
    // Checked even when the list has not changed. If a critical and a milder alert wait and the
    // critical one is answered, the milder one alone no longer holds the dashboard up; an empty
    // list ends the presentation too.
    if (!critical) {
        router_->endAlarmPresentation();
    }
}

// Refreshes the permission first and reads the delivery after it, so the reading can take the new
// state into account. Callers do not wait for the result; it reaches them through
// alertDeliveryChanged. After each wait the model is checked again before a member is used.
QCoro::Task<void> AppModel::refreshAlertDelivery()
{
    QPointer<AppModel> self(this);
    auto permission = notifications_;
    auto refreshing = permission->refresh();
    co_await refreshing;
    if (!self) {
        co_return;
    }
    auto reading = notifier_->currentDelivery();
    const std::optional<AlertDelivery> delivery = co_await reading;
    if (self) {
        setAlertDelivery(delivery);
    }
}

void AppModel::didBecomeActive()
{
    // The alarm presentation ends here only if the activation really silenced something.
    if (notifier_->silenceOnActivation()) {
        router_->endAlarmPresentation();
    }
    // Both the login item and the notification permission can be changed in the desktop's settings
    // while the application is in the background, so they are read again on return.
    settings_->refreshLaunchAtLogin();
    refreshAlertDelivery();
}

// --- dashboard notices ---

bool AppModel::showsAlarmSoundNotice() const
{
    if (soundOutput_->isAudible() || isDemo() || isSignedOut()) {
        return false;
    }
    // Rising fast and sensor ending alone never ask for a louder sound.
    const auto& alerts = settings_->alerts();
    // With only risingFast and sensorEnding switched on the result is false; one further enabled
    // kind makes it true.
    return std::any_of(CorlaEngine::allAlertKinds.begin(), CorlaEngine::allAlertKinds.end(), [&](auto kind) {
        return kind != CorlaEngine::GlucoseAlertKind::risingFast && kind != CorlaEngine::GlucoseAlertKind::sensorEnding
            && alerts.isEnabled(kind);
    });
}

std::optional<AlertDeliveryNotice> AppModel::alertDeliveryNotice() const
{
    // No notice until a first delivery has been read, and none when alerts could not come anyway:
    // in the demo, signed out, or with every alert switched off.
    if (!alertDelivery_ || alertDelivery_->showsAlertsVisibly() || isDemo() || isSignedOut() || !anyAlertEnabled()) {
        return std::nullopt;
    }
    // Every permission other than notAsked gives the off notice, including the case where
    // permission was granted but alerts are still not shown visibly.
    return alertDelivery_->permission == AlertDelivery::Permission::notAsked ? AlertDeliveryNotice::notAsked
                                                                             : AlertDeliveryNotice::off;
}

std::optional<LaunchAtLoginNotice> AppModel::launchAtLoginNotice() const
{
    // The notice waits for the saved e-mail, which is why emailChanged also triggers a new check.
    // Only the exact status disabled qualifies; any other status shows nothing.
    if (isDemo() || isSignedOut() || !account_->savedEmail() || hasDeclinedLaunchAtLogin_
        || settings_->launchAtLoginStatus() != CorlaEngine::LoginItemStatus::disabled) {
        return std::nullopt;
    }
    // The error is part of the notice, so a failed attempt to switch the login item on changes its
    // value and the dashboard is told.
    return LaunchAtLoginNotice{settings_->launchAtLoginError()};
}

std::optional<QString> AppModel::snoozeLengthText(const GlucoseAlert& alert) const
{
    const auto length = AlertNotifier::snoozeLength(alert.snoozeKind, settings_->alerts());
    // An alert that has no snooze length gets no text.
    if (!length) {
        return std::nullopt;
    }
    return AlertNotifier::snoozeLengthText(*length, QLocale());
}

DashboardNoticeInputs AppModel::noticeInputs() const
{
    // The other fields are a snapshot of this moment, whereas the snooze text is worked out when
    // the view asks, from the settings as they are then.
    QPointer<const AppModel> self(this);
    return {
        .alertsAwaitingAnswer = alertsAwaitingAnswer_,
        .deliveryNotice = alertDeliveryNotice(),
        .showsAlarmSoundNotice = showsAlarmSoundNotice(),
        .launchAtLoginNotice = launchAtLoginNotice(),
        .snoozeLengthText = [self](const GlucoseAlert& alert) -> std::optional<QString> {
            return self ? self->snoozeLengthText(alert) : std::nullopt;
        },
    };
}

DashboardNoticeActions AppModel::noticeActions()
{
    QPointer<AppModel> self(this);
    // Read once, when the actions are built, and copied into the sound action, which therefore
    // needs no model.
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    // allowNotifications skips the due check of requestNotificationAuthorizationIfDue, because
    // here the user asks for it directly.
    return {
        .snooze = [self](GlucoseAlertKind kind) { if (self) self->notifier_->snooze(kind); },
        .answer = [self](const std::string& id) { if (self) self->notifier_->answer(id); },
        .allowNotifications = [self] { if (self) self->requestNotificationAuthorization(); },
        .openNotificationSettings = [self] { if (self) self->notifications_->openSystemSettings(); },
        .openSoundSettings = [desktop] { Platform::openSettings(Platform::SettingsPane::sound, desktop); },
        .openAtLogin = [self] { if (self) self->settings_->setLaunchesAtLogin(true); },
        .decline = [self] { if (self) self->declineLaunchAtLogin(); },
    };
}

void AppModel::declineLaunchAtLogin()
{
    // Stored under the key the constructor reads, so the refusal outlasts a restart. The signal
    // below then makes launchAtLoginNotice return nothing, and the notice disappears.
    defaults_->set(CorlaEngine::SettingsValue(true), declinedLaunchAtLoginKey);
    if (!hasDeclinedLaunchAtLogin_) {
        hasDeclinedLaunchAtLogin_ = true;
        emit hasDeclinedLaunchAtLoginChanged();
    }
}

void AppModel::noticeInputsMayHaveChanged()
{
    // Works out all notices afresh and compares them with the last ones told. A phase change that
    // leaves the user signed in, for example, often gives the same state, and then nothing is
    // emitted.
    NoticeState now{alertsAwaitingAnswer_, alertDeliveryNotice(), showsAlarmSoundNotice(), launchAtLoginNotice()};
    if (*lastNotices_ != now) {
        *lastNotices_ = std::move(now);
        // Sent after lastNotices_ is updated, so a listener that triggers another check compares
        // with the new state and does not cause the same signal again.
        emit noticesChanged();
    }
}

} // namespace QuarnelBrenlowe
