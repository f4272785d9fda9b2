/*
 * Stands in for a real account with values held in memory. The chosen outcome decides whether
 * `signIn` succeeds, fails or hangs until it is cancelled. Signing in and out goes through
 * `setEmail` and `setPatients`, which signal only real changes, as the interface promises.
 */
#include "FeatureSettings/Account/PreviewAccountService.h"

#include "CorlaCore/DemoDataSource.h"
#include "Platform/ContinuousClock.h"

#include <QPointer>

namespace FeatureSettings {

PreviewAccountService::PreviewAccountService(std::optional<std::string> email, std::vector<corla::Patient> patients,
                                             std::vector<AccountServer> servers, Outcome outcome, QObject* parent)
    : AccountService(parent)
    , email_(std::move(email))
    , patients_(std::move(patients))
    , servers_(std::move(servers))
    , outcome_(std::move(outcome))
    , sleeper_([](double seconds, std::stop_token stop) {
        return Platform::sleepUntilContinuous(Platform::continuousNow() + seconds, std::move(stop));
    })
{
}

// The given people are those shown at the start; a later `signIn` replaces them with the two from
// `twoPeople`.
std::unique_ptr<PreviewAccountService> PreviewAccountService::signedIn(std::string email,
                                                                       std::vector<corla::Patient> patients)
{
    return std::make_unique<PreviewAccountService>(std::move(email), std::move(patients), libreLinkUpServers(),
                                                   Succeed{twoPeople()});
}

std::vector<AccountServer> PreviewAccountService::libreLinkUpServers()
{
    return {{"global", "Worldwide"}, {"russia", "Russia"}, {"china", "China"}};
}

std::vector<corla::Patient> PreviewAccountService::twoPeople()
{
    corla::Patient second;
    second.id = "preview-marlow";
    second.firstName = "Juniper";
    second.lastName = "Marlow";
    second.targetRange = corla::TargetRange(80, 160);
    second.accountUnit = corla::GlucoseUnit::mgdL;
    return {corla::DemoDataSource::patient(), second};
}

void PreviewAccountService::setServers(std::vector<AccountServer> servers)
{
    if (servers == servers_) {
        return;
    }
    servers_ = std::move(servers);
    emit serversChanged();
}

// Unlike the other setters this one signals even for an equal outcome. A sign-in already under way
// keeps the outcome it started with.
void PreviewAccountService::setOutcome(Outcome outcome)
{
    outcome_ = std::move(outcome);
    emit outcomeChanged();
}

void PreviewAccountService::setEmail(std::optional<std::string> email)
{
    if (email == email_) {
        return;
    }
    email_ = std::move(email);
    emit emailChanged();
}

void PreviewAccountService::setPatients(std::vector<corla::Patient> patients)
{
    if (patients == patients_) {
        return;
    }
    patients_ = std::move(patients);
    emit patientsChanged();
}

QCoro::Task<AccountResult<std::vector<corla::Patient>>> PreviewAccountService::signIn(
    std::string email, std::string password, std::optional<std::string> server, std::stop_token stop)
{
    (void)password;
    (void)server;
    // The copy keeps `succeed` and `fail` valid: the signals emitted below may run a handler that
    // calls `setOutcome`.
    const Outcome outcome = outcome_;
    if (const auto* succeed = std::get_if<Succeed>(&outcome)) {
        // Both values are set before the result is returned, as the interface requires. A handler
        // of `emailChanged` still sees the previous patients.
        setEmail(email);
        setPatients(succeed->people);
        co_return AccountResult<std::vector<corla::Patient>>(succeed->people);
    }
    // A failure leaves the e-mail and the patients untouched.
    if (const auto* fail = std::get_if<Fail>(&outcome)) {
        co_return std::unexpected(AccountError(fail->error));
    }
    // Hang: only a cancellation ends it, and so does a year of waiting.
    auto waiting = sleeper_(hangDuration, stop);
    // The reason the wait ended is not looked at, so running out of time also reports a
    // cancellation.
    co_await waiting;
    co_return std::unexpected(AccountError(Platform::Cancelled{}));
}

// Finishes at once and emits nothing, so the patients stay as they were.
QCoro::Task<void> PreviewAccountService::loadPatients()
{
    co_return;
}

void PreviewAccountService::selectPatient(std::optional<std::string> id)
{
    (void)id;
}

QCoro::Task<AccountResult<void>> PreviewAccountService::signOut()
{
    // Clearing what is already empty emits no signal, so signing out twice is harmless and
    // succeeds both times.
    setEmail(std::nullopt);
    setPatients({});
    co_return AccountResult<void>();
}

} // namespace FeatureSettings
