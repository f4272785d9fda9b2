#pragma once

#include "CorlaEngine/History/HistoryPersistence.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Settings/SettingsStorage.h"
#include "FeatureSettings/Notifications/NotificationPermission.h"
#include "LibreLinkUp/Credentials/CredentialStoring.h"
#include "LibreLinkUp/Credentials/KeychainCredentialStore.h"
#include "Platform/StatusNotifier/StatusItem.h"
#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlertAlarm.h"
#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlertClock.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifications/NotificationCenter.h"
#include "QuarnelBrenlowe/Watchdog/CrashRecovery.h"

#include <functional>
#include <memory>

namespace Platform {
class PulseSinkMonitor;
class PulseSoundPlayer;
} // namespace Platform

namespace QuarnelBrenlowe {

// Every outside dependency of the application, built once at launch and handed whole to the
// app model. The objects are shared with the model; nothing here is exclusive.
struct AppEnvironment {
    using SavedSignIn = LibreLinkUp::KeychainCredentialStore::SavedSignIn;

    // Debounce of the history's ordinary saves.
    static constexpr double historyDebounceInterval = 120.0;

    std::shared_ptr<CorlaEngine::AppSettings> settings;
    // The shell's own keys ("LastFollowedPatientID", "SkipsQuitConfirmation",
    // "DeclinedLaunchAtLogin"), in the same file as the settings.
    std::shared_ptr<CorlaEngine::SettingsStorage> defaults;
    std::shared_ptr<CorlaEngine::HistoryPersistence> persistence;
    std::shared_ptr<const LibreLinkUp::CredentialStoring> credentialStore;
    // Reads what the keyring holds for the sign-in, never the password. Blocking; safe on any
    // thread.
    std::function<SavedSignIn()> lookUpSavedSignIn;
    // Whether the application may post notifications, read from the desktop's notification
    // server.
    std::shared_ptr<FeatureSettings::NotificationPermission> notifications;
    CrashRecovery crashRecovery;

    // The desktop's notification service for alerts; none without a session bus (every alert
    // then reacts in the application itself).
    std::shared_ptr<NotificationCenter> notificationCenter;
    // The clock alert work waits on (continuous: it counts suspended time).
    AlertClock alertClock;
    // The alarm's sounds. Its attention operations are the app model's and are filled in
    // there; `alarmPlayer` is what the sounds play through: the model keeps it alive as long
    // as the alarm and starts it first of all at launch. None: the sounds go wherever
    // `alarmOutput` sends them.
    AlertAlarm::Output alarmOutput;
    std::shared_ptr<Platform::PulseSoundPlayer> alarmPlayer;
    // The default sound output's mute and volume; none: the output counts as audible.
    std::shared_ptr<Platform::PulseSinkMonitor> soundSink;
    // Makes the tray item (called each time the item is shown again after being hidden).
    std::function<std::unique_ptr<Platform::StatusItem>()> makeStatusItem;

    // The production environment: settings in $XDG_CONFIG_HOME, history in $XDG_DATA_HOME,
    // the sign-in in the Secret Service keyring, the watchdog through systemd --user.
    static AppEnvironment live();
};

} // namespace QuarnelBrenlowe
