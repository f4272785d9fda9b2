#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/Date.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace CorlaEngine {

using corla::Date;

// Every tunable number of the store's polling, and the random source of the back-off
// jitter. Durations are seconds. It carries a function, so it has no equality.
struct PollingPolicy {
    // The service publishes one reading per interval.
    double readingInterval = 60;
    // Ordinary poll spacing; refill time of one request token; manual-refresh wait after
    // errors that need the user.
    double interval = 60;
    // Added after the learned upper publication lag when aiming a poll.
    double margin = 3;
    // Second chance after the aimed poll.
    double recheckDelay = 20;
    // A poll never follows the previous one sooner; manual-refresh wait while failing.
    double minimumDelay = 10;
    // A poll never follows the previous one later.
    double maximumDelay = 90;
    // Publication-lag window above which a probe poll is added.
    double alignmentPrecision = 5;
    // How far the lower lag bound is relaxed per new reading.
    double boundDecay = 0.02;
    // Lags above this are not learned; an arrival age above it is a late arrival.
    double maximumLatency = 300;
    // Capacity of the request budget.
    int burst = 4;
    // Deadline of one fetch.
    double fetchTimeout = 60;
    double initialBackoff = 15;
    // Cap of the back-off (also after jitter); least gap between two forced fetches on
    // wake during a failure run.
    double maximumBackoff = 300;
    // The back-off is scaled by a factor in [1 − jitter, 1 + jitter].
    double jitter = 0.2;
    // Wait after a rate limit without a usable retry-after.
    double rateLimitFallback = 300;
    // The longest retry-after taken from the service, the same as the client's: a larger one
    // is cut to this, so that a garbled header cannot silence the application for days.
    double maximumRetryAfter = corla::CorlaError::RateLimited::longestWait;
    // Retry spacing while the service waits for the account holder.
    double attentionRetryInterval = 900;
    // Uniform numbers in [0, 1) for the jitter.
    std::function<double()> random = systemRandom;

    static const PollingPolicy& standard();
    // A uniformly distributed number in [0, 1) from the system's generator.
    static double systemRandom();

    // The wait after `failures` failures in a row, with jitter, within 1 s … maximumBackoff.
    double backoff(int failures) const;
    // The back-off, or for a rate limit at least its retry-after (or the fallback).
    double delayAfterFailure(const corla::CorlaError& error, int failures) const;
    // A service's retry-after as the store uses it everywhere: absent when it is not a
    // finite number, at least 0, at most maximumRetryAfter.
    std::optional<double> cleanedRetryAfter(std::optional<double> retryAfter) const;
    // The error with its retry-after cleaned; every other error unchanged.
    corla::CorlaError cleaned(const corla::CorlaError& error) const;
};

// The store's token bucket for requests: at most `burst` back to back, then one per
// `interval`. It never refuses; only the next planned fetch waits for a token.
struct RequestBudget {
    std::optional<double> tokens;
    std::optional<Date> updatedAt;

    // Tokens available at `date` (a bucket never spent counts as full).
    double available(Date date, const PollingPolicy& policy) const;
    // Takes one token at `date`, never going below 0.
    void spend(Date date, const PollingPolicy& policy);
    // `date`, or the moment a whole token is back when fewer than one is available then.
    Date earliestWithToken(Date date, const PollingPolicy& policy) const;

    bool operator==(const RequestBudget&) const = default;
};

std::size_t hashValue(const RequestBudget& budget);

} // namespace CorlaEngine

template <>
struct std::hash<CorlaEngine::RequestBudget> {
    std::size_t operator()(const CorlaEngine::RequestBudget& b) const { return CorlaEngine::hashValue(b); }
};
