#pragma once

#include "CorlaCore/CorlaError.h"
#include "LibreLinkUp/Client/AuthSession.h"
#include "Platform/SharedOperation.h"

#include <QByteArray>

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace LibreLinkUp {

/// Keeps one account from sign-in attempts that the service would refuse or punish: a
/// sign-in lock the service imposed (on the continuous clock, and on the wall clock so it
/// can be saved), the last refused password (only as a keyed digest) with when it may be
/// tried again, the refusals of the last minute, and the sign-in now under way.
///
/// Shared (through std::shared_ptr) by the data source and every client of the account;
/// safe from any thread. It never reads a clock: callers pass the wall-clock date (`now`,
/// seconds since 1970) and the continuous-clock instant.
class SignInGuard {
public:
    /// Seconds a refusal counts towards a burst.
    static constexpr double burstWindow = 60.0;
    /// Refusals within the window that hold back further sign-ins.
    static constexpr std::size_t burstSize = 4;
    /// A saved lock further ahead than this is not believed.
    static constexpr double longestSavedLock = 86'400.0;

    SignInGuard();
    SignInGuard(const SignInGuard&) = delete;
    SignInGuard& operator=(const SignInGuard&) = delete;

    /// The wall-clock end of a lock that still runs at `instant`.
    std::optional<double> lockedUntil(double instant) const;

    /// Takes over a saved lock end when it lies after `now` and at most a day ahead, and
    /// ends later than a lock already held.
    void adoptLockout(std::optional<double> until, double now, double instant);

    /// Locks sign-ins for `seconds` from `instant` (wall-clock end `from` + seconds), unless
    /// a lock already ends later.
    void lock(double seconds, double from, double instant);

    /// Whether a sign-in with `password` may go ahead at `instant`: a running lock gives
    /// `rateLimited` with the seconds left, a recently refused password `invalidCredentials`,
    /// a burst of refusals `rateLimited` until it has aged out.
    std::expected<void, corla::CorlaError> check(std::string_view password, double instant) const;

    /// Records a refusal of `password` at `instant`.
    void noteRefusal(std::string_view password, double instant);

    /// Records a sign-in that went out at `instant` and was given up before any answer came:
    /// the service may have judged it, so it counts towards a burst as a refusal would. Four
    /// such attempts within a minute hold back the next as four refusals do.
    void noteUnanswered(double instant);
    /// Forgets the refusal of `password` after it signed in.
    void forgetRefusal(std::string_view password);

    /// Nothing held that could hold back a sign-in at `instant`, and no sign-in under way.
    bool isIdle(double instant) const;

    using SignInRun = Platform::SharedOperation<AuthSession, ClientError>;
    /// The sign-in of `password` under way for this account, sent by whichever client: one
    /// that would send the same password joins it instead, so a sign-in given up after the
    /// service began to answer is not sent again before its verdict is in. Used from the
    /// clients' thread.
    std::shared_ptr<SignInRun> runningSignIn(std::string_view password) const;
    void setRunningSignIn(std::string_view password, const std::shared_ptr<SignInRun>& run);

private:
    struct Lock {
        double end = 0;
        double wallClockEnd = 0;
    };
    struct Refusal {
        QByteArray digest;
        std::int64_t count = 0;
        double retryAt = 0;
    };
    struct State {
        std::optional<Lock> lock;
        std::optional<Refusal> refusal;
        std::vector<double> recentRefusals;
        std::optional<double> burstRetryAt(double instant) const;
    };

    QByteArray digest(std::string_view password) const;
    void setLockIfLater(const Lock& lock);

    mutable std::mutex mutex_;
    State state_;
    struct Running {
        QByteArray digest;
        std::weak_ptr<SignInRun> run;
    };
    std::vector<Running> running_;
    const QByteArray digestKey_;
};

} // namespace LibreLinkUp
