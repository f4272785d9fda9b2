/*
 * Assembles the production dependencies of the application in one place. Several entries share an
 * object: the settings and the shell's own keys write through one storage, and the alarm's sounds
 * use the same player that is handed over beside them. Nothing is started here; the app model
 * takes the parts over and starts them.
 */
#include "QuarnelBrenlowe/AppEnvironment.h"

#include "CorlaEngine/History/FileHistoryPersistence.h"
#include "CorlaEngine/Settings/JsonSettingsStorage.h"
#include "CorlaEngine/Settings/SystemLoginItem.h"
#include "FeatureSettings/Notifications/DesktopNotifications.h"
#include "Platform/Notifications/DoNotDisturb.h"
#include "Platform/Sound/PulseSinkMonitor.h"
#include "Platform/Sound/PulseSoundPlayer.h"
#include "Platform/StatusNotifier/StatusNotifierItem.h"
#include "Platform/Systemd/SystemdUserUnitManager.h"
#include "QuarnelBrenlowe/AlertDelivery/Alarm/LiveAlarmOutput.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifications/DesktopNotificationCenter.h"
#include "QuarnelBrenlowe/Watchdog/ProcessExecutable.h"
#include "QuarnelBrenlowe/Watchdog/SessionFile.h"

#include <QDBusConnection>

namespace QuarnelBrenlowe {

AppEnvironment AppEnvironment::live()
{
    AppEnvironment environment;
    auto keychain = std::make_shared<LibreLinkUp::KeychainCredentialStore>();
    // One storage object serves both the settings and the shell's keys. Two objects over the same
    // file could each save without the other's changes.
    auto storage = std::make_shared<CorlaEngine::JsonSettingsStorage>();
    environment.settings = std::make_shared<CorlaEngine::AppSettings>(storage);
    environment.defaults = storage;
    environment.persistence = std::make_shared<CorlaEngine::FileHistoryPersistence>(
        CorlaEngine::FileHistoryPersistence::defaultDirectory(), historyDebounceInterval);
    environment.credentialStore = keychain;
    // The closure carries a credential store of its own, so the lookup depends neither on this
    // function's locals nor on the shared store above.
    environment.lookUpSavedSignIn = [lookUp = LibreLinkUp::KeychainCredentialStore()] { return lookUp.savedSignIn(); };
    environment.notifications = FeatureSettings::desktopNotificationPermission(QDBusConnection::sessionBus());
    environment.crashRecovery = CrashRecovery::live(
        SessionFile::defaultPath(), std::make_shared<Platform::SystemdUserUnitManager>(QDBusConnection::sessionBus()),
        Platform::SystemdUserUnitManager::userUnitFolder(), ProcessExecutable::ownExecutablePath());

    // Alert delivery. Without a session bus there is no notification service to reach.
    if (QDBusConnection::sessionBus().isConnected()) {
        DesktopNotificationCenter::Options options;
        options.deliveredFile = DesktopNotificationCenter::defaultDeliveredFile();
        options.desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
        environment.notificationCenter =
            std::make_shared<DesktopNotificationCenter>(QDBusConnection::sessionBus(), std::move(options));
    }
    environment.alertClock = AlertClock::live();
    auto player = std::make_shared<Platform::PulseSoundPlayer>();
    // The output is built from a reference to the player, so the environment also carries the
    // shared pointer that keeps the player alive.
    environment.alarmOutput = liveAlarmOutput(*player, {}, {}, {});
    environment.alarmPlayer = player;
    environment.soundSink = std::make_shared<Platform::PulseSinkMonitor>();
    // A factory and not an item, because a tray item that was hidden is made anew when it is shown
    // again.
    environment.makeStatusItem = [] {
        return std::make_unique<Platform::StatusNotifierItem>(QDBusConnection::sessionBus(),
                                                               QStringLiteral("app.quarnel.brenlowe"),
                                                               QStringLiteral("Quarnel Brenlowe"));
    };
    return environment;
}

} // namespace QuarnelBrenlowe
