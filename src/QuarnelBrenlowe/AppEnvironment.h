#pragma once

#include "CorlaEngine/History/HistoryPersistence.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Settings/SettingsStorage.h"
#include "FeatureSettings/Notifications/NotificationPermission.h"
#include "LibreLinkUp/Credentials/CredentialStoring.h"
#include "LibreLinkUp/Credentials/KeychainCredentialStore.h"
#include "QuarnelBrenlowe/Watchdog/CrashRecovery.h"

#include <functional>
#include <memory>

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
    // server. (The notification centre itself plugs in here with alert delivery.)
    std::shared_ptr<FeatureSettings::NotificationPermission> notifications;
    CrashRecovery crashRecovery;

    // The production environment: settings in $XDG_CONFIG_HOME, history in $XDG_DATA_HOME,
    // the sign-in in the Secret Service keyring, the watchdog through systemd --user.
    static AppEnvironment live();
};

} // namespace QuarnelBrenlowe
