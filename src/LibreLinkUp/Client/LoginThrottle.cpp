/*
 * Decides from recorded instants whether a request or a sign-in may start. The note functions and
 * pause record events, while the checks only read that state and compare it with the instant
 * passed in, so all instants must come from one clock. A sign-in must first pass the test for any
 * request, then the refusal back-off, then, if automatic, the budget.
 */
#include "LibreLinkUp/Client/LoginThrottle.h"

#include "LibreLinkUp/Client/Backoff.h"

#include <algorithm>

namespace LibreLinkUp {

std::expected<void, corla::CorlaError> LoginThrottle::checkRequest(double instant) const
{
    if (pausedUntil && *pausedUntil > instant) {
        return std::unexpected(corla::CorlaError::rateLimited(*pausedUntil - instant));
    }
    if (unavailable && unavailable->until > instant) {
        return std::unexpected(unavailable->error);
    }
    return {};
}

std::expected<void, corla::CorlaError> LoginThrottle::check(double instant, bool automatic) const
{
    if (auto request = checkRequest(instant); !request) {
        return request;
    }
    if (lastRefusal && retryAt) {
        double end = *retryAt;
        // With a refusal at 100 and retryAt at 160, a sign-in by the user may start at 105, an
        // automatic one at 160.
        if (!automatic) {
            end = std::min(end, lastRefusal->at + userSignInWait);
        }
        if (end > instant) {
            if (lastRefusal->error.kind() == corla::CorlaError::Kind::rateLimited) {
                return std::unexpected(corla::CorlaError::rateLimited(end - instant));
            }
            return std::unexpected(lastRefusal->error);
        }
    }
    if (automatic) {
        if (const auto again = signInBudgetRetryAt(instant)) {
            return std::unexpected(corla::CorlaError::rateLimited(*again - instant));
        }
    }
    return {};
}

void LoginThrottle::noteSignIn(double instant)
{
    std::erase_if(recentSignIns, [instant](double t) { return !(t + signInWindow > instant); });
    recentSignIns.push_back(instant);
}

// Sign-ins at 0, 600 and 1200 spend the budget at 1300, so the result is 0 + 1800 = 1800; at 1800
// the first no longer counts.
std::optional<double> LoginThrottle::signInBudgetRetryAt(double instant) const
{
    std::vector<double> counted;
    for (double t : recentSignIns) {
        if (t + signInWindow > instant) {
            counted.push_back(t);
        }
    }
    if (counted.size() < signInBudget) {
        return std::nullopt;
    }
    // The oldest of the last `signInBudget` must age out before one more is allowed.
    return counted[counted.size() - signInBudget] + signInWindow;
}

void LoginThrottle::noteRefusal(const corla::CorlaError& error, double instant)
{
    consecutiveRefusals += 1;
    retryAt = instant + refusalBackoff(consecutiveRefusals);
    lastRefusal = LastRefusal{error, instant};
}

double LoginThrottle::pause(double seconds, double instant)
{
    const double end = instant + seconds;
    // The later end wins, so a short pause can't cut a longer one.
    pausedUntil = pausedUntil ? std::max(*pausedUntil, end) : end;
    return *pausedUntil;
}

} // namespace LibreLinkUp
