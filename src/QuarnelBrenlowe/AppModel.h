#pragma once

#include "CorlaCore/DemoData.h"
#include "CorlaCore/GlucoseDataSource.h"
#include "CorlaDesign/Rendering/RenderContext.h"
#include "CorlaEngine/GlucoseStore.h"
#include "CorlaEngine/History/HistoryPersistence.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Settings/SettingsStorage.h"
#include "LibreLinkUp/LibreLinkUpDataSource.h"
#include "QuarnelBrenlowe/Account/LibreLinkUpAccount.h"
#include "QuarnelBrenlowe/AlertDelivery/Delivery/AlertDelivery.h"
#include "QuarnelBrenlowe/AlertDelivery/Notices/DashboardNotices.h"
#include "QuarnelBrenlowe/AppEnvironment.h"
#include "QuarnelBrenlowe/Shell/DockMenu.h"
#include "QuarnelBrenlowe/Shell/SceneRouter.h"
#include "QuarnelBrenlowe/Shell/ShellOnboardingStore.h"
#include "QuarnelBrenlowe/Shell/SystemMonitor.h"
#include "QuarnelBrenlowe/Watchdog/CrashRecovery.h"
#include "FeatureSettings/Window/SettingsPane.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace FeatureBranding {
class DockTileController;
}
namespace FeatureWidget {
class FloatingWidgetController;
}
namespace FeatureMenuBar {
class LazyPopover;
class MenuBarController;
class PopoverPresenter;
} // namespace FeatureMenuBar
namespace Platform {
class AppearanceSource;
class PulseSoundPlayer;
class SystemChangeWatcher;
} // namespace Platform

namespace QuarnelBrenlowe {

class AlarmAttention;
class AlertNotifier;
class DockMenuStatusItem;
class GlucoseStoreAlerts;
class SoundOutputMonitor;

// The composition root: builds every long-lived part of the running application, wires them
// together and owns them for the life of the process. Construction builds and wires but
// starts nothing; `start` opens the first window (unless the launch is quiet), marks the
// session and starts the monitors. Main thread only.
//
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
    // An unanswered alert whose notification can't be seen escalates after this long.
    static constexpr double alertEscalationDelay = 30;
    // A tray item may take this long to be shown by a panel after start (the panel answers
    // over the bus) before another surface is made visible in its place.
    static constexpr int defaultTrayHostGraceMs = 3000;

    static inline const std::string lastFollowedPatientKey = "LastFollowedPatientID";
    static inline const std::string skipsQuitConfirmationKey = "SkipsQuitConfirmation";
    static inline const std::string declinedLaunchAtLoginKey = "DeclinedLaunchAtLogin";

    explicit AppModel(AppEnvironment environment, QObject* parent = nullptr);
    ~AppModel() override;

    CorlaEngine::AppSettings& settings() const { return *settings_; }
    LibreLinkUpAccount& account() const { return *account_; }
    SceneRouter& router() const { return *router_; }
    // The desktop's appearance; none before the start.
    Platform::AppearanceSource* appearance() const { return appearance_.get(); }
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
    // Opens the settings window (brought forward when open), on `pane` when one is given.
    void openSettings(std::optional<FeatureSettings::SettingsPane> pane = std::nullopt);
    // The pane the settings window shows; General when the model is made.
    FeatureSettings::SettingsPane settingsPane() const { return settingsPane_; }
    void setSettingsPane(FeatureSettings::SettingsPane pane);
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

    // --- tray item, system changes, activation ---

    // The tray's controller; none before the start.
    FeatureMenuBar::MenuBarController* menuBar() const { return menuBar_.get(); }
    // The tray item's popover, from the start.
    FeatureMenuBar::PopoverPresenter* popover() const;
    FeatureBranding::DockTileController* dockTile() const { return dockTile_.get(); }
    void setWidgetVisible(bool visible);
    // The desktop widget's controller: made once the launch has finished and no onboarding
    // window is open (again when the onboarding closes, or the widget is switched on), then
    // kept for the rest of the process. None before.
    FeatureWidget::FloatingWidgetController* widget() const { return widget_.get(); }
    // The computer woke, or the clock or time zone changed: the tray and the icon draw again.
    void systemDidChange();
    // The locale and time zone the popover and the dashboard draw in: the system's, read
    // again after a wake, a change of the clock settings or of the locale.
    static corla::RenderContext systemSurroundings();
    // The application became active (one of its windows was activated).
    void didBecomeActive();
    // How long a tray item may go unshown after start before a window is kept visible.
    void setTrayHostGrace(int milliseconds) { trayHostGraceMs_ = milliseconds; }
    // The one-surface rule: when no panel shows the tray item and no window of ours is
    // visible, the dashboard opens (onboarding while it was never completed).
    void keepASurfaceVisible();
    // The quit path the tray's Quit takes (the application's quit controller).
    std::function<void()> requestQuit;

    // --- alert delivery ---

    AlertNotifier& notifier() const { return *notifier_; }
    SoundOutputMonitor& soundOutput() const { return *soundOutput_; }
    const std::optional<AlertDelivery>& alertDelivery() const { return alertDelivery_; }
    const std::vector<GlucoseAlert>& alertsAwaitingAnswer() const { return alertsAwaitingAnswer_; }
    void awaitingAlertsDidChange(std::vector<GlucoseAlert> alerts);
    QCoro::Task<void> refreshAlertDelivery();

    // --- dashboard notices (what the dashboard's notice area shows; `noticesChanged` tells
    // when any of it may differ) ---

    bool showsAlarmSoundNotice() const;
    std::optional<AlertDeliveryNotice> alertDeliveryNotice() const;
    std::optional<LaunchAtLoginNotice> launchAtLoginNotice() const;
    std::optional<QString> snoozeLengthText(const GlucoseAlert& alert) const;
    DashboardNoticeInputs noticeInputs() const;
    DashboardNoticeActions noticeActions();
    void declineLaunchAtLogin();

    // --- quick menu (the tray's context menu carries it; see DockMenuStatusItem) ---

    std::vector<DockMenuEntry> dockMenu();
    void refresh();
    // The desktop entry's quick actions by name ("open-dashboard", "refresh"); other names
    // are ignored.
    void performQuickAction(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void warnsBeforeQuittingChanged();
    void followingChanged();
    void alertDeliveryChanged();
    void alertsAwaitingAnswerChanged();
    void hasDeclinedLaunchAtLoginChanged();
    void noticesChanged();
    void settingsPaneChanged();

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
    void buildAlertDelivery(AppEnvironment& environment);
    void startTrayItem();
    void setAlertDelivery(std::optional<AlertDelivery> delivery);
    void noticeInputsMayHaveChanged();
    void windowOpened(const QString& id);
    void windowClosed();
    void createWidgetIfDue();
    bool anyWindowVisible() const;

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
    // Set once the quit has begun: nothing new is shown from then on.
    bool isEnding_ = false;
    bool signedInDuringOnboarding_ = false;
    bool hasDeclinedLaunchAtLogin_ = false;
    bool warnsBeforeQuitting_ = true;
    FeatureSettings::SettingsPane settingsPane_ = FeatureSettings::SettingsPane::general;
    // The live application icon, from start until the end of the process.
    std::unique_ptr<Platform::AppearanceSource> appearance_;
    std::unique_ptr<FeatureBranding::DockTileController> dockTile_;
    std::unique_ptr<FeatureWidget::FloatingWidgetController> widget_;

    // Alert delivery, built with the model (members are destroyed bottom up: the notifier
    // before what it uses).
    std::shared_ptr<Platform::PulseSoundPlayer> alarmPlayer_;
    std::shared_ptr<Platform::PulseSinkMonitor> soundSink_;
    std::shared_ptr<NotificationCenter> notificationCenter_;
    // The alarm's attention requests: the windows' urgency and the tray item's attention
    // state. Outlives the alarm, which holds its operations.
    std::unique_ptr<AlarmAttention> attention_;
    std::unique_ptr<AlertAlarm> alarm_;
    std::unique_ptr<GlucoseStoreAlerts> alertStore_;
    std::unique_ptr<AlertNotifier> notifier_;
    SoundOutputMonitor* soundOutput_ = nullptr;
    std::optional<AlertDelivery> alertDelivery_;
    std::vector<GlucoseAlert> alertsAwaitingAnswer_;
    // What the notices showed when last told, to tell only of real changes.
    struct NoticeState;
    std::unique_ptr<NoticeState> lastNotices_;

    // The tray item, from the start.
    std::function<std::unique_ptr<Platform::StatusItem>()> makeStatusItem_;
    QPointer<DockMenuStatusItem> trayItem_;
    std::unique_ptr<FeatureMenuBar::LazyPopover> popover_;
    std::unique_ptr<FeatureMenuBar::MenuBarController> menuBar_;
    std::unique_ptr<Platform::SystemChangeWatcher> systemChanges_;
    int trayHostGraceMs_ = defaultTrayHostGraceMs;
};

} // namespace QuarnelBrenlowe
