#pragma once

#include "FeatureSettings/Account/AccountService.h"

#include <functional>
#include <variant>

namespace FeatureSettings {

/// Developer-only: a scripted account for scenes, previews and tests. Never used by the
/// product.
class PreviewAccountService final : public AccountService {
    Q_OBJECT

public:
    struct Succeed {
        std::vector<corla::Patient> people;
        friend bool operator==(const Succeed&, const Succeed&) = default;
    };
    struct Fail {
        corla::CorlaError error;
        friend bool operator==(const Fail&, const Fail&) = default;
    };
    /// The sign-in waits a year, or until it is cancelled.
    struct Hang {
        friend bool operator==(const Hang&, const Hang&) = default;
    };
    using Outcome = std::variant<Succeed, Fail, Hang>;

    /// Sleeps on the continuous clock until `instant`; false when stopped first.
    using Sleeper = std::function<QCoro::Task<bool>(double seconds, std::stop_token stop)>;

    /// How long a hanging sign-in waits: 365 days.
    static constexpr double hangDuration = 31'536'000.0;

    PreviewAccountService(std::optional<std::string> email, std::vector<corla::Patient> patients,
                          std::vector<AccountServer> servers, Outcome outcome, QObject* parent = nullptr);

    /// Signed in as `email` with `patients`, the three LibreLinkUp servers, and sign-ins that
    /// succeed with `twoPeople`.
    static std::unique_ptr<PreviewAccountService> signedIn(std::string email, std::vector<corla::Patient> patients);
    static std::vector<AccountServer> libreLinkUpServers();
    /// The demo person, then a made-up second person.
    static std::vector<corla::Patient> twoPeople();

    std::optional<std::string> email() const override { return email_; }
    std::vector<corla::Patient> patients() const override { return patients_; }
    std::vector<AccountServer> servers() const override { return servers_; }
    void setServers(std::vector<AccountServer> servers);
    const Outcome& outcome() const { return outcome_; }
    /// Always notifies.
    void setOutcome(Outcome outcome);
    /// The wait of a hanging sign-in (default: the continuous clock of the system).
    void setSleeper(Sleeper sleeper) { sleeper_ = std::move(sleeper); }

    QCoro::Task<AccountResult<std::vector<corla::Patient>>> signIn(std::string email, std::string password,
                                                                  std::optional<std::string> server,
                                                                  std::stop_token stop = {}) override;
    QCoro::Task<void> loadPatients() override;
    void selectPatient(std::optional<std::string> id) override;
    QCoro::Task<AccountResult<void>> signOut() override;

signals:
    void outcomeChanged();

private:
    void setEmail(std::optional<std::string> email);
    void setPatients(std::vector<corla::Patient> patients);

    std::optional<std::string> email_;
    std::vector<corla::Patient> patients_;
    std::vector<AccountServer> servers_;
    Outcome outcome_;
    Sleeper sleeper_;
};

} // namespace FeatureSettings
