/*
 * Turns each kind of service error into a short fixed phrase for the log. A visitor chooses the
 * phrase at compile time from the type held in the error's variant. Where a phrase carries a
 * value, that value is a status number, a wait rounded by a helper, or a version that passed the
 * format check.
 */
#include "LibreLinkUp/Protocol/CorlaErrorLogSummary.h"

#include "LibreLinkUp/Protocol/AppVersion.h"

#include <cmath>
#include <type_traits>

namespace LibreLinkUp {
namespace {

std::string waitText(double seconds)
{
    // The client caps waits at a day; anything beyond that (or not a number) is not printed.
    constexpr double longest = corla::CorlaError::RateLimited::longestWait;
    // This test must come before the cast below: converting NaN, an infinity or a value too large
    // for long long is undefined behaviour. A wait of exactly the longest length is still printed
    // as a number.
    if (!std::isfinite(seconds) || seconds > longest)
        return "more than 86400";
    // Rounding up keeps a short wait from reading as none: 0.2 prints as 1. Negative waits print
    // as 0.
    const double rounded = std::ceil(std::max(seconds, 0.0));
    return std::to_string(static_cast<long long>(rounded));
}

} // namespace

std::string logSummary(const corla::CorlaError& error)
{
    return std::visit(
        [](const auto& value) -> std::string {
            using C = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<C, corla::CorlaError::RateLimited>) {
                if (!value.retryAfter)
                    return "rate limited";
                return "rate limited for " + waitText(*value.retryAfter) + " s";
            } else if constexpr (std::is_same_v<C, corla::CorlaError::Network>) {
                return "network unavailable";
            } else if constexpr (std::is_same_v<C, corla::CorlaError::Server>) {
                return "server status " + std::to_string(value.status);
            } else if constexpr (std::is_same_v<C, corla::CorlaError::UnsupportedAppVersion>) {
                // The version comes from the service: only a well-formed one is repeated.
                if (!value.minimum || !isWellFormedVersion(*value.minimum))
                    return "version refused, minimum unknown";
                return "version refused, minimum " + *value.minimum;
            } else if constexpr (std::is_same_v<C, corla::CorlaError::Decoding>) {
                return "unreadable response";
            } else if constexpr (std::is_same_v<C, corla::CorlaError::MissingCredentials>) {
                return "no saved sign-in";
            } else if constexpr (std::is_same_v<C, corla::CorlaError::InvalidCredentials>) {
                return "credentials refused";
            } else if constexpr (std::is_same_v<C, corla::CorlaError::TermsAcceptanceRequired>) {
                return "account action required";
            } else {
                // Keeps the last branch from swallowing other types: a new alternative in the
                // variant stops the build here until it gets its own text.
                static_assert(std::is_same_v<C, corla::CorlaError::NoConnectedPatients>);
                return "nobody sharing";
            }
        },
        error.value);
}

} // namespace LibreLinkUp
