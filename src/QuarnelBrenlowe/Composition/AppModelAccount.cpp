// Whom the application follows and through which data source, and what the account's
#include "QuarnelBrenlowe/AppModel.h"
#include "QuarnelBrenlowe/Composition/AppModelSupport.h"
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

// Settles what the store reads from: settings and account state become one Following value, and
// that value becomes a data source, or none. Account changes arrive in accountDidChange, which
// picks the Following, and setFollowing then swaps the source and tells the listeners. The
// followed person's id is kept in the defaults, where the next start finds it if no person has
// been chosen. Requests for notification permission are counted and worked off by a single
// coroutine.
AppModel::Following AppModel::preferredFollowing() const
{
    // Demo mode wins over a saved sign-in; the account is consulted only when it is off.
    if (settings_->isDemoModeEnabled()) {
        return Following::demo(settings_->demoScenario());
    }
    return account_->mayHaveSavedSignIn() ? Following::libreLinkUp() : Following::nothing();
}

// A demo source is made anew on each call, while LibreLinkUp gives the one object built in the
// constructor, which the account holds too. Following nothing yields a null source.
std::shared_ptr<corla::GlucoseDataSource> AppModel::makeDataSource(const Following& value) const
{
    switch (value.kind) {
    case Following::Kind::demo:
        return std::make_shared<corla::DemoDataSource>(value.scenario, &composition::systemNow, corla::systemLocalCalendar());
    case Following::Kind::nothing:
        return nullptr;
    case Following::Kind::libreLinkUp:
        return libreLinkUp_;
    }
    return nullptr;
}

// The constructor calls this before the store exists, hence the null check; the store then gets
// dataSource_ as a constructor argument. Switching between two demo scenarios raises
// dataSourceChanges_ by two, once for the null source between them.
void AppModel::applyDataSource(std::shared_ptr<corla::GlucoseDataSource> source)
{
    dataSource_ = std::move(source);
    ++dataSourceChanges_;
    if (store_ != nullptr) {
        store_->setDataSource(dataSource_);
    }
}

// Without force an equal value changes nothing and emits nothing. With force the source is handed
// to the store again and followingChanged is emitted even if the value is the same.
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
    // While the onboarding is open this asks for nothing; onboardingDidClose makes the same check
    // again once the window is gone.
    if (next.kind == Following::Kind::libreLinkUp) {
        requestNotificationAuthorizationIfDue();
    }
}

void AppModel::requestNotificationAuthorizationIfDue()
{
    // An unfinished onboarding still counts when someone may be signed in outside demo mode.
    // Trying the demo alone, without finishing the onboarding, never leads to the question.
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
    // A coroutine already under way sees the raised count in its loop, so a second one is not
    // started.
    if (!authorizationRunning_) {
        runAuthorizationRequests();
    }
}

// Each round takes one request off the count, asks, then reads the delivery that results. Two
// requests made during the first wait leave the count at 2, so two more rounds follow.
QCoro::Task<void> AppModel::runAuthorizationRequests()
{
    authorizationRunning_ = true;
    QPointer<AppModel> self(this);
    while (self && authorizationQueued_ > 0) {
        --authorizationQueued_;
        ++authorizationRequests_;
        // The local shared pointer keeps the permission object alive over the wait, even if the
        // model is destroyed meanwhile.
        auto permission = notifications_;
        auto asking = permission->requestAuthorization();
        co_await asking;
        // The model may have gone during the wait, so no member may be touched before this check.
        if (!self) {
            co_return;
        }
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

void AppModel::accountDidChange(LibreLinkUpAccount::Change change)
{
    switch (change) {
    case LibreLinkUpAccount::Change::savedSignInRead:
        setFollowing(preferredFollowing(), false);
        crashRecovery_.setWatchdogEnabled(account_->mayHaveSavedSignIn());
        return;
    case LibreLinkUpAccount::Change::followAccount:
        // onboardingDidClose reads this flag to count the onboarding as completed.
        if (isOnboardingOpen_) {
            signedInDuringOnboarding_ = true;
        }
        if (settings_->isDemoModeEnabled()) {
            setFollowing(Following::demo(settings_->demoScenario()), false);
        } else if (account_->mayHaveSavedSignIn()) {
            // Forced, because the Following value can be the same as before although the account
            // has just signed in.
            setFollowing(Following::libreLinkUp(), true);
        } else {
            setFollowing(Following::nothing(), false);
        }
        crashRecovery_.setWatchdogEnabled(true);
        return;
    case LibreLinkUpAccount::Change::signedOut:
        defaults_->removeObject(lastFollowedPatientKey);
        // Lets the next live phase load the people of whichever account signs in then.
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
    // Keeps the demo's person out of the remembered id and out of the comparison in follow.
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
        // Set before the call, so a signal raised while loading cannot ask twice. It stays set
        // until sign-out.
        hasAskedForPeople_ = true;
        account_->loadPatients();
    }
}

void AppModel::rememberFollowedPerson()
{
    const auto id = followedPersonID();
    // Without an id the stored one stays, so a start in demo mode does not erase it.
    if (id && composition::storedString(*defaults_, lastFollowedPatientKey) != id) {
        defaults_->set(CorlaEngine::SettingsValue(*id), lastFollowedPatientKey);
    }
}

std::vector<corla::Patient> AppModel::followablePeople() const
{
    // With one person or none there is nothing to choose between, so the list is empty.
    if (isDemo() || account_->patients().size() <= 1) {
        return {};
    }
    return account_->patients();
}

void AppModel::follow(const std::string& personID)
{
    // The explicit choice counts first, then the person the store follows. With no choice made and
    // "A" followed, follow("A") returns without saving a choice.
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

} // namespace QuarnelBrenlowe
