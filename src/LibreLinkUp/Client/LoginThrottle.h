#pragma once

#include "CorlaCore/CorlaError.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

namespace LibreLinkUp {

/// A client's own back-off towards the service: after refused sign-ins for reasons other
/// than a wrong password (growing with each refusal in a row), a pause of all requests
/// after a rate limit, and a period in which the service said it is unavailable. A plain
/// value inside the client; instants are the client's continuous-clock instants.
struct LoginThrottle {
    struct LastRefusal {
        corla::CorlaError error;
        double at = 0;
        bool operator==(const LastRefusal&) const = default;
    };
    struct Unavailable {
        double until = 0;
        corla::CorlaError error;
        bool operator==(const Unavailable&) const = default;
    };

    /// A sign-in the user asked for waits at most this long after the last refusal.
    static constexpr double userSignInWait = 5.0;
    /// Successful sign-ins within `signInWindow` seconds after which automatic ones wait
    /// until the oldest has aged out: no answer of the service (a ticket that lives for
    /// moments, or one refused at every second use) can make the client sign in at every
    /// poll.
    static constexpr std::size_t signInBudget = 3;
    static constexpr double signInWindow = 1'800.0;

    /// Refusals since the last successfully answered data request.
    std::int64_t consecutiveRefusals = 0;
    /// End of the back-off after the last refusal.
    std::optional<double> retryAt;
    std::optional<LastRefusal> lastRefusal;
    /// No request at all before this instant.
    std::optional<double> pausedUntil;
    std::optional<Unavailable> unavailable;
    /// Instants of the successful sign-ins of the last `signInWindow` seconds, oldest first.
    std::vector<double> recentSignIns;

    /// May a sign-in start at `instant`? A running pause or unavailability refuses first;
    /// then the back-off (at most 5 s after the last refusal when not `automatic`), which
    /// reports `rateLimited` with the time left after a rate-limit refusal, else the
    /// recorded error itself; for an automatic sign-in last the sign-in budget, which
    /// reports `rateLimited` until it allows one again.
    std::expected<void, corla::CorlaError> check(double instant, bool automatic) const;

    /// May any request go out at `instant`? Only the pause and the unavailability count.
    std::expected<void, corla::CorlaError> checkRequest(double instant) const;

    /// Counts a refused sign-in at `instant` and starts its back-off.
    void noteRefusal(const corla::CorlaError& error, double instant);

    /// Counts a successful sign-in at `instant`.
    void noteSignIn(double instant);
    /// When the sign-in budget is spent at `instant`: the instant an automatic sign-in may
    /// start again. Nothing while the budget allows one.
    std::optional<double> signInBudgetRetryAt(double instant) const;
    /// Pauses every request for `seconds` from `instant`; a pause that ends later stays.
    /// Gives the resulting end of the pause.
    double pause(double seconds, double instant);

    bool operator==(const LoginThrottle&) const = default;
};

} // namespace LibreLinkUp
