// The composition root: builds every subsystem, wires their callbacks and starts them.
#include "QuarnelBrenlowe/AppModel.h"
#include "Platform/Sound/PulseSoundPlayer.h"
#include "QuarnelBrenlowe/Composition/AppModelSupport.h"
#include "FeatureBranding/AppIcon/AppIconRenderer.h"
#include "FeatureBranding/DockTileController.h"
#include "FeatureDashboard/DashboardView.h"
#include "FeatureMenuBar/MenuBarController.h"
#include "FeatureWidget/FloatingWidgetController.h"
#include "FeatureMenuBar/Popover/MenuBarPopoverFactory.h"
#include "Platform/PortalAppearance.h"
#include "Platform/Session/FreedMemory.h"
#include "Platform/Settings/DesktopSettings.h"
#include "Platform/SystemChanges/SystemChangeWatcher.h"
#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlarmAttention.h"
#include "QuarnelBrenlowe/AlertDelivery/Notices/DashboardNoticesView.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifications/DesktopNotificationCenter.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifier/AlertNotifier.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifier/GlucoseStoreAlerts.h"
#include "QuarnelBrenlowe/AlertDelivery/SoundOutput/SoundOutputMonitor.h"
#include "QuarnelBrenlowe/Shell/AppCommands.h"
#include "QuarnelBrenlowe/Shell/DockMenuStatusItem.h"
#include "QuarnelBrenlowe/Shell/LaunchArguments.h"
#include "QuarnelBrenlowe/Shell/QuitShortcut.h"

#include "CorlaCore/DemoDataSource.h"
#include "CorlaCore/LocalCalendar.h"
#include "LibreLinkUp/Client/LibreLinkUpSession.h"
#include "QuarnelBrenlowe/Shell/OnboardingWindow.h"
#include "QuarnelBrenlowe/Shell/SettingsWindow.h"

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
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

Q_LOGGING_CATEGORY(lcModel, "app.quarnel.brenlowe.Shell")

AppModel::AppModel(AppEnvironment environment, QObject* parent)
    : QObject(parent)
    , settings_(std::move(environment.settings))
    , defaults_(std::move(environment.defaults))
    , persistence_(std::move(environment.persistence))
    , crashRecovery_(std::move(environment.crashRecovery))
    , notifications_(environment.notifications ? std::move(environment.notifications)
                                               : std::shared_ptr<FeatureSettings::NotificationPermission>(
                                                   FeatureSettings::NotificationPermission::preview(
                                                       FeatureSettings::NotificationPermission::Status::unknown)))
    , router_(new SceneRouter(this))
{
    wasOnboardedAtLaunch_ = settings_->hasCompletedOnboarding();
    isOnboardingOpen_ = !wasOnboardedAtLaunch_;
    hasDeclinedLaunchAtLogin_ = composition::storedBool(*defaults_, declinedLaunchAtLoginKey);
    warnsBeforeQuitting_ = !composition::storedBool(*defaults_, skipsQuitConfirmationKey);

    // Whom to follow at start: the chosen person, else the one followed last.
    std::optional<std::string> person = settings_->selectedPatientID();
    if (!person) {
        person = composition::storedString(*defaults_, lastFollowedPatientKey);
    }
    // Built in every case, also in demo mode: the account is always over it.
    libreLinkUp_ = std::make_shared<LibreLinkUp::LibreLinkUpDataSource>(
        environment.credentialStore, person, LibreLinkUp::LibreLinkUpSession::makeURLSession());

    following_ = settings_->isDemoModeEnabled() ? Following::demo(settings_->demoScenario()) : Following::libreLinkUp();
    applyDataSource(makeDataSource(following_));
    // The store does not poll until the start.
    store_ = new CorlaEngine::GlucoseStore(dataSource_, *settings_, persistence_, CorlaEngine::EngineClock::system(),
                                           CorlaEngine::PollingPolicy::standard(), this);
    const corla::RenderContext surroundings = systemSurroundings();
    store_->setAlertWording(surroundings.locale, surroundings.timeZone);
    onboardingStore_ = new ShellOnboardingStore(settings_, store_, this);

    account_ = new LibreLinkUpAccount(libreLinkUp_, std::move(environment.lookUpSavedSignIn), this);
    account_->onChange = [self = QPointer<AppModel>(this)](LibreLinkUpAccount::Change change) {
        if (self) {
            self->accountDidChange(change);
        }
    };
    confirmQuit = &AppModel::askToQuit;

    // The observations: the followed person is remembered, the people list is asked for once
    // the store is live, and the account fills in its e-mail once the store is live.
    connect(store_, &CorlaEngine::GlucoseStore::patientChanged, this, &AppModel::rememberFollowedPerson);
    connect(store_, &CorlaEngine::GlucoseStore::isDemoChanged, this, [this] {
        rememberFollowedPerson();
        askForPeopleWhenNeeded();
    });
    // The account follows every change of phase and of the last error, so what LibreLinkUp
    // asks of the account holder (new terms, say) is known while polling fails too.
    const auto tellAccount = [this] {
        account_->storeDidChange(std::holds_alternative<CorlaEngine::ConnectionPhase::Live>(store_->phase().value),
                                 store_->isDemo());
    };
    connect(store_, &CorlaEngine::GlucoseStore::phaseChanged, this, [this, tellAccount] {
        askForPeopleWhenNeeded();
        tellAccount();
    });
    connect(store_, &CorlaEngine::GlucoseStore::lastErrorChanged, this, tellAccount);

    buildAlertDelivery(environment);

    // The application's three windows.
    router_->registerScene(SceneRouter::onboarding, [this] { return new OnboardingWindow(*this); });
    router_->registerScene(SceneRouter::settings, [this] { return new SettingsWindow(*this); });
    router_->registerScene(SceneRouter::dashboard, [this] {
        const QPointer<AppModel> self(this);
        FeatureDashboard::DashboardActions actions{
            [self] { if (self) { self->openSettings(); } },
            [self] { if (self) { self->showSignIn(); } },
            [self] { if (self) { self->startDemo(); } },
            [self](bool visible) { if (self) { self->setWidgetVisible(visible); } },
        };
        FeatureDashboard::DashboardView::Options options;
        options.appearance = appearance_.get();
        options.context = systemSurroundings();
        options.applicationIcon = FeatureBranding::AppIconRenderer::image(208);
        auto* window = new FeatureDashboard::DashboardWindow(*store_, *defaults_, std::move(actions), std::move(options));
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The application's own menus (About, Settings, Warn Before Quitting, Quit, Following,
        // Help) live in the dashboard's menu bar, where a Linux user looks for them.
        auto* commands = new AppCommands(*this, QApplication::windowIcon(), [self] {
            if (self && self->requestQuit) {
                self->requestQuit();
            }
        }, window);
        commands->install(window->menuBar(), window->viewMenu());
        // Alert delivery's notices (alerts awaiting an answer, notifications off, alarms
        // inaudible, open at login) stand above every face of the dashboard.
        auto* notices = new DashboardNoticesView(
            [self] { return self ? self->noticeInputs() : DashboardNoticeInputs{}; }, noticeActions());
        notices->setAppearanceSource(appearance_.get());
        connect(this, &AppModel::noticesChanged, notices, &DashboardNoticesView::inputsChanged);
        window->view().setNoticesWidget(notices);
        return window;
    });
}

AppModel::~AppModel()
{
    // What calls back into the model goes before anything else of it: the tray's actions and
    // the notifier's callbacks reach the router and the settings.
    menuBar_.reset();
    systemChanges_.reset();
    notifier_.reset();
    // The windows go next, while everything they tell on closing still exists.
    delete router_;
}

void AppModel::setWarnsBeforeQuitting(bool value)
{
    const bool changed = warnsBeforeQuitting_ != value;
    warnsBeforeQuitting_ = value;
    defaults_->set(CorlaEngine::SettingsValue(!value), skipsQuitConfirmationKey);
    if (changed) {
        emit warnsBeforeQuittingChanged();
    }
}

void AppModel::start(bool quietly)
{
    if (isLaunched_) {
        return;
    }
    isLaunched_ = true;
    crashRecovery_.beginSession();
    if (quietly) {
        isOnboardingOpen_ = false;
    }
    // The alarm's sounds can play before the first alert may ring: the player connects to the
    // sound server first of all.
    if (alarmPlayer_) {
        alarmPlayer_->start();
    }
    // Alerts reach the user from the first poll on.
    notifier_->start();
    // The tray item and the live application icon; the desktop widget follows once the
    // first window is decided (not while the onboarding is open).
    appearance_ = std::make_unique<Platform::PortalAppearanceSource>(QDBusConnection::sessionBus());
    startTrayItem();
    dockTile_ = std::make_unique<FeatureBranding::DockTileController>(
        *store_, *settings_, *appearance_,
        std::make_unique<FeatureBranding::WindowIconDockTile>(FeatureBranding::AppIconRenderer::standardIcon()));
    // Wake and changes of the clock or time zone: what the tray and the icon show by the
    // clock is drawn again at once.
    systemChanges_ = std::make_unique<Platform::SystemChangeWatcher>(QDBusConnection::systemBus());
    connect(systemChanges_.get(), &Platform::SystemChangeWatcher::woke, this, &AppModel::systemDidChange);
    connect(systemChanges_.get(), &Platform::SystemChangeWatcher::timeSettingsChanged, this,
            &AppModel::systemDidChange);
    QCoreApplication::instance()->installEventFilter(this);
    // Ctrl+Q quits from every window, the settings and onboarding windows and the About
    // panel too, not only from the dashboard whose menu shows it.
    new QuitShortcut([self = QPointer<AppModel>(this)] {
        if (self && self->requestQuit) {
            self->requestQuit();
        }
    }, this);
    connect(router_, &SceneRouter::windowOpened, this, &AppModel::windowOpened);
    connect(router_, &SceneRouter::windowClosed, this, &AppModel::windowClosed);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                didBecomeActive();
            } else {
                notifier_->applicationDidResignActive();
            }
        });
    }
    rememberFollowedPerson();
    askForPeopleWhenNeeded();
    // The launch's passing work (the stored history read in, the first fetch, the first
    // drawings of the tray item and the widget) leaves some megabytes freed inside the heap,
    // which the C library keeps: handed back a second after the first reading is shown.
    connect(
        store_, &CorlaEngine::GlucoseStore::latestChanged, this,
        [this] { QTimer::singleShot(std::chrono::seconds(1), this, &Platform::releaseFreedMemory); },
        Qt::SingleShotConnection);
    store_->start();
    soundOutput_->start();
    requestNotificationAuthorizationIfDue();
    refreshAlertDelivery();
    if (quietly) {
        qCInfo(lcModel) << "Started quietly";
        createWidgetIfDue();
        return;
    }
    router_->open(wasOnboardedAtLaunch_ ? SceneRouter::dashboard : SceneRouter::onboarding);
    createWidgetIfDue();
}

bool AppModel::isDemo() const
{
    return store_->isDemo();
}

bool AppModel::isSignedOut() const
{
    return std::holds_alternative<CorlaEngine::ConnectionPhase::SignedOut>(store_->phase().value);
}

void AppModel::showDashboard()
{
    router_->open(SceneRouter::dashboard);
}

void AppModel::showSignIn()
{
    if (settings_->hasCompletedOnboarding()) {
        openSettings(FeatureSettings::SettingsPane::account);
        return;
    }
    router_->open(SceneRouter::onboarding);
}

void AppModel::startDemo()
{
    settings_->setDemoModeEnabled(true);
    setFollowing(preferredFollowing(), false);
}

void AppModel::openSettings(std::optional<FeatureSettings::SettingsPane> pane)
{
    if (pane) {
        setSettingsPane(*pane);
    }
    router_->openSettings();
}

void AppModel::setSettingsPane(FeatureSettings::SettingsPane pane)
{
    if (pane != settingsPane_) {
        settingsPane_ = pane;
        emit settingsPaneChanged();
    }
}

void AppModel::onboardingDidClose()
{
    isOnboardingOpen_ = false;
    if (signedInDuringOnboarding_ && account_->mayHaveSavedSignIn() && !settings_->isDemoModeEnabled()) {
        settings_->setHasCompletedOnboarding(true);
    }
    createWidgetIfDue();
    requestNotificationAuthorizationIfDue();
}

void AppModel::comeForward()
{
    // A visible window of ours comes forward; otherwise the first window of a normal launch.
    for (const QString& id : {SceneRouter::dashboard, SceneRouter::settings, SceneRouter::onboarding}) {
        if (QWidget* window = router_->window(id); window != nullptr && window->isVisible()) {
            router_->open(id);
            return;
        }
    }
    // With none visible, a launch (like a click on the application in a dock) opens the
    // dashboard, whose faces lead to sign-in or demo when nothing is followed yet.
    router_->open(SceneRouter::dashboard);
}

void AppModel::wake()
{
    store_->wake();
}

SystemMonitor::Target AppModel::systemMonitorTarget()
{
    QPointer<AppModel> self(this);
    return {
        .persistNow = [self] { if (self) self->persistNow(); },
        .wake = [self] { if (self) self->wake(); },
    };
}

} // namespace QuarnelBrenlowe
