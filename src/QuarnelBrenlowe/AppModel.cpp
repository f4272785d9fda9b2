#include "QuarnelBrenlowe/AppModel.h"
#include "FeatureBranding/AppIcon/AppIconRenderer.h"
#include "FeatureBranding/DockTileController.h"
#include "FeatureDashboard/DashboardView.h"
#include "Platform/PortalAppearance.h"

#include "CorlaCore/DemoDataSource.h"
#include "CorlaCore/LocalCalendar.h"
#include "LibreLinkUp/Client/LibreLinkUpSession.h"
#include "QuarnelBrenlowe/Shell/OnboardingWindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>

namespace QuarnelBrenlowe {

namespace {
Q_LOGGING_CATEGORY(lcModel, "app.quarnel.brenlowe.Shell")

bool storedBool(const CorlaEngine::SettingsStorage& storage, const std::string& key)
{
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
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}
} // namespace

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
    hasDeclinedLaunchAtLogin_ = storedBool(*defaults_, declinedLaunchAtLoginKey);
    warnsBeforeQuitting_ = !storedBool(*defaults_, skipsQuitConfirmationKey);

    // Whom to follow at start: the chosen person, else the one followed last.
    std::optional<std::string> person = settings_->selectedPatientID();
    if (!person) {
        person = storedString(*defaults_, lastFollowedPatientKey);
    }
    // Built in every case, also in demo mode: the account is always over it.
    libreLinkUp_ = std::make_shared<LibreLinkUp::LibreLinkUpDataSource>(
        environment.credentialStore, person, LibreLinkUp::LibreLinkUpSession::makeURLSession());

    following_ = settings_->isDemoModeEnabled() ? Following::demo(settings_->demoScenario()) : Following::libreLinkUp();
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
    connect(store_, &CorlaEngine::GlucoseStore::phaseChanged, this, [this] {
        askForPeopleWhenNeeded();
        if (std::holds_alternative<CorlaEngine::ConnectionPhase::Live>(store_->phase().value)) {
            account_->storeWentLive(store_->isDemo());
        }
    });

    // The windows that are part of the build; the others open once their features arrive.
    router_->registerScene(SceneRouter::onboarding, [this] { return new OnboardingWindow(*this); });
    router_->registerScene(SceneRouter::dashboard, [this] {
        const QPointer<AppModel> self(this);
        FeatureDashboard::DashboardActions actions{
            [self] { if (self) { self->openSettings(); } },
            [self] { if (self) { self->showSignIn(); } },
            [self] { if (self) { self->startDemo(); } },
            [self](bool visible) { if (self) { self->settings_->setShowsFloatingWidget(visible); } },
        };
        FeatureDashboard::DashboardView::Options options;
        options.appearance = appearance_.get();
        auto* window = new FeatureDashboard::DashboardWindow(*store_, *defaults_, std::move(actions), std::move(options));
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

AppModel::~AppModel()
{
    // The windows go first, while everything they tell on closing still exists.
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
    // The live application icon; the tray item and (unless onboarding is open) the desktop
    // widget are created here once they exist.
    appearance_ = std::make_unique<Platform::PortalAppearanceSource>(QDBusConnection::sessionBus());
    dockTile_ = std::make_unique<FeatureBranding::DockTileController>(
        *store_, *settings_, *appearance_,
        std::make_unique<FeatureBranding::WindowIconDockTile>(FeatureBranding::AppIconRenderer::standardIcon()));
    rememberFollowedPerson();
    askForPeopleWhenNeeded();
    store_->start();
    requestNotificationAuthorizationIfDue();
    if (quietly) {
        qCInfo(lcModel) << "Started quietly";
        return;
    }
    router_->open(wasOnboardedAtLaunch_ ? SceneRouter::dashboard : SceneRouter::onboarding);
}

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
    ++dataSourceChanges_;
    if (store_ != nullptr) {
        store_->setDataSource(dataSource_);
    }
}

void AppModel::setFollowing(Following next, bool force)
{
    if (!force && next == following_) {
        return;
    }
    // A change of scenario passes through a moment without a source.
    if (following_.kind == Following::Kind::demo && next.kind == Following::Kind::demo) {
        applyDataSource(nullptr);
    }
    following_ = next;
    applyDataSource(makeDataSource(next));
    emit followingChanged();
    if (next.kind == Following::Kind::libreLinkUp) {
        requestNotificationAuthorizationIfDue();
    }
}

void AppModel::requestNotificationAuthorizationIfDue()
{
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
    if (!authorizationRunning_) {
        runAuthorizationRequests();
    }
}

QCoro::Task<void> AppModel::runAuthorizationRequests()
{
    authorizationRunning_ = true;
    QPointer<AppModel> self(this);
    while (self && authorizationQueued_ > 0) {
        --authorizationQueued_;
        ++authorizationRequests_;
        auto permission = notifications_;
        auto asking = permission->requestAuthorization();
        co_await asking;
        // The alert delivery's current state is read here once alert delivery is part of the build.
    }
    if (self) {
        authorizationRunning_ = false;
    }
}

void AppModel::accountDidChange(LibreLinkUpAccount::Change change)
{
    switch (change) {
    case LibreLinkUpAccount::Change::savedSignInRead:
        setFollowing(preferredFollowing(), false);
        crashRecovery_.setWatchdogEnabled(account_->mayHaveSavedSignIn());
        return;
    case LibreLinkUpAccount::Change::followAccount:
        if (isOnboardingOpen_) {
            signedInDuringOnboarding_ = true;
        }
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
        defaults_->removeObject(lastFollowedPatientKey);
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
    if (needed && !hasAskedForPeople_) {
        hasAskedForPeople_ = true;
        account_->loadPatients();
    }
}

void AppModel::rememberFollowedPerson()
{
    const auto id = followedPersonID();
    if (id && storedString(*defaults_, lastFollowedPatientKey) != id) {
        defaults_->set(CorlaEngine::SettingsValue(*id), lastFollowedPatientKey);
    }
}

std::vector<corla::Patient> AppModel::followablePeople() const
{
    if (isDemo() || account_->patients().size() <= 1) {
        return {};
    }
    return account_->patients();
}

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
    if (settings_->hasCompletedOnboarding()) {
        openSettings();
        return;
    }
    router_->open(SceneRouter::onboarding);
}

void AppModel::startDemo()
{
    settings_->setDemoModeEnabled(true);
    setFollowing(preferredFollowing(), false);
}

void AppModel::openSettings()
{
    if (!settings_->hasCompletedOnboarding() && !isDemo() && (!account_->savedEmail() || isSignedOut())) {
        router_->open(SceneRouter::onboarding);
        return;
    }
    router_->openSettings();
}

void AppModel::onboardingDidClose()
{
    isOnboardingOpen_ = false;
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

bool AppModel::shouldQuit(bool systemInitiated)
{
    if (systemInitiated || isDemo() || isSignedOut() || !anyAlertEnabled() || !warnsBeforeQuitting_) {
        return true;
    }
    const QuitAnswer answer = confirmQuit ? confirmQuit() : QuitAnswer{true, false};
    if (answer.dontAskAgain) {
        setWarnsBeforeQuitting(false);
    }
    return answer.quit;
}

void AppModel::endSession()
{
    crashRecovery_.endSession();
}

void AppModel::finishPendingWork()
{
    store_->stop();
    // A fetch that was under way ends with its cancellation once its answer comes back to
    // this thread; give it that chance, briefly.
    QElapsedTimer elapsed;
    elapsed.start();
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
    box.setDefaultButton(quit);
    auto* dontAsk = new QCheckBox(QStringLiteral("Don’t ask again"));
    box.setCheckBox(dontAsk);
    box.exec();
    return {box.clickedButton() == quit, dontAsk->isChecked()};
}

} // namespace QuarnelBrenlowe
