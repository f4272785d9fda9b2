#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace corla {

/// The one user-facing error every failure of the glucose feed is reduced to. A plain value:
/// which kind of failure happened and, for some kinds, a detail.
struct CorlaError {
    /// No saved sign-in, or the saved one is incomplete.
    struct MissingCredentials {
        friend bool operator==(const MissingCredentials&, const MissingCredentials&) = default;
    };
    /// The service refused the e-mail and password.
    struct InvalidCredentials {
        friend bool operator==(const InvalidCredentials&, const InvalidCredentials&) = default;
    };
    /// Sign-ins are paused; the wait in seconds when known.
    struct RateLimited {
        /// The longest wait taken from the service, by the client and the store alike: a
        /// larger one is cut to this, so that a garbled header cannot pause for days.
        static constexpr double longestWait = 86'400;
        std::optional<double> retryAfter;
        friend bool operator==(const RateLimited&, const RateLimited&) = default;
    };
    /// The account must confirm something in the LibreLinkUp phone app first.
    struct TermsAcceptanceRequired {
        friend bool operator==(const TermsAcceptanceRequired&, const TermsAcceptanceRequired&) = default;
    };
    /// The account follows nobody.
    struct NoConnectedPatients {
        friend bool operator==(const NoConnectedPatients&, const NoConnectedPatients&) = default;
    };
    /// The service was unreachable; `description` is a technical detail for logs.
    struct Network {
        std::string description;
        friend bool operator==(const Network&, const Network&) = default;
    };
    /// The service answered with an error status, and its own message when it sent one.
    struct Server {
        std::int64_t status = 0;
        std::optional<std::string> message;
        friend bool operator==(const Server&, const Server&) = default;
    };
    /// The service asks for a newer client version; the version it named, if any.
    struct UnsupportedAppVersion {
        std::optional<std::string> minimum;
        friend bool operator==(const UnsupportedAppVersion&, const UnsupportedAppVersion&) = default;
    };
    /// A response was unreadable; `description` is a technical detail for logs.
    struct Decoding {
        std::string description;
        friend bool operator==(const Decoding&, const Decoding&) = default;
    };

    /// The cases in declaration order; `Kind` numbers them alike.
    using Case = std::variant<MissingCredentials, InvalidCredentials, RateLimited,
                              TermsAcceptanceRequired, NoConnectedPatients, Network, Server,
                              UnsupportedAppVersion, Decoding>;

    enum class Kind : std::uint8_t {
        missingCredentials,
        invalidCredentials,
        rateLimited,
        termsAcceptanceRequired,
        noConnectedPatients,
        network,
        server,
        unsupportedAppVersion,
        decoding,
    };

    Case value;

    static CorlaError missingCredentials() { return {MissingCredentials{}}; }
    static CorlaError invalidCredentials() { return {InvalidCredentials{}}; }
    static CorlaError rateLimited(std::optional<double> retryAfter) { return {RateLimited{retryAfter}}; }
    static CorlaError termsAcceptanceRequired() { return {TermsAcceptanceRequired{}}; }
    static CorlaError noConnectedPatients() { return {NoConnectedPatients{}}; }
    static CorlaError network(std::string description) { return {Network{std::move(description)}}; }
    static CorlaError server(std::int64_t status, std::optional<std::string> message)
    {
        return {Server{status, std::move(message)}};
    }
    static CorlaError unsupportedAppVersion(std::optional<std::string> minimum)
    {
        return {UnsupportedAppVersion{std::move(minimum)}};
    }
    static CorlaError decoding(std::string description) { return {Decoding{std::move(description)}}; }

    Kind kind() const { return static_cast<Kind>(value.index()); }
    /// The payload of case `C`, or null when this error is another case.
    template <typename C>
    const C* as() const
    {
        return std::get_if<C>(&value);
    }

    /// The one-line headline of the case; never empty.
    std::string errorDescription() const;
    /// Advice to the user; never empty. Only `retryAfter` and `status` appear in it.
    std::string recoverySuggestion() const;
    /// True for the cases with a payload; the program may retry on its own.
    bool isRetryable() const;
    /// True for the cases without a payload; the user has to act. Always the opposite of
    /// `isRetryable`.
    bool needsUserAction() const;

    friend bool operator==(const CorlaError&, const CorlaError&) = default;
};

} // namespace corla

template <>
struct std::hash<corla::CorlaError> {
    std::size_t operator()(const corla::CorlaError& error) const noexcept;
};
