/*
 * Plays the account behind the settings window, with the test deciding how and when each sign-in
 * ends. signIn() records its arguments as a Call, suspends, and goes on inside answer(), which
 * stores the result and resumes the coroutine on the stack of whoever called it. A good result
 * then passes through setSignedIn(), which updates the account and emits its signals. Sign-outs
 * and patient selections complete at once and are recorded for the test to inspect.
 */
#pragma once

#include "FeatureSettings/Account/AccountService.h"

#include <coroutine>
#include <deque>
#include <memory>

namespace FeatureSettingsTests {

using FeatureSettings::AccountError;
using FeatureSettings::AccountResult;
using People = std::vector<corla::Patient>;

/// An account whose sign-ins wait until the test answers them, one by one, whatever their
/// stop token says: a cancellation reaches the caller only when the test sends it, as a
/// slow network would deliver it.
class ScriptedAccount final : public FeatureSettings::AccountService {
public:
    struct Call {
        std::string email;
        std::string password;
        std::optional<std::string> server;
        std::stop_token stop;
        // Null until signIn() suspends, and null again once answer() has taken it to resume.
        std::coroutine_handle<> waiter;
        std::optional<AccountResult<People>> answer;
        bool finished = false;
    };

    ~ScriptedAccount() override
    {
        // Sign-ins still waiting end as cancelled, so that no coroutine is left suspended.
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (!calls[i]->answer) {
                answer(i, std::unexpected(AccountError(Platform::Cancelled{})));
            }
        }
    }

    std::optional<std::string> email() const override { return email_; }
    std::vector<corla::Patient> patients() const override { return patients_; }
    std::vector<FeatureSettings::AccountServer> servers() const override { return servers_; }
    std::optional<std::string> recoverySuggestion(const corla::CorlaError& error) const override
    {
        if (error.kind() == corla::CorlaError::Kind::termsAcceptanceRequired) {
            return suggestion;
        }
        return std::nullopt;
    }

    QCoro::Task<AccountResult<People>> signIn(std::string email, std::string password,
                                              std::optional<std::string> server, std::stop_token stop) override
    {
        auto call = std::make_shared<Call>();
        call->email = email;
        call->password = password;
        call->server = server;
        call->stop = stop;
        calls.push_back(call);
        struct Awaiter {
            std::shared_ptr<Call> call;
            bool await_ready() const { return call->answer.has_value(); }
            void await_suspend(std::coroutine_handle<> h) { call->waiter = h; }
            // Copies the answer and leaves it in the call, so the destructor still sees the call
            // as answered.
            AccountResult<People> await_resume() const { return *call->answer; }
        };
        Awaiter awaiter{call};
        AccountResult<People> result = co_await awaiter;
        // Set before setSignedIn() emits, so a slot that asks running() no longer counts this
        // call.
        call->finished = true;
        if (result) {
            setSignedIn(call->email, *result);
        }
        co_return result;
    }
    QCoro::Task<void> loadPatients() override { co_return; }
    void selectPatient(std::optional<std::string> id) override { selected.push_back(id); }
    QCoro::Task<AccountResult<void>> signOut() override
    {
        // Counted before the failure check: a sign-out that fails counts too, and leaves the email
        // and patients as they were.
        ++signOuts;
        if (signOutFailure) {
            co_return std::unexpected(*signOutFailure);
        }
        email_.reset();
        patients_.clear();
        emit emailChanged();
        emit patientsChanged();
        co_return AccountResult<void>();
    }

    /// Answers call `index` (0 = the first ever made).
    void answer(std::size_t index, AccountResult<People> result)
    {
        // at() throws for an index no call has; the local pointer keeps the call alive while the
        // resumed code runs.
        auto call = calls.at(index);
        call->answer = std::move(result);
        if (auto h = call->waiter) {
            // Cleared before resuming: a second answer to the same call then replaces the stored
            // result but resumes nothing, as the coroutine may be gone by then.
            call->waiter = {};
            h.resume();
        }
    }
    std::size_t running() const
    {
        std::size_t n = 0;
        for (const auto& c : calls) {
            n += c->finished ? 0 : 1;
        }
        return n;
    }
    void setSignedIn(std::optional<std::string> email, People people)
    {
        // Both values are in place before either signal goes out, so a slot on emailChanged
        // already reads the new patients.
        email_ = std::move(email);
        patients_ = std::move(people);
        emit emailChanged();
        emit patientsChanged();
    }
    void setServers(std::vector<FeatureSettings::AccountServer> servers)
    {
        servers_ = std::move(servers);
        emit serversChanged();
    }

    std::vector<std::shared_ptr<Call>> calls;
    std::vector<std::optional<std::string>> selected;
    std::optional<std::string> suggestion;
    /// Sign-outs fail with this while it is set.
    std::optional<AccountError> signOutFailure;
    int signOuts = 0;

private:
    std::optional<std::string> email_;
    People patients_;
    std::vector<FeatureSettings::AccountServer> servers_;
};

/// A person with an id and a name.
inline corla::Patient person(std::string id, std::string first, std::string last)
{
    corla::Patient p;
    p.id = std::move(id);
    p.firstName = std::move(first);
    p.lastName = std::move(last);
    return p;
}

} // namespace FeatureSettingsTests
