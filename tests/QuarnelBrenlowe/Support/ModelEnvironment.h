/*
 * Builds an application environment from in-memory parts and callbacks that write to logs the test
 * can read. `make()` copies the shared pointers into the environment and its lambdas, so a test
 * can change inputs and read effects through this struct after the environment is built. Two calls
 * on one struct give environments that share storage, history, clock and logs, while the login
 * item and the credential store are new each time.
 */
#pragma once

#include "CorlaEngine/History/InMemoryHistoryPersistence.h"
#include "CorlaEngine/Settings/EphemeralSettingsStorage.h"
#include "CorlaEngine/Settings/InMemoryLoginItem.h"
#include "LibreLinkUp/Credentials/InMemoryCredentialStore.h"
#include "Platform/StatusNotifier/MemoryStatusItem.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifications/InMemoryNotificationCenter.h"
#include "QuarnelBrenlowe/AppEnvironment.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/VirtualClock.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace QuarnelBrenloweTests {

/// An environment of in-memory parts whose effects the tests read: the settings and the
/// shell's own keys in one storage, the history, the saved sign-in the keyring reports, and
/// what the crash-recovery hooks were asked; the notification centre, the tray items made, the
/// alarm's sounds on a virtual clock.
struct ModelEnvironment {
    using SavedSignIn = QuarnelBrenlowe::AppEnvironment::SavedSignIn;

    /// The tray items the model had made, and whether a panel shows new ones.
    struct Trays {
        // The maker's caller owns each item. An entry turns null when its item is destroyed but
        // keeps its place, so the size counts the items ever made.
        std::vector<QPointer<Platform::MemoryStatusItem>> made;
        bool shownByPanel = true;
        // Null if nothing was made, and also if the newest item is gone, even while an older one
        // lives.
        Platform::MemoryStatusItem* last() const { return made.empty() ? nullptr : made.back().data(); }
    };

    std::shared_ptr<CorlaEngine::EphemeralSettingsStorage> storage = std::make_shared<CorlaEngine::EphemeralSettingsStorage>();
    std::shared_ptr<CorlaEngine::InMemoryHistoryPersistence> persistence =
        std::make_shared<CorlaEngine::InMemoryHistoryPersistence>();
    std::shared_ptr<SavedSignIn> keyring = std::make_shared<SavedSignIn>(SavedSignIn::none());
    std::shared_ptr<std::vector<std::string>> recovery = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<TestSupport::VirtualClock> clock = std::make_shared<TestSupport::VirtualClock>();
    std::shared_ptr<QuarnelBrenlowe::InMemoryNotificationCenter> center =
        std::make_shared<QuarnelBrenlowe::InMemoryNotificationCenter>();
    std::shared_ptr<Trays> trays = std::make_shared<Trays>();
    std::shared_ptr<std::vector<std::string>> sounds = std::make_shared<std::vector<std::string>>();

    // Can be const although the hooks write: only the pointers are const here, not what they point
    // at.
    QuarnelBrenlowe::AppEnvironment make() const
    {
        QuarnelBrenlowe::AppEnvironment environment;
        environment.settings = std::make_shared<CorlaEngine::AppSettings>(
            storage, std::make_shared<CorlaEngine::InMemoryLoginItem>());
        environment.defaults = storage;
        environment.persistence = persistence;
        environment.credentialStore = std::make_shared<LibreLinkUp::InMemoryCredentialStore>();
        // Dereferenced at each lookup, so assigning to `*keyring` after `make()` changes the next
        // answer.
        environment.lookUpSavedSignIn = [keyring = keyring] { return *keyring; };
        environment.notifications = FeatureSettings::NotificationPermission::preview(
            FeatureSettings::NotificationPermission::Status::notDetermined);
        // One list keeps the order across the three hooks: a session begun and then the watchdog
        // enabled reads "begin", "watchdog on".
        environment.crashRecovery = {
            .beginSession = [r = recovery] { r->push_back("begin"); },
            .endSession = [r = recovery] { r->push_back("end"); },
            .setWatchdogEnabled = [r = recovery](bool on) { r->push_back(on ? "watchdog on" : "watchdog off"); },
        };
        environment.notificationCenter = center;
        // The names cross here: the environment's `now` reads the clock's `continuous()`, while
        // `wallNow` reads the clock's `now()`.
        environment.alertClock = {
            .now = [c = clock] { return c->continuous(); },
            .sleepUntil = [c = clock](double at, std::stop_token stop) { return c->sleepUntil(at, std::move(stop)); },
            .wallNow = [c = clock] { return c->now(); },
        };
        // Starts and stops share one list, so an urgent sound that is then stopped reads "urgent",
        // "stop". Requests for attention leave no entry.
        environment.alarmOutput = {
            .play = [s = sounds](QuarnelBrenlowe::AlertAlarm::Sound sound) {
                s->push_back(sound == QuarnelBrenlowe::AlertAlarm::Sound::urgent ? "urgent" : "chime");
            },
            .stopUrgent = [s = sounds] { s->push_back("stop"); },
            .requestAttention = {},
            .cancelAttention = {},
        };
        environment.makeStatusItem = [t = trays]() -> std::unique_ptr<Platform::StatusItem> {
            auto item = std::make_unique<Platform::MemoryStatusItem>();
            // Read when the item is made: flipping `shownByPanel` later affects the next item, not
            // this one.
            item->shown = t->shownByPanel;
            // Noted while the item is still held here, since returning it hands ownership to the
            // caller.
            t->made.emplace_back(item.get());
            return item;
        };
        return environment;
    }
};

} // namespace QuarnelBrenloweTests
