/*
 * Coordinates the running application: it builds the data source, the glucose store, the account,
 * alert delivery, the windows and the tray, and connects them. The constructor only builds and
 * wires; start then brings up the notifier, the tray and the system watchers before the store
 * begins to poll. Whom to follow passes from the settings and the account through setFollowing to
 * a data source that the store is given. Whatever may alter the dashboard notices ends in one
 * comparison, which signals real differences only. Callbacks handed to other objects hold a
 * guarded pointer to the model and do nothing once it is gone.
 */
#include "QuarnelBrenlowe/AppModel.h"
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

namespace {
Q_LOGGING_CATEGORY(lcModel, "app.quarnel.brenlowe.Shell")

bool storedBool(const CorlaEngine::SettingsStorage& storage, const std::string& key)
{
    // A missing key and a value of another type both read as false, so a caller can't tell them
    // from a stored false.
    const auto value = storage.object(key);
    return value && std::holds_alternative<bool>(*value) && std::get<bool>(*value);
}

std::optional<std::string> storedString(const CorlaEngine::SettingsStorage& storage, const std::string& key)
{
    const auto value = storage.object(key);
    if (value && std::holds_alternative<std::string>(*value)) {
        return std::get<std::string>(*value);
    }
    return std::nullopt;
}

double systemNow()
{
    // Seconds since the epoch with the milliseconds as a fraction: 1500 ms becomes 1.5. The demo
    // source takes this function as its clock.
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}
} // namespace

// The order of construction matters. The data source comes before the store, which takes it as an
// argument, and the store before the onboarding store. Alert delivery is built after the store and
// the account because it connects to signals of both. The environment is taken apart on the way:
// the members moved out above are empty by the time buildAlertDelivery takes the rest.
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
    // Kept as it was at launch: start chooses the first window by it, whatever happens to the
    // setting in between.
    wasOnboardedAtLaunch_ = settings_->hasCompletedOnboarding();
    isOnboardingOpen_ = !wasOnboardedAtLaunch_;
    hasDeclinedLaunchAtLogin_ = storedBool(*defaults_, declinedLaunchAtLoginKey);
    // The key is stored the other way round, so that a fresh installation without the key warns
    // before quitting.
    warnsBeforeQuitting_ = !storedBool(*defaults_, skipsQuitConfirmationKey);

    // Whom to follow at start: the chosen person, else the one followed last.
    std::optional<std::string> person = settings_->selectedPatientID();
    if (!person) {
        person = storedString(*defaults_, lastFollowedPatientKey);
    }
    // Built in every case, also in demo mode: the account is always over it.
    libreLinkUp_ = std::make_shared<LibreLinkUp::LibreLinkUpDataSource>(
        environment.credentialStore, person, LibreLinkUp::LibreLinkUpSession::makeURLSession());

    // The account doesn't exist yet, so it can't be asked about a saved sign-in. Outside demo mode
    // a sign-in is assumed; accountDidChange corrects that with preferredFollowing once the saved
    // sign-in has been read.
    following_ = settings_->isDemoModeEnabled() ? Following::demo(settings_->demoScenario()) : Following::libreLinkUp();
    // There is no store to tell yet: this call sets dataSource_, which the store's constructor
    // takes below.
    applyDataSource(makeDataSource(following_));
    // The store does not poll until the start.
    store_ = new CorlaEngine::GlucoseStore(dataSource_, *settings_, persistence_, CorlaEngine::EngineClock::system(),
                                           CorlaEngine::PollingPolicy::standard(), this);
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
    // The people list and the account's e-mail both wait for the live phase. The account is told
    // whether it is the demo that went live.
    connect(store_, &CorlaEngine::GlucoseStore::phaseChanged, this, [this] {
        askForPeopleWhenNeeded();
        if (std::holds_alternative<CorlaEngine::ConnectionPhase::Live>(store_->phase().value)) {
            account_->storeWentLive(store_->isDemo());
        }
    });

    buildAlertDelivery(environment);

    // The windows that are part of the build; the others open once their features arrive.
    router_->registerScene(SceneRouter::onboarding, [this] { return new OnboardingWindow(*this); });
    // The factory reads appearance_, which start creates, so it has to run after that point. The
    // first window is opened at the end of start.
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
        // Qt deletes the window when it closes, and the notices view goes with it. Its connection
        // to noticesChanged ends at the same time, so the model needs no clean-up of its own.
        window->setAttribute(Qt::WA_DeleteOnClose);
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
    // The watcher's signals redraw the tray, the icon and the windows, so it goes before the
    // router does.
    systemChanges_.reset();
    notifier_.reset();
    // The windows go next, while everything they tell on closing still exists.
    delete router_;
}

void AppModel::setWarnsBeforeQuitting(bool value)
{
    // The key is written even if the value stays the same, and in its inverted sense: a value of
    // true is saved as false under the skip key. The signal is sent for a real change only.
    const bool changed = warnsBeforeQuitting_ != value;
    warnsBeforeQuitting_ = value;
    defaults_->set(CorlaEngine::SettingsValue(!value), skipsQuitConfirmationKey);
    if (changed) {
        emit warnsBeforeQuittingChanged();
    }
}

// Brings the built parts to life, once; later calls return at once. Whatever must hear the first
// readings stands before the store starts: the notifier, the tray, the icon and the system
// watchers. A quiet start does all of this too and merely opens no window at the end.
void AppModel::start(bool quietly)
{
    if (isLaunched_) {
        return;
    }
    isLaunched_ = true;
    crashRecovery_.beginSession();
    // A quiet start shows no onboarding window. Left at true, the flag would hold back the request
    // for notification permission until a window that never opened was closed.
    if (quietly) {
        isOnboardingOpen_ = false;
    }
    // Alerts reach the user from the first poll on.
    notifier_->start();
    // The tray item and the live application icon; the desktop widget (unless onboarding is
    // open) is created here once it exists.
    appearance_ = std::make_unique<Platform::PortalAppearanceSource>(QDBusConnection::sessionBus());
    // Needs appearance_, which it hands to the popover and follows for the panel's colours, so it
    // can't move above the line that creates it.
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
    // A filter on the application object sees the events of all objects on the main thread;
    // eventFilter picks the one kind it needs.
    QCoreApplication::instance()->installEventFilter(this);
    connect(router_, &SceneRouter::windowOpened, this, &AppModel::windowOpened);
    // Anything but the active state counts as resigning, so hidden and suspended are treated like
    // inactive.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                didBecomeActive();
            } else {
                notifier_->applicationDidResignActive();
            }
        });
    }
    // Called by hand as well as from the signals: a person or a phase the store already had when
    // it was built was set before the constructor connected to it.
    rememberFollowedPerson();
    askForPeopleWhenNeeded();
    store_->start();
    // Its signal was connected in buildAlertDelivery, so a first reading that turns out inaudible
    // reaches the notifier and the notices.
    soundOutput_->start();
    requestNotificationAuthorizationIfDue();
    // Runs whether or not permission was just requested. When no request is due, this is what
    // gives the notices their first delivery reading.
    refreshAlertDelivery();
    if (quietly) {
        qCInfo(lcModel) << "Started quietly";
        return;
    }
    router_->open(wasOnboardedAtLaunch_ ? SceneRouter::dashboard : SceneRouter::onboarding);
}

// Demo mode wins over a saved sign-in. With neither, nothing is followed and the store gets no
// source.
AppModel::Following AppModel::preferredFollowing() const
{
    if (settings_->isDemoModeEnabled()) {
        return Following::demo(settings_->demoScenario());
    }
    return account_->mayHaveSavedSignIn() ? Following::libreLinkUp() : Following::nothing();
}

std::shared_ptr<corla::GlucoseDataSource> AppModel::makeDataSource(const Following& value) const
{
    switch (value.kind) {
    case Following::Kind::demo:
        // Each call makes a fresh demo source, while the account's source below is one shared
        // object that survives a detour through the demo.
        return std::make_shared<corla::DemoDataSource>(value.scenario, &systemNow, corla::systemLocalCalendar());
    case Following::Kind::nothing:
        return nullptr;
    case Following::Kind::libreLinkUp:
        return libreLinkUp_;
    }
    return nullptr;
}

void AppModel::applyDataSource(std::shared_ptr<corla::GlucoseDataSource> source)
{
    dataSource_ = std::move(source);
    // Counts every application, a null source included. The constructor makes it 1; a later change
    // from one demo scenario to another adds 2, one for the moment without a source and one for
    // the new scenario.
    ++dataSourceChanges_;
    if (store_ != nullptr) {
        store_->setDataSource(dataSource_);
    }
}

void AppModel::setFollowing(Following next, bool force)
{
    // An equal value normally changes nothing. Force applies the source again all the same, which
    // a new sign-in needs: the kind is still the account, but the store has to start over with it.
    if (!force && next == following_) {
        return;
    }
    // A change of scenario passes through a moment without a source.
    if (following_.kind == Following::Kind::demo && next.kind == Following::Kind::demo) {
        applyDataSource(nullptr);
    }
    // Set before the source is applied and the signal sent, so whoever reacts to either already
    // reads the new value.
    following_ = next;
    applyDataSource(makeDataSource(next));
    emit followingChanged();
    if (next.kind == Following::Kind::libreLinkUp) {
        requestNotificationAuthorizationIfDue();
    }
}

void AppModel::requestNotificationAuthorizationIfDue()
{
    // Never asks while onboarding is open. After that, finished onboarding is enough by itself;
    // otherwise there must be a possible sign-in outside demo mode. Somebody who closes onboarding
    // unfinished and only looks at the demo is therefore not asked.
    const bool due = !isOnboardingOpen_
        && (settings_->hasCompletedOnboarding() || (!settings_->isDemoModeEnabled() && account_->mayHaveSavedSignIn()));
    if (due) {
        requestNotificationAuthorization();
    }
}

void AppModel::requestNotificationAuthorization()
{
    // Requests run one after the other, never overlapping, in the order they were made.
    ++authorizationQueued_;
    // The count is raised first, so a running loop picks the request up by itself. Two calls
    // during a running request leave the count at 2, and the loop serves them one after the other.
    if (!authorizationRunning_) {
        runAuthorizationRequests();
    }
}

// Works off the queued requests on the main thread, one at a time. The model can be destroyed
// during either wait, so the guarded pointer is checked after each before a member is touched.
QCoro::Task<void> AppModel::runAuthorizationRequests()
{
    // Set before the first wait, so a request made during it joins the queue and starts no second
    // loop.
    authorizationRunning_ = true;
    QPointer<AppModel> self(this);
    while (self && authorizationQueued_ > 0) {
        --authorizationQueued_;
        ++authorizationRequests_;
        // A local share of the permission object keeps it alive through the wait, even if the
        // model lets go of its own.
        auto permission = notifications_;
        auto asking = permission->requestAuthorization();
        co_await asking;
        if (!self) {
            co_return;
        }
        // Read after the user has answered, so that the notices reflect the answer.
        auto reading = notifier_->currentDelivery();
        const std::optional<AlertDelivery> delivery = co_await reading;
        if (!self) {
            co_return;
        }
        setAlertDelivery(delivery);
    }
    if (self) {
        authorizationRunning_ = false;
    }
}

// Brings the followed source, the watchdog and the saved data into line with the account. The
// three cases differ in whether the source is forced: reading the saved sign-in and signing out
// apply a changed choice only, a followed account is applied even if the choice is the same.
void AppModel::accountDidChange(LibreLinkUpAccount::Change change)
{
    switch (change) {
    case LibreLinkUpAccount::Change::savedSignInRead:
        // When the constructor's assumption of a sign-in proves right, this changes nothing and
        // the store keeps its source.
        setFollowing(preferredFollowing(), false);
        crashRecovery_.setWatchdogEnabled(account_->mayHaveSavedSignIn());
        return;
    case LibreLinkUpAccount::Change::followAccount:
        // Remembered for onboardingDidClose, which counts onboarding as finished if the window is
        // closed after a sign-in.
        if (isOnboardingOpen_) {
            signedInDuringOnboarding_ = true;
        }
        // Demo mode stays in front after a sign-in; the account takes over once the demo is
        // switched off.
        if (settings_->isDemoModeEnabled()) {
            setFollowing(Following::demo(settings_->demoScenario()), false);
        } else if (account_->mayHaveSavedSignIn()) {
            setFollowing(Following::libreLinkUp(), true);
        } else {
            setFollowing(Following::nothing(), false);
        }
        crashRecovery_.setWatchdogEnabled(true);
        return;
    case LibreLinkUpAccount::Change::signedOut:
        // Otherwise the next launch would offer the signed-out account's person to the data source
        // as the one to follow.
        defaults_->removeObject(lastFollowedPatientKey);
        // Lets the list of people be asked for again when an account next goes live.
        hasAskedForPeople_ = false;
        crashRecovery_.setWatchdogEnabled(false);
        setFollowing(preferredFollowing(), false);
        // The saved history goes, pending debounced writes included; outside demo the store
        // forgets the person, readings and alert state as well.
        if (store_->isDemo()) {
            persistence_->removeAll();
        } else {
            store_->removeAllData();
        }
        return;
    }
}

// The demo's person is never reported. rememberFollowedPerson relies on that: a demo run leaves
// the remembered person as it was.
std::optional<std::string> AppModel::followedPersonID() const
{
    if (isDemo()) {
        return std::nullopt;
    }
    if (const auto& person = store_->patient()) {
        return person->id;
    }
    return std::nullopt;
}

void AppModel::askForPeopleWhenNeeded()
{
    const bool needed = !store_->isDemo() && std::holds_alternative<CorlaEngine::ConnectionPhase::Live>(store_->phase().value);
    // The phase can turn live again and again, for instance after an interruption; the flag keeps
    // it to one request until the next sign-out.
    if (needed && !hasAskedForPeople_) {
        hasAskedForPeople_ = true;
        account_->loadPatients();
    }
}

void AppModel::rememberFollowedPerson()
{
    const auto id = followedPersonID();
    // Without a person the stored id stays, so a launch that hasn't reached the server yet doesn't
    // lose it. An unchanged id is not written again.
    if (id && storedString(*defaults_, lastFollowedPatientKey) != id) {
        defaults_->set(CorlaEngine::SettingsValue(*id), lastFollowedPatientKey);
    }
}

std::vector<corla::Patient> AppModel::followablePeople() const
{
    // A single person is no choice, so the list is empty for none or one and complete from two on.
    // The menu leaves out its section on that basis.
    if (isDemo() || account_->patients().size() <= 1) {
        return {};
    }
    return account_->patients();
}

// The explicit choice counts as the current person, and without one the person the store shows.
// Picking the person already followed that way does nothing, and so stores no explicit choice
// either.
void AppModel::follow(const std::string& personID)
{
    std::optional<std::string> current = settings_->selectedPatientID();
    if (!current) {
        current = followedPersonID();
    }
    if (current == personID) {
        return;
    }
    settings_->setSelectedPatientID(personID);
    account_->selectPatient(personID);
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
    // With onboarding done, openSettings can't send the user back to the onboarding window, so the
    // two methods never call each other in a circle.
    if (settings_->hasCompletedOnboarding()) {
        openSettings();
        return;
    }
    router_->open(SceneRouter::onboarding);
}

void AppModel::startDemo()
{
    // The setting comes first because preferredFollowing reads it.
    settings_->setDemoModeEnabled(true);
    setFollowing(preferredFollowing(), false);
}

void AppModel::openSettings()
{
    // Settings stay closed in favour of onboarding only if all of this holds: onboarding is
    // unfinished, no demo is running, and there is either no saved e-mail or no valid sign-in.
    if (!settings_->hasCompletedOnboarding() && !isDemo() && (!account_->savedEmail() || isSignedOut())) {
        router_->open(SceneRouter::onboarding);
        return;
    }
    router_->openSettings();
}

void AppModel::onboardingDidClose()
{
    // Cleared first, since the permission request at the end is held back as long as this is true.
    isOnboardingOpen_ = false;
    // Closing the window early still completes onboarding if the user signed in while it was open.
    // Demo mode is left out, as the account isn't being followed then.
    if (signedInDuringOnboarding_ && account_->mayHaveSavedSignIn() && !settings_->isDemoModeEnabled()) {
        settings_->setHasCompletedOnboarding(true);
    }
    // The desktop widget is created here once it exists.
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
    router_->open(settings_->hasCompletedOnboarding() ? SceneRouter::dashboard : SceneRouter::onboarding);
}

void AppModel::persistNow()
{
    // The followed person's history and alert state at once (not debounced), then every
    // pending write, within the persistence's limit.
    if (!store_->persistNow()) {
        qCWarning(lcModel) << "The history was not all written within the time limit";
    }
}

void AppModel::wake()
{
    store_->wake();
}

SystemMonitor::Target AppModel::systemMonitorTarget()
{
    // The target's callbacks may be called after the model is gone; they then do nothing.
    QPointer<AppModel> self(this);
    return {
        .persistNow = [self] { if (self) self->persistNow(); },
        .wake = [self] { if (self) self->wake(); },
    };
}

bool AppModel::anyAlertEnabled() const
{
    const auto& alerts = settings_->alerts();
    for (CorlaEngine::GlucoseAlertKind kind : CorlaEngine::allAlertKinds) {
        if (alerts.isEnabled(kind)) {
            return true;
        }
    }
    return false;
}

// Each condition alone is enough to quit without a question: the system ends the session, there
// are no real alerts to lose, or the user has turned the warning off. Only what is left over
// reaches the dialog.
bool AppModel::shouldQuit(bool systemInitiated)
{
    if (systemInitiated || isDemo() || isSignedOut() || !anyAlertEnabled() || !warnsBeforeQuitting_) {
        return true;
    }
    const QuitAnswer answer = confirmQuit ? confirmQuit() : QuitAnswer{true, false};
    // The tick is honoured whichever button was pressed, so it also holds after Cancel.
    if (answer.dontAskAgain) {
        setWarnsBeforeQuitting(false);
    }
    return answer.quit;
}

void AppModel::endSession()
{
    crashRecovery_.endSession();
}

// Stops the store first, so that no new poll begins while the event loop is run below. Pending
// events are delivered here, so the model and its parts must still be whole when this is called.
void AppModel::finishPendingWork()
{
    store_->stop();
    // A fetch that was under way ends with its cancellation once its answer comes back to
    // this thread; give it that chance, briefly.
    QElapsedTimer elapsed;
    elapsed.start();
    // Runs until the limit has passed, whether or not a fetch was under way. Each pass handles
    // waiting events for about 20 ms at most, so the limit is checked often.
    while (elapsed.elapsed() < finishLimitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

AppModel::QuitAnswer AppModel::askToQuit()
{
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Quarnel Brenlowe"));
    box.setText(QStringLiteral("Quit Quarnel Brenlowe?"));
    box.setInformativeText(QStringLiteral("Glucose alerts stop until you open Quarnel Brenlowe again, and readings stop "
                                          "updating in the panel, on the desktop and in the dock."));
    QPushButton* quit = box.addButton(QStringLiteral("Quit"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // The Enter key quits. Escape and closing the box act as Cancel, the one button with the
    // reject role.
    box.setDefaultButton(quit);
    auto* dontAsk = new QCheckBox(QStringLiteral("Don’t ask again"));
    box.setCheckBox(dontAsk);
    box.exec();
    // The box owns the checkbox, so its state is read before the box goes out of scope.
    return {box.clickedButton() == quit, dontAsk->isChecked()};
}

// --- alert delivery ---

struct AppModel::NoticeState {
    std::vector<GlucoseAlert> alerts;
    std::optional<AlertDeliveryNotice> delivery;
    bool alarmSound = false;
    std::optional<LaunchAtLoginNotice> launchAtLogin;
    // The defaulted comparison takes in each field, so one added here is compared in
    // noticeInputsMayHaveChanged without further work there.
    bool operator==(const NoticeState&) const = default;
};

// Builds the alert chain from the inside out: the attention operations go into the output, the
// output into the alarm, and the alarm with the alert store into the notifier. The notifier works
// through references to both, so they have to outlive it. It isn't started here.
void AppModel::buildAlertDelivery(AppEnvironment& environment)
{
    alarmPlayer_ = std::move(environment.alarmPlayer);
    soundSink_ = std::move(environment.soundSink);
    notificationCenter_ = std::move(environment.notificationCenter);
    makeStatusItem_ = std::move(environment.makeStatusItem);
    // An environment without a clock function gets the live clock, so the alarm and the notifier
    // share a usable one in either case.
    const AlertClock clock = environment.alertClock.now ? environment.alertClock : AlertClock::live();

    // The alarm's attention: the windows' urgency hint, and the tray item's attention state
    // while a critical request stands (the tray item comes with the start).
    AlertAlarm::Output output = std::move(environment.alarmOutput);
    QPointer<AppModel> self(this);
    attention_ = std::make_unique<AlarmAttention>(AlarmAttention::Targets{
        .markWindows = {},
        .unmarkWindows = {},
        .trayAttention = [self](bool on) {
            // There is no tray before start, so a request made earlier is dropped here;
            // startTrayItem passes the standing state on when it builds the tray.
            if (self && self->menuBar_) {
                self->menuBar_->setAlarmAttention(on);
            }
        },
    });
    // Both operations have to be in place before the output is moved into the alarm.
    output.requestAttention = attention_->requestOperation();
    output.cancelAttention = attention_->cancelOperation();
    // Calling an empty std::function throws, so missing sound operations become ones that do
    // nothing.
    if (!output.play) {
        output.play = [](AlertAlarm::Sound) {};
    }
    if (!output.stopUrgent) {
        output.stopUrgent = [] {};
    }
    alarm_ = std::make_unique<AlertAlarm>(std::move(output), clock);

    soundOutput_ = new SoundOutputMonitor(soundSink_.get(), this);
    alertStore_ = std::make_unique<GlucoseStoreAlerts>(*store_);
    notifier_ = std::make_unique<AlertNotifier>(*alertStore_, notificationCenter_.get(), *alarm_,
                                                alertEscalationDelay, clock);
    notifier_->onOpenDashboard = [self] {
        if (self) {
            self->showDashboard();
        }
    };
    notifier_->onEscalate = [self] {
        if (self) {
            self->router_->presentAlarm();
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
    // With the model gone the answer is audible, in keeping with the monitor's rule that the
    // unknown counts as audible.
    notifier_->isAlarmAudible = [self] { return !self || self->soundOutput_->isAudible(); };
    // Only the desktop implementation reports a change of server. With another one, or with none,
    // the cast gives null and this is skipped.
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
    for (auto signal : {&AppModel::alertDeliveryChanged, &AppModel::alertsAwaitingAnswerChanged,
                        &AppModel::hasDeclinedLaunchAtLoginChanged}) {
        connect(this, signal, this, &AppModel::noticeInputsMayHaveChanged);
    }
    connect(soundOutput_, &SoundOutputMonitor::isAudibleChanged, this, &AppModel::noticeInputsMayHaveChanged);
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
        // No item exists before start, and these signals can arrive earlier; the menu is then
        // built from current data when the item is made.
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

void AppModel::setAlertDelivery(std::optional<AlertDelivery> delivery)
{
    // Delivery readings arrive from permission requests, refreshes and the notifier, often with
    // the same result. Equal ones stop here and cause no signal.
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
    // Checked on each call, also when the list itself is unchanged. An empty list holds no
    // critical alert, so it ends the presentation as well.
    if (!critical) {
        router_->endAlarmPresentation();
    }
}

// Has the permission read again and then the delivery, in that order, so the second reading builds
// on a fresh first one. Unlike the permission requests, refreshes are not queued: two may overlap,
// and the one that finishes last sets the value.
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
    // The floating dashboard is released only if the notifier reports that activation silenced
    // something.
    if (notifier_->silenceOnActivation()) {
        router_->endAlarmPresentation();
    }
    // The login item and the notification settings can be changed outside the application while it
    // is in the background, so both are read again.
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
    return std::any_of(CorlaEngine::allAlertKinds.begin(), CorlaEngine::allAlertKinds.end(), [&](auto kind) {
        return kind != CorlaEngine::GlucoseAlertKind::risingFast && kind != CorlaEngine::GlucoseAlertKind::sensorEnding
            && alerts.isEnabled(kind);
    });
}

std::optional<AlertDeliveryNotice> AppModel::alertDeliveryNotice() const
{
    // No delivery reading yet means no notice, so nothing flashes up at launch before the first
    // answer is in.
    if (!alertDelivery_ || alertDelivery_->showsAlertsVisibly() || isDemo() || isSignedOut() || !anyAlertEnabled()) {
        return std::nullopt;
    }
    // Every permission but notAsked becomes off. That includes a granted permission whose alerts
    // are still not shown visibly.
    return alertDelivery_->permission == AlertDelivery::Permission::notAsked ? AlertDeliveryNotice::notAsked
                                                                             : AlertDeliveryNotice::off;
}

std::optional<LaunchAtLoginNotice> AppModel::launchAtLoginNotice() const
{
    // The offer needs the status to be exactly disabled; any other status, enabled among them,
    // gives no notice. The error of a failed attempt travels along, so the notice can stay and
    // show it.
    if (isDemo() || isSignedOut() || !account_->savedEmail() || hasDeclinedLaunchAtLogin_
        || settings_->launchAtLoginStatus() != CorlaEngine::LoginItemStatus::disabled) {
        return std::nullopt;
    }
    return LaunchAtLoginNotice{settings_->launchAtLoginError()};
}

std::optional<QString> AppModel::snoozeLengthText(const GlucoseAlert& alert) const
{
    // No length for this kind of alert means no text, and the caller gets an empty result and not
    // a made-up duration.
    const auto length = AlertNotifier::snoozeLength(alert.snoozeKind, settings_->alerts());
    if (!length) {
        return std::nullopt;
    }
    return AlertNotifier::snoozeLengthText(*length, QLocale());
}

DashboardNoticeInputs AppModel::noticeInputs() const
{
    // The text callback goes back to the model when it is called, so it uses the alert settings of
    // that moment and not those of this snapshot.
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
    // Read once and copied into the action, which therefore works without the model.
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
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
    // Saved before the signal, and saved even if already declined. The signal leads to a new look
    // at the notices, which then drop the offer.
    defaults_->set(CorlaEngine::SettingsValue(true), declinedLaunchAtLoginKey);
    if (!hasDeclinedLaunchAtLogin_) {
        hasDeclinedLaunchAtLogin_ = true;
        emit hasDeclinedLaunchAtLoginChanged();
    }
}

void AppModel::noticeInputsMayHaveChanged()
{
    // All notice inputs are worked out anew and compared with the last set. If one change sets off
    // two signals, the second finds an equal state and the dashboard is told once.
    NoticeState now{alertsAwaitingAnswer_, alertDeliveryNotice(), showsAlarmSoundNotice(), launchAtLoginNotice()};
    if (*lastNotices_ != now) {
        *lastNotices_ = std::move(now);
        emit noticesChanged();
    }
}

// --- tray item ---

void AppModel::startTrayItem()
{
    QPointer<AppModel> self(this);
    FeatureMenuBar::MenuBarActions actions{
        .openDashboard = [self] { if (self) self->showDashboard(); },
        .openSettings = [self] { if (self) self->openSettings(); },
        .setWidgetVisible = [self](bool visible) { if (self) self->setWidgetVisible(visible); },
        // The one quit path: the quit rule may ask first.
        .quit = [self] { if (self && self->requestQuit) self->requestQuit(); },
    };
    // Called whenever the controller needs an item, so it may run more than once. Null tells the
    // controller that there is none: the model is gone, or the environment can't make one.
    auto makeItem = [self]() -> std::unique_ptr<Platform::StatusItem> {
        if (!self || !self->makeStatusItem_) {
            return nullptr;
        }
        auto inner = self->makeStatusItem_();
        if (!inner) {
            return nullptr;
        }
        // The entries come from a callback, so a rebuilt menu shows the alerts and people of that
        // moment.
        auto item = std::make_unique<DockMenuStatusItem>(std::move(inner), [self] {
            return self ? self->dockMenu() : std::vector<DockMenuEntry>{};
        });
        // A plain reference to the newest item for rebuilding its menu; ownership goes to the
        // caller with the return.
        self->trayItem_ = item.get();
        return item;
    };
    menuBar_ = std::make_unique<FeatureMenuBar::MenuBarController>(*store_, *settings_, std::move(actions),
                                                                   std::move(makeItem));

    // The popover opens from the item; it hands itself to the controller, and outlives it.
    popover_ = FeatureMenuBar::makeMenuBarPopover(*store_, *settings_, *menuBar_, appearance_.get(), systemSurroundings());
    // An alarm may have asked for attention before the tray existed, when the callback had nothing
    // to mark. The standing state is handed over once here.
    menuBar_->setAlarmAttention(attention_->holdsCriticalRequest());

    const auto followAppearance = [this](const Platform::AppearanceSettings& appearance) {
        menuBar_->setPanelAppearance(corla::paletteVariant(appearance.colorScheme, appearance.contrast));
    };
    // Applied once by hand, because the signal reports later changes only.
    followAppearance(appearance_->current());
    connect(appearance_.get(), &Platform::AppearanceSource::changed, this, followAppearance);

    // No panel shows the item (yet): a panel answers over the bus, so give it a moment before
    // a window is kept visible in its place.
    connect(menuBar_.get(), &FeatureMenuBar::MenuBarController::needsOtherSurfaceChanged, this, [this](bool needed) {
        if (needed) {
            QTimer::singleShot(trayHostGraceMs_, this, &AppModel::keepASurfaceVisible);
        }
    });
    // Also checked without a signal: if the controller needed another surface from its
    // construction on, the connection above came too late to hear of it.
    QTimer::singleShot(trayHostGraceMs_, this, &AppModel::keepASurfaceVisible);
}

bool AppModel::anyWindowVisible() const
{
    for (const QString& id : {SceneRouter::dashboard, SceneRouter::settings, SceneRouter::onboarding}) {
        if (QWidget* window = router_->window(id); window != nullptr && window->isVisible()) {
            return true;
        }
    }
    // A window standing in for one not built yet counts as well.
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
        // Popups and tooltips vanish by themselves and can't stand in for the tray item, so they
        // don't count as a window that stays.
        const Qt::WindowType type = w->windowType();
        return w->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
    });
}

void AppModel::keepASurfaceVisible()
{
    // Asked again after the delay: a panel may have taken the item in the meantime, or the user
    // may have opened a window. In either case nothing is forced open.
    if (!menuBar_ || !menuBar_->needsOtherSurface() || anyWindowVisible()) {
        return;
    }
    qCInfo(lcModel) << "No panel shows the tray item: a window stays open";
    router_->open(settings_->hasCompletedOnboarding() ? SceneRouter::dashboard : SceneRouter::onboarding);
}

void AppModel::windowOpened(const QString& opened)
{
    // The application's icon comes back with its first window after running in the tray
    // alone: it is drawn again as it was.
    for (const QString& id : {SceneRouter::dashboard, SceneRouter::settings, SceneRouter::onboarding}) {
        // The window just opened is left out, since it may be visible already. Settings opened
        // beside a visible dashboard returns here; settings opened alone goes on and has the icon
        // drawn again.
        if (QWidget* window = router_->window(id); id != opened && window != nullptr && window->isVisible()) {
            return;
        }
    }
    if (dockTile_) {
        dockTile_->iconShownAgain();
    }
}

void AppModel::setWidgetVisible(bool visible)
{
    // The desktop widget itself is created here once it exists.
    settings_->setShowsFloatingWidget(visible);
}

void AppModel::systemDidChange()
{
    // The tray, the icon and the popover appear only with start, hence the checks.
    if (menuBar_) {
        menuBar_->redrawNow();
    }
    if (dockTile_) {
        dockTile_->systemDidChange();
    }
    // Clock times in the popover and the dashboard follow a new time zone or locale at once.
    const corla::RenderContext surroundings = systemSurroundings();
    if (popover_) {
        if (auto* popover = FeatureMenuBar::popoverOf(*popover_)) {
            popover->setContext(surroundings);
        }
    }
    // The cast gives null when no dashboard window is open; the next one built asks for the
    // surroundings itself.
    if (auto* window = qobject_cast<FeatureDashboard::DashboardWindow*>(router_->window(SceneRouter::dashboard))) {
        window->view().theme().setContext(surroundings);
    }
}

// Built anew on each call. Windows keep the copy they were given, so a change reaches them only
// through systemDidChange.
corla::RenderContext AppModel::systemSurroundings()
{
    corla::RenderContext context;
    context.locale = QLocale();
    context.timeZone = QTimeZone::systemTimeZone();
    return context;
}

FeatureMenuBar::PopoverPresenter* AppModel::popover() const
{
    return popover_.get();
}

bool AppModel::eventFilter(QObject* watched, QEvent* event)
{
    // Locale changes are also sent to individual widgets, and the filter sees those too. The test
    // for the application object keeps one change of language to one redraw.
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance()) {
        systemDidChange();
    }
    // The event is only watched, so it goes on to its receiver.
    return QObject::eventFilter(watched, event);
}

// --- quick menu ---

std::vector<DockMenuEntry> AppModel::dockMenu()
{
    using Role = DockMenuEntry::Role;
    QPointer<AppModel> self(this);
    // The menu offers a snooze for the first waiting alert alone. Once that is dealt with, the
    // list changes and the rebuilt menu offers the next.
    const std::optional<GlucoseAlert> first =
        alertsAwaitingAnswer_.empty() ? std::nullopt : std::optional(alertsAwaitingAnswer_.front());
    const auto people = followablePeople();
    std::optional<std::string> selected = settings_->selectedPatientID();
    // Without an explicit choice the person the store shows gets the mark; with neither, no entry
    // is marked.
    if (!selected && store_->patient()) {
        selected = store_->patient()->id;
    }
    const bool widgetShown = settings_->showsFloatingWidget();
    const corla::Date now = store_->now();
    const QLocale locale;

    std::vector<DockMenuEntry> menu;
    menu.push_back({Role::statusLine, dockStatusLine(*store_, now, locale), false, std::nullopt, {}});
    if (first) {
        if (const auto title = snoozeMenuTitle(*first, settings_->alerts(), locale)) {
            // The kind is copied into the action, so the entry snoozes what its title names, even
            // if another alert has moved to the front since.
            menu.push_back({Role::snooze, *title, true, std::nullopt, [self, kind = first->snoozeKind] {
                                if (self) self->notifier_->snooze(kind);
                            }});
        }
    }
    if (!people.empty()) {
        menu.push_back({Role::separator, {}, true, std::nullopt, {}});
        menu.push_back({Role::header, QStringLiteral("Following"), false, std::nullopt, {}});
        for (const auto& person : people) {
            menu.push_back({Role::person, QString::fromStdString(person.displayName()), true, person.id == selected,
                            [self, id = person.id] {
                                if (self) self->follow(id);
                            }});
        }
    }
    menu.push_back({Role::separator, {}, true, std::nullopt, {}});
    menu.push_back({Role::openDashboard, QStringLiteral("Open Dashboard"), true, std::nullopt, [self] {
                        if (self) self->showDashboard();
                    }});
    menu.push_back({Role::refresh, QStringLiteral("Refresh"), canRefresh(*store_, now), std::nullopt, [self] {
                        if (self) self->refresh();
                    }});
    menu.push_back({Role::widget, widgetShown ? QStringLiteral("Hide Desktop Widget") : QStringLiteral("Show Desktop Widget"),
                    true, std::nullopt, [self, widgetShown] {
                        // Uses the state the title was made from: an entry that reads Hide sets
                        // false, even if the widget was switched elsewhere in the meantime.
                        if (self) self->setWidgetVisible(!widgetShown);
                    }});
    return menu;
}

// The coroutine takes the guarded pointer as a parameter, not as a capture. Parameters are copied
// into the coroutine's own frame, while captures would die with the temporary lambda at the end of
// the statement, before the wait is over.
void AppModel::refresh()
{
    // The outcome shows in the store's state.
    [](QPointer<AppModel> self) -> QCoro::Task<void> {
        if (!self) {
            co_return;
        }
        auto refreshing = self->store_->refresh();
        co_await refreshing;
    }(QPointer<AppModel>(this));
}

void AppModel::performQuickAction(const QString& name)
{
    if (name == LaunchArguments::openDashboardAction) {
        showDashboard();
    } else if (name == LaunchArguments::refreshAction) {
        refresh();
    } else {
        // An unknown name does nothing else, and the log line leaves the name itself out.
        qCInfo(lcModel) << "Ignored an unknown action request";
    }
}

} // namespace QuarnelBrenlowe
