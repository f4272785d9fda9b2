/*
 * Describes connection and display conditions as values that hold one case at a time, together
 * with that case's own data. Each of the three outer types wraps a std::variant named value, whose
 * alternatives are small nested structs. Callers build one, find out which case it holds through
 * an is... method or as, and read the data from there. Equality compares the case and its data,
 * and the std::hash specialisations at the end forward to hashValue, so the types can serve as
 * keys in unordered containers.
 */
#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/Date.h"
#include "CorlaCore/TargetRange.h"

#include <cstddef>
#include <optional>
#include <variant>

namespace CorlaEngine {

using corla::Date;

// Where the store's connection stands.
struct ConnectionPhase {
    // Empty cases define == too, because the variant can be compared only if every alternative
    // can.
    struct SignedOut {
        bool operator==(const SignedOut&) const = default;
    };
    struct Connecting {
        bool operator==(const Connecting&) const = default;
    };
    struct Live {
        bool operator==(const Live&) const = default;
    };
    struct Failed {
        corla::CorlaError error;
        bool operator==(const Failed&) const = default;
    };

    // The first alternative is the default, so a ConnectionPhase made without a value is signed
    // out; putting another case first changes that.
    std::variant<SignedOut, Connecting, Live, Failed> value;

    static ConnectionPhase signedOut() { return {SignedOut{}}; }
    static ConnectionPhase connecting() { return {Connecting{}}; }
    static ConnectionPhase live() { return {Live{}}; }
    static ConnectionPhase failed(corla::CorlaError error) { return {Failed{std::move(error)}}; }

    bool isSignedOut() const { return std::holds_alternative<SignedOut>(value); }
    bool isConnecting() const { return std::holds_alternative<Connecting>(value); }
    bool isLive() const { return std::holds_alternative<Live>(value); }
    // Optional because Failed is the only case that holds an error.
    std::optional<corla::CorlaError> error() const;
    // Signed out, or failed with an error only the user can mend.
    bool needsUserAction() const;

    bool operator==(const ConnectionPhase&) const = default;
};

// The one state every surface shows for an instant.
struct GlucoseDisplayState {
    // Shares its name with a case of ConnectionPhase but is a separate type; Live below differs in
    // content as well, as it carries a range status.
    struct SignedOut {
        bool operator==(const SignedOut&) const = default;
    };
    struct Live {
        corla::RangeStatus status;
        bool operator==(const Live&) const = default;
    };
    struct NeedsAttention {
        corla::CorlaError error;
        bool operator==(const NeedsAttention&) const = default;
    };
    struct RateLimited {
        Date until = 0;
        bool operator==(const RateLimited&) const = default;
    };
    struct Offline {
        corla::CorlaError error;
        Date since = 0;
        bool operator==(const Offline&) const = default;
    };
    struct Connecting {
        bool operator==(const Connecting&) const = default;
    };
    struct SensorWarmingUp {
        double remaining = 0;
        bool operator==(const SensorWarmingUp&) const = default;
    };
    struct SensorEnded {
        bool operator==(const SensorEnded&) const = default;
    };
    struct NoReadings {
        bool operator==(const NoReadings&) const = default;
    };
    struct SignalLost {
        double age = 0;
        bool operator==(const SignalLost&) const = default;
    };
    struct Delayed {
        double age = 0;
        bool operator==(const Delayed&) const = default;
    };

    // How long a failing connection stays unreported while a current reading is shown.
    static constexpr double offlineGrace = 60;
    // A sensor whose end is at most this far ahead counts as ending soon.
    static constexpr double sensorEndingWindow = 86'400;

    std::variant<SignedOut, Live, NeedsAttention, RateLimited, Offline, Connecting, SensorWarmingUp, SensorEnded,
                 NoReadings, SignalLost, Delayed>
        value;

    bool isLive() const { return std::holds_alternative<Live>(value); }
    // Returns null unless C is the current case, so test the result before reading a field such as
    // since from as<Offline>(). The pointer reaches into value and must not be used once the state
    // is destroyed or given another case. A C outside the list doesn't compile.
    template <typename C>
    const C* as() const
    {
        return std::get_if<C>(&value);
    }
    // Times and ages are compared exactly: Delayed with age 600 and Delayed with age 601 are
    // different states.
    bool operator==(const GlucoseDisplayState&) const = default;
};

// A notice about the connection that a surface may show beside a reading.
struct ConnectionNotice {
    struct Connecting {
        bool operator==(const Connecting&) const = default;
    };
    struct Offline {
        corla::CorlaError error;
        Date since = 0;
        bool operator==(const Offline&) const = default;
    };
    struct RateLimited {
        Date until = 0;
        bool operator==(const RateLimited&) const = default;
    };
    struct NeedsAttention {
        corla::CorlaError error;
        bool operator==(const NeedsAttention&) const = default;
    };

    // No case stands for having nothing to report, and the default is Connecting, so absence has
    // to be expressed outside this type.
    std::variant<Connecting, Offline, RateLimited, NeedsAttention> value;

    std::optional<corla::CorlaError> error() const;
    template <typename C>
    const C* as() const
    {
        return std::get_if<C>(&value);
    }
    bool operator==(const ConnectionNotice&) const = default;
};

// Equal values must give equal hashes, so a field may enter hashValue only if == compares it too.
std::size_t hashValue(const ConnectionPhase& phase);
std::size_t hashValue(const GlucoseDisplayState& state);
std::size_t hashValue(const ConnectionNotice& notice);

} // namespace CorlaEngine

template <>
struct std::hash<CorlaEngine::ConnectionPhase> {
    std::size_t operator()(const CorlaEngine::ConnectionPhase& v) const { return CorlaEngine::hashValue(v); }
};
template <>
struct std::hash<CorlaEngine::GlucoseDisplayState> {
    std::size_t operator()(const CorlaEngine::GlucoseDisplayState& v) const { return CorlaEngine::hashValue(v); }
};
template <>
struct std::hash<CorlaEngine::ConnectionNotice> {
    std::size_t operator()(const CorlaEngine::ConnectionNotice& v) const { return CorlaEngine::hashValue(v); }
};
