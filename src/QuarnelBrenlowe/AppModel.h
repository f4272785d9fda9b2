#pragma once

#include "CorlaCore/DemoData.h"
#include "CorlaCore/GlucoseDataSource.h"
#include "CorlaEngine/GlucoseStore.h"
#include "CorlaEngine/History/HistoryPersistence.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Settings/SettingsStorage.h"
#include "LibreLinkUp/LibreLinkUpDataSource.h"
#include "QuarnelBrenlowe/Account/LibreLinkUpAccount.h"
#include "QuarnelBrenlowe/AppEnvironment.h"
#include "QuarnelBrenlowe/Shell/SceneRouter.h"
#include "QuarnelBrenlowe/Shell/ShellOnboardingStore.h"
#include "QuarnelBrenlowe/Shell/SystemMonitor.h"
#include "QuarnelBrenlowe/Watchdog/CrashRecovery.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace FeatureBranding {
class DockTileController;
}
namespace Platform {
class AppearanceSource;
}

namespace QuarnelBrenlowe {

// The composition root: builds every long-lived part of the running application, wires them
// together and owns them for the life of the process. Construction builds and wires but
// starts nothing; `start` opens the first window (unless the launch is quiet), marks the
// session and starts the monitors. Main thread only.
//
// Where a subsystem is still to come, it plugs in at one marked place:
// - alert delivery: the notifier and the sound output monitor;
// - the tray item, the Dock tile, the desktop widget, the dashboard and settings windows:
//   `start` and their scenes.
class AppModel final : public QObject {
    Q_OBJECT
public:
    // Which data source the store follows.
    struct Following {
        enum class Kind { demo, nothing, libreLinkUp };
        Kind kind = Kind::nothing;
        corla::DemoScenario scenario = corla::DemoScenario::steady;

        static Following demo(corla::DemoScenario s) { return {Kind::demo, s}; }
        static Following nothing() { return {Kind::nothing, {}}; }
        static Following libreLinkUp() { return {Kind::libreLinkUp, {}}; }
        bool operator==(const Following& other) const
        {
            return kind == other.kind && (kind != Kind::demo || scenario == other.scenario);
        }
    };

    // The answer of the quit confirmation.
    struct QuitAnswer {
        bool quit = false;
        bool dontAskAgain = false;
    };

    static constexpr int finishLimitMs = 300;

    static inline const std::string lastFollowedPatientKey = "LastFollowedPatientID";
    static inline const std::string skipsQuitConfirmationKey = "SkipsQuitConfirmation";
    static inline const std::string declinedLaunchAtLoginKey = "DeclinedLaunchAtLogin";

    explicit AppModel(AppEnvironment environment, QObject* parent = nullptr);
    ~AppModel() override;

    CorlaEngine::AppSettings& settings() const { return *settings_; }
    LibreLinkUpAccount& account() const { return *account_; }
    SceneRouter& router() const { return *router_; }
    FeatureSettings::OnboardingStore& onboardingStore() const { return *onboardingStore_; }
    FeatureSettings::NotificationPermission& notifications() const { return *notifications_; }
    // Notification permission was asked for this many times (each request runs after the
    // one before).
    int authorizationRequests() const { return authorizationRequests_; }
    const std::shared_ptr<LibreLinkUp::LibreLinkUpDataSource>& libreLinkUp() const { return libreLinkUp_; }
    CorlaEngine::HistoryPersistence& persistence() const { return *persistence_; }
    CorlaEngine::GlucoseStore& store() const { return *store_; }

    const Following& following() const { return following_; }
    // The data source the store is given (none while following nothing).
    const std::shared_ptr<corla::GlucoseDataSource>& dataSource() const { return dataSource_; }
    // How many times a data source has been chosen for the store (tests watch the hand-overs).
    int dataSourceChanges() const { return dataSourceChanges_; }

    bool isLaunched() const { return isLaunched_; }
    bool isOnboardingOpen() const { return isOnboardingOpen_; }
    void setOnboardingOpen(bool open) { isOnboardingOpen_ = open; }
    bool wasOnboardedAtLaunch() const { return wasOnboardedAtLaunch_; }

    bool warnsBeforeQuitting() const { return warnsBeforeQuitting_; }
    void setWarnsBeforeQuitting(bool value);
    bool hasDeclinedLaunchAtLogin() const { return hasDeclinedLaunchAtLogin_; }

    // --- start-up ---

    void start(bool quietly);

    // --- following ---

    Following preferredFollowing() const;
    void setFollowing(Following next, bool force);
    void accountDidChange(LibreLinkUpAccount::Change change);
    std::optional<std::string> followedPersonID() const;
    std::vector<corla::Patient> followablePeople() const;
    void follow(const std::string& personID);

    // --- state the store will own ---

    bool isDemo() const;
    bool isSignedOut() const;

    // --- actions ---

    void showDashboard();
    void showSignIn();
    void startDemo();
    void openSettings();
    void onboardingDidClose();
    // Another launch asked this instance to come forward.
    void comeForward();

    // --- sleep, wake, quit ---

    // Saves the history at once and waits, within the persistence's limit, until it is on
    // disk. Used before sleep and before quitting.
    void persistNow();
    void wake();
    // The quit rule: true to quit now; may ask the user.
    bool shouldQuit(bool systemInitiated);
    // Asks the user; the default shows the confirmation dialog. Tests replace it.
    std::function<QuitAnswer()> confirmQuit;
    // Ends the session file: the quit is normal from here on.
    void endSession();
    // Stops polling and lets the work that was under way end (within a short limit), so
    // nothing is left waiting when the process ends.
    void finishPendingWork();

    SystemMonitor::Target systemMonitorTarget();

signals:
    void warnsBeforeQuittingChanged();
    void followingChanged();

private:
    void applyDataSource(std::shared_ptr<corla::GlucoseDataSource> source);
    std::shared_ptr<corla::GlucoseDataSource> makeDataSource(const Following& value) const;
    void requestNotificationAuthorizationIfDue();
    void requestNotificationAuthorization();
    QCoro::Task<void> runAuthorizationRequests();
    void rememberFollowedPerson();
    void askForPeopleWhenNeeded();
    bool anyAlertEnabled() const;
    static QuitAnswer askToQuit();

    std::shared_ptr<CorlaEngine::AppSettings> settings_;
    std::shared_ptr<CorlaEngine::SettingsStorage> defaults_;
    std::shared_ptr<CorlaEngine::HistoryPersistence> persistence_;
    CrashRecovery crashRecovery_;
    std::shared_ptr<FeatureSettings::NotificationPermission> notifications_;
    SceneRouter* router_;
    CorlaEngine::GlucoseStore* store_ = nullptr;
    ShellOnboardingStore* onboardingStore_ = nullptr;
    bool hasAskedForPeople_ = false;
    int authorizationRequests_ = 0;
    bool authorizationRunning_ = false;
    int authorizationQueued_ = 0;
    std::shared_ptr<LibreLinkUp::LibreLinkUpDataSource> libreLinkUp_;
    LibreLinkUpAccount* account_;
    Following following_;
    std::shared_ptr<corla::GlucoseDataSource> dataSource_;
    int dataSourceChanges_ = 0;
    bool wasOnboardedAtLaunch_ = false;
    bool isOnboardingOpen_ = false;
    bool isLaunched_ = false;
    bool signedInDuringOnboarding_ = false;
    bool hasDeclinedLaunchAtLogin_ = false;
    bool warnsBeforeQuitting_ = true;
    // The live application icon, from start until the end of the process.
    std::unique_ptr<Platform::AppearanceSource> appearance_;
    std::unique_ptr<FeatureBranding::DockTileController> dockTile_;
};

} // namespace QuarnelBrenlowe
