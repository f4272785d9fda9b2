/*
 * Computes how long to wait after failures and how many request tokens are left. The wait is a
 * doubling back-off with jitter, which a rate limit can lengthen through its cleaned retry-after.
 * The token bucket stores a count and a time, and refill is worked out on each query instead of by
 * a timer.
 */
#include "CorlaEngine/Store/PollingPolicy.h"

#include "CorlaCore/Hashing.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace CorlaEngine {

const PollingPolicy& PollingPolicy::standard()
{
    static const PollingPolicy policy;
    return policy;
}

double PollingPolicy::systemRandom()
{
    return QRandomGenerator::system()->generateDouble();
}

double PollingPolicy::backoff(int failures) const
{
    // Zero or negative counts are treated as the first failure, and the upper limit keeps ldexp
    // finite. The standard values give 15, 30, 60, 120, 240 and then 300 s.
    const int exponent = std::clamp(failures - 1, 0, 62);
    const double base = std::min(maximumBackoff, initialBackoff * std::ldexp(1.0, exponent));
    double r = random ? random() : 0.5;
    if (std::isnan(r)) {
        r = 1;
    }
    r = std::clamp(r, 0.0, 1.0);
    // With jitter 0.2 a base of 60 becomes 48 at r = 0, 60 at r = 0.5 and 72 at r = 1.
    const double delay = base * (1 - jitter + 2 * jitter * r);
    if (!std::isfinite(delay)) {
        return std::max(1.0, maximumBackoff);
    }
    return std::clamp(delay, 1.0, std::max(1.0, maximumBackoff));
}

std::optional<double> PollingPolicy::cleanedRetryAfter(std::optional<double> retryAfter) const
{
    if (!retryAfter || !std::isfinite(*retryAfter)) {
        return std::nullopt;
    }
    return std::clamp(*retryAfter, 0.0, maximumRetryAfter);
}

corla::CorlaError PollingPolicy::cleaned(const corla::CorlaError& error) const
{
    if (const auto* limit = error.as<corla::CorlaError::RateLimited>()) {
        return corla::CorlaError::rateLimited(cleanedRetryAfter(limit->retryAfter));
    }
    return error;
}

double PollingPolicy::delayAfterFailure(const corla::CorlaError& error, int failures) const
{
    const double d = backoff(failures);
    if (const auto* limit = error.as<corla::CorlaError::RateLimited>()) {
        const auto wait = cleanedRetryAfter(limit->retryAfter);
        // The longer wait wins, so a retry-after of 0 cannot undercut the back-off.
        return std::max(d, wait.value_or(rateLimitFallback));
    }
    return d;
}

double RequestBudget::available(Date date, const PollingPolicy& policy) const
{
    const double burst = policy.burst;
    if (!tokens || !updatedAt) {
        return burst;
    }
    double elapsed = date - *updatedAt;
    if (std::isnan(elapsed)) {
        elapsed = 0;
    }
    // Half an interval adds half a token. A date before the last update adds nothing, so a clock
    // set back takes no tokens away.
    const double sum = *tokens + std::max(0.0, elapsed) / policy.interval;
    if (std::isnan(sum)) {
        return burst;
    }
    return std::min(burst, sum);
}

void RequestBudget::spend(Date date, const PollingPolicy& policy)
{
    // Refill up to this date is counted before the token is taken, because moving updatedAt
    // forward would otherwise lose it.
    const double left = available(date, policy) - 1;
    tokens = std::isnan(left) ? 0.0 : std::max(0.0, left);
    updatedAt = date;
}

Date RequestBudget::earliestWithToken(Date date, const PollingPolicy& policy) const
{
    const double count = available(date, policy);
    if (count >= 1) {
        return date;
    }
    // With 0.25 tokens left and an interval of 60, the missing 0.75 takes 45 s.
    return date + policy.interval * (1 - count);
}

std::size_t hashValue(const RequestBudget& budget)
{
    std::size_t seed = 0;
    corla::hashCombine(seed, corla::hashOptional(budget.tokens, corla::hashDouble));
    corla::hashCombine(seed, corla::hashOptional(budget.updatedAt, corla::hashDouble));
    return seed;
}

} // namespace CorlaEngine
