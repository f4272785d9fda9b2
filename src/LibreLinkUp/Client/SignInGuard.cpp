/*
 * Holds back sign-ins that are locked out, repeat a refused password or follow a burst of
 * failures, and lets callers find a run already under way. The outcome of each attempt is noted in
 * state that check and isIdle read later, all of it behind one mutex. Passwords are compared only
 * by their keyed digests. Waiting times are measured on the caller's continuous instant;
 * wall-clock times serve only to take over or report a lock.
 */
#include "LibreLinkUp/Client/SignInGuard.h"

#include "LibreLinkUp/Client/Backoff.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace LibreLinkUp {

namespace {

// The 32 bytes are filled as eight 32-bit words from the system generator, which is why the array
// may start uninitialized.
QByteArray randomKey()
{
    QByteArray key(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(key.data()),
                                         reinterpret_cast<quint32*>(key.data() + key.size()));
    return key;
}

} // namespace

// Each guard draws its own key, so digests from two guards can't be compared.
SignInGuard::SignInGuard() : digestKey_(randomKey()) {}

QByteArray SignInGuard::digest(std::string_view password) const
{
    return QMessageAuthenticationCode::hash(
        QByteArray(password.data(), static_cast<qsizetype>(password.size())), digestKey_,
        QCryptographicHash::Sha256);
}

// Takes no lock: check calls it with the mutex held. Refusals at 0, 10, 20 and 30 give 60 when
// asked at 35, the moment the first stops counting.
std::optional<double> SignInGuard::State::burstRetryAt(double instant) const
{
    std::vector<double> recent;
    for (double t : recentRefusals) {
        if (t + burstWindow > instant) {
            recent.push_back(t);
        }
    }
    if (recent.size() < burstSize) {
        return std::nullopt;
    }
    return recent.front() + burstWindow;
}

std::optional<double> SignInGuard::lockedUntil(double instant) const
{
    std::lock_guard guard(mutex_);
    if (state_.lock && state_.lock->end > instant) {
        return state_.lock->wallClockEnd;
    }
    return std::nullopt;
}

// Takes the mutex itself, and the mutex isn't recursive, so callers must not hold it.
void SignInGuard::setLockIfLater(const Lock& lock)
{
    std::lock_guard guard(mutex_);
    if (!state_.lock || lock.end > state_.lock->end) {
        state_.lock = lock;
    }
}

void SignInGuard::adoptLockout(std::optional<double> until, double now, double instant)
{
    // A missing, non-finite, past or too distant end is dropped silently. Otherwise the time left
    // moves to the continuous clock: until 1600, now 1000 and instant 50 give an end of 650.
    if (!until || !std::isfinite(*until) || !std::isfinite(now) || !(*until > now)
        || *until - now > longestSavedLock) {
        return;
    }
    setLockIfLater(Lock{instant + (*until - now), *until});
}

void SignInGuard::lock(double seconds, double from, double instant)
{
    if (!std::isfinite(seconds) || !std::isfinite(from) || !std::isfinite(instant)) {
        return;
    }
    setLockIfLater(Lock{instant + seconds, from + seconds});
}

// The digest is computed before the mutex is taken, which is fine because the key never changes.
// The state is then copied out, so the decision runs without blocking other threads.
std::expected<void, corla::CorlaError> SignInGuard::check(std::string_view password, double instant) const
{
    const QByteArray mine = digest(password);
    std::optional<double> lockEnd;
    std::optional<double> retryAt;
    std::optional<double> burst;
    {
        std::lock_guard guard(mutex_);
        if (state_.lock) {
            lockEnd = state_.lock->end;
        }
        if (state_.refusal && state_.refusal->digest == mine) {
            retryAt = state_.refusal->retryAt;
        }
        burst = state_.burstRetryAt(instant);
    }
    // The lock is tested first since it applies to every password; a refused password comes before
    // the burst, so the user learns that the password is wrong rather than just to wait.
    if (lockEnd && *lockEnd > instant) {
        return std::unexpected(corla::CorlaError::rateLimited(*lockEnd - instant));
    }
    if (retryAt && *retryAt > instant) {
        return std::unexpected(corla::CorlaError::invalidCredentials());
    }
    if (burst) {
        return std::unexpected(corla::CorlaError::rateLimited(*burst - instant));
    }
    return {};
}

void SignInGuard::noteRefusal(std::string_view password, double instant)
{
    const QByteArray mine = digest(password);
    std::lock_guard guard(mutex_);
    // Only the last refused password is remembered: a different one replaces it and starts again
    // at 1, so its back-off doesn't inherit the earlier count.
    const std::int64_t n = (state_.refusal && state_.refusal->digest == mine) ? state_.refusal->count + 1 : 1;
    state_.refusal = Refusal{mine, n, instant + refusalBackoff(n)};
    std::erase_if(state_.recentRefusals, [instant](double t) { return !(t + burstWindow > instant); });
    state_.recentRefusals.push_back(instant);
}

void SignInGuard::noteUnanswered(double instant)
{
    std::lock_guard guard(mutex_);
    std::erase_if(state_.recentRefusals, [instant](double t) { return !(t + burstWindow > instant); });
    state_.recentRefusals.push_back(instant);
}

// Acts only if the stored refusal is for this password. The recent refusals stay, so they still
// count towards a burst.
void SignInGuard::forgetRefusal(std::string_view password)
{
    const QByteArray mine = digest(password);
    std::lock_guard guard(mutex_);
    if (state_.refusal && state_.refusal->digest == mine) {
        state_.refusal.reset();
    }
}

bool SignInGuard::isIdle(double instant) const
{
    std::lock_guard guard(mutex_);
    if (state_.lock && state_.lock->end > instant) {
        return false;
    }
    if (state_.refusal && state_.refusal->retryAt > instant) {
        return false;
    }
    for (double t : state_.recentRefusals) {
        if (t + burstWindow > instant) {
            return false;
        }
    }
    // A run whose owners have all let go can't be locked any more and counts as finished.
    return std::none_of(running_.begin(), running_.end(), [](const Running& running) {
        const auto run = running.run.lock();
        return run && run->isPending();
    });
}

std::shared_ptr<SignInGuard::SignInRun> SignInGuard::runningSignIn(std::string_view password) const
{
    const QByteArray mine = digest(password);
    std::lock_guard guard(mutex_);
    for (const Running& running : running_) {
        // The first match settles it, because setRunningSignIn keeps one entry per digest.
        if (running.digest == mine) {
            auto run = running.run.lock();
            return run && run->isPending() ? run : nullptr;
        }
    }
    return nullptr;
}

void SignInGuard::setRunningSignIn(std::string_view password, const std::shared_ptr<SignInRun>& run)
{
    const QByteArray mine = digest(password);
    std::lock_guard guard(mutex_);
    std::erase_if(running_, [&mine](const Running& running) {
        return running.digest == mine || running.run.expired();
    });
    running_.push_back(Running{mine, run});
}

} // namespace LibreLinkUp
