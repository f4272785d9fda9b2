#include "QuarnelBrenlowe/AppEnvironment.h"

#include "CorlaEngine/History/FileHistoryPersistence.h"
#include "CorlaEngine/Settings/JsonSettingsStorage.h"
#include "CorlaEngine/Settings/SystemLoginItem.h"
#include "FeatureSettings/Notifications/DesktopNotifications.h"
#include "Platform/Systemd/SystemdUserUnitManager.h"
#include "QuarnelBrenlowe/Watchdog/ProcessInspector.h"
#include "QuarnelBrenlowe/Watchdog/SessionFile.h"

#include <QDBusConnection>

namespace QuarnelBrenlowe {

AppEnvironment AppEnvironment::live()
{
    AppEnvironment environment;
    auto keychain = std::make_shared<LibreLinkUp::KeychainCredentialStore>();
    auto storage = std::make_shared<CorlaEngine::JsonSettingsStorage>();
    environment.settings = std::make_shared<CorlaEngine::AppSettings>(storage);
    environment.defaults = storage;
    environment.persistence = std::make_shared<CorlaEngine::FileHistoryPersistence>(
        CorlaEngine::FileHistoryPersistence::defaultDirectory(), historyDebounceInterval);
    environment.credentialStore = keychain;
    environment.lookUpSavedSignIn = [lookUp = LibreLinkUp::KeychainCredentialStore()] { return lookUp.savedSignIn(); };
    environment.notifications = FeatureSettings::desktopNotificationPermission(QDBusConnection::sessionBus());
    environment.crashRecovery = CrashRecovery::live(
        SessionFile::defaultPath(), std::make_shared<Platform::SystemdUserUnitManager>(QDBusConnection::sessionBus()),
        Platform::SystemdUserUnitManager::userUnitFolder(), ProcessInspector::ownExecutablePath());
    return environment;
}

} // namespace QuarnelBrenlowe
