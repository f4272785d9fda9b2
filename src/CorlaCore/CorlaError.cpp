/*
 * Turns a feed error into the texts shown to the user, the choice between automatic retry and user
 * action, and a hash. The headline and the action test switch on the kind, which is the index of
 * the variant's active case, while the advice visits the case itself because two of its texts
 * include a payload value. Nothing here changes the error or keeps state, so the calls may come in
 * any order.
 */
#include "CorlaCore/CorlaError.h"

#include "CorlaCore/Hashing.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace corla {

namespace {

// Merges the call operators of several lambdas into one object, so that std::visit picks the
// lambda by payload type; a case without a lambda fails to compile.
template <typename... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

std::string decimal(std::int64_t value)
{
    // The longest result, the lowest 64-bit integer, takes 20 characters with its sign, so the
    // conversion cannot run out of room. It writes no terminating null, hence the end pointer
    // below.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

/// The wait as whole minutes, rounded up, when there is one to tell: none for no wait, a wait
/// that is not positive or not a number, and for a wait too long to count in minutes (no
/// producer reports one; the user then sees the same advice as for an unknown wait).
std::optional<std::int64_t> waitMinutes(std::optional<double> retryAfter)
{
    // The negated comparison also catches NaN, for which every ordering test is false.
    if (!retryAfter || !(*retryAfter > 0)) {
        return std::nullopt;
    }
    // Rounding up keeps the announced wait from being shorter than the real one: 61 seconds give 2
    // minutes, 60 give 1.
    const double minutes = std::ceil(*retryAfter / 60);
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (!(minutes < 9'223'372'036'854'775'808.0)) {
        // Infinity also ends here; casting a double outside the integer's range is undefined
        // behaviour.
        return std::nullopt;
    }
    return static_cast<std::int64_t>(minutes);
}

} // namespace

std::string CorlaError::errorDescription() const
{
    // There is no default label, so compilers can warn when a new kind is left out; the return
    // after the switch covers a value outside the list.
    switch (kind()) {
    case Kind::missingCredentials:
        return "Sign in to LibreLinkUp";
    case Kind::invalidCredentials:
        return "Email or password not recognized";
    case Kind::rateLimited:
        return "LibreLinkUp paused sign-ins";
    case Kind::termsAcceptanceRequired:
        return "LibreLinkUp needs your attention";
    case Kind::noConnectedPatients:
        return "No one is sharing with this account";
    case Kind::network:
        return "Can’t reach LibreLinkUp";
    case Kind::server:
        return "LibreLinkUp is having trouble";
    case Kind::unsupportedAppVersion:
        return "LibreLinkUp update required";
    case Kind::decoding:
        return "Unexpected response from LibreLinkUp";
    }
    return "Unexpected response from LibreLinkUp";
}

std::string CorlaError::recoverySuggestion() const
{
    return std::visit(
        Overloaded{
            [](const MissingCredentials&) -> std::string {
                return "Use the email and password of the LibreLinkUp account that follows the sensor.";
            },
            [](const InvalidCredentials&) -> std::string {
                return "Check the LibreLinkUp email and password, then try again.";
            },
            [](const RateLimited& limited) -> std::string {
                const std::optional<std::int64_t> minutes = waitMinutes(limited.retryAfter);
                if (!minutes) {
                    return "Too many sign-in attempts. Quarnel Brenlowe will try again automatically in a few minutes.";
                }
                return "Too many sign-in attempts. Quarnel Brenlowe will try again automatically in " +
                       decimal(*minutes) + " min.";
            },
            [](const TermsAcceptanceRequired&) -> std::string {
                return "Open the LibreLinkUp app on your phone and accept the updated terms, then try again.";
            },
            [](const NoConnectedPatients&) -> std::string {
                return "In LibreLink, invite this account to follow your readings, then accept the invitation in "
                       "LibreLinkUp.";
            },
            [](const Network&) -> std::string {
                return "Check your internet connection. Readings will resume automatically.";
            },
            [](const Server& server) -> std::string {
                return "The service returned an error (" + decimal(server.status) + "). Retrying automatically.";
            },
            [](const UnsupportedAppVersion&) -> std::string {
                return "LibreLinkUp changed its requirements. Retrying with a newer protocol version.";
            },
            [](const Decoding&) -> std::string { return "Retrying automatically."; },
        },
        value);
}

bool CorlaError::isRetryable() const
{
    // Defined as the complement, so a new kind is sorted in one place, the switch below, and
    // counts as retryable until it is listed there.
    return !needsUserAction();
}

bool CorlaError::needsUserAction() const
{
    switch (kind()) {
    case Kind::missingCredentials:
    case Kind::invalidCredentials:
    case Kind::termsAcceptanceRequired:
    case Kind::noConnectedPatients:
        return true;
    case Kind::rateLimited:
    case Kind::network:
    case Kind::server:
    case Kind::unsupportedAppVersion:
    case Kind::decoding:
        break;
    }
    return false;
}

} // namespace corla

std::size_t std::hash<corla::CorlaError>::operator()(const corla::CorlaError& error) const noexcept
{
    using corla::CorlaError;
    // Starting from the case index separates cases that carry the same text, such as network and
    // decoding, and is the whole hash of a case without a payload. Only fields that equality
    // compares may be mixed in, or equal errors could hash differently.
    std::size_t seed = error.value.index();
    const auto hashText = std::hash<std::string>{};
    if (const auto* limited = error.as<CorlaError::RateLimited>()) {
        corla::hashCombine(seed, corla::hashOptional(limited->retryAfter, corla::hashDouble));
    } else if (const auto* network = error.as<CorlaError::Network>()) {
        corla::hashCombine(seed, hashText(network->description));
    } else if (const auto* server = error.as<CorlaError::Server>()) {
        corla::hashCombine(seed, std::hash<std::int64_t>{}(server->status));
        corla::hashCombine(seed, corla::hashOptional(server->message, hashText));
    } else if (const auto* version = error.as<CorlaError::UnsupportedAppVersion>()) {
        corla::hashCombine(seed, corla::hashOptional(version->minimum, hashText));
    } else if (const auto* decoding = error.as<CorlaError::Decoding>()) {
        corla::hashCombine(seed, hashText(decoding->description));
    }
    return seed;
}
