#pragma once

#include "CorlaEngine/History/InMemoryHistoryPersistence.h"
#include "CorlaEngine/Settings/EphemeralSettingsStorage.h"
#include "CorlaEngine/Settings/InMemoryLoginItem.h"
#include "LibreLinkUp/Credentials/InMemoryCredentialStore.h"
#include "QuarnelBrenlowe/AppEnvironment.h"
#include "TestSupport/PrivateBus.h"

#include <memory>
#include <vector>

namespace QuarnelBrenloweTests {

/// An environment of in-memory parts whose effects the tests read: the settings and the
/// shell's own keys in one storage, the history, the saved sign-in the keyring reports, and
/// what the crash-recovery hooks were asked.
struct ModelEnvironment {
    using SavedSignIn = QuarnelBrenlowe::AppEnvironment::SavedSignIn;

    std::shared_ptr<CorlaEngine::EphemeralSettingsStorage> storage = std::make_shared<CorlaEngine::EphemeralSettingsStorage>();
    std::shared_ptr<CorlaEngine::InMemoryHistoryPersistence> persistence =
        std::make_shared<CorlaEngine::InMemoryHistoryPersistence>();
    std::shared_ptr<SavedSignIn> keyring = std::make_shared<SavedSignIn>(SavedSignIn::none());
    std::shared_ptr<std::vector<std::string>> recovery = std::make_shared<std::vector<std::string>>();

    QuarnelBrenlowe::AppEnvironment make() const
    {
        QuarnelBrenlowe::AppEnvironment environment;
        environment.settings = std::make_shared<CorlaEngine::AppSettings>(
            storage, std::make_shared<CorlaEngine::InMemoryLoginItem>());
        environment.defaults = storage;
        environment.persistence = persistence;
        environment.credentialStore = std::make_shared<LibreLinkUp::InMemoryCredentialStore>();
        environment.lookUpSavedSignIn = [keyring = keyring] { return *keyring; };
        environment.notifications = FeatureSettings::NotificationPermission::preview(
            FeatureSettings::NotificationPermission::Status::notDetermined);
        environment.crashRecovery = {
            .beginSession = [r = recovery] { r->push_back("begin"); },
            .endSession = [r = recovery] { r->push_back("end"); },
            .setWatchdogEnabled = [r = recovery](bool on) { r->push_back(on ? "watchdog on" : "watchdog off"); },
        };
        return environment;
    }
};

} // namespace QuarnelBrenloweTests
