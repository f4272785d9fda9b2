/*
 * Carries the result of a manual refresh as one of five cases in a variant. The static functions
 * build a case, and as reads it back by type. Equality and the hash cover both the case and its
 * payload.
 */
#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/Date.h"

#include <cstddef>
#include <variant>

namespace CorlaEngine {

using corla::Date;

// The answer of a manual refresh: new data applied, the error the fetch ended in, why no
// fetch was made, or that none could run.
struct RefreshOutcome {
    struct Refreshed {
        bool operator==(const Refreshed&) const = default;
    };
    struct Failed {
        corla::CorlaError error;
        bool operator==(const Failed&) const = default;
    };
    struct TooSoon {
        Date until = 0;
        bool operator==(const TooSoon&) const = default;
    };
    // Has the same payload as TooSoon but is its own type, so the two compare unequal even with
    // the same date.
    struct RateLimited {
        Date until = 0;
        bool operator==(const RateLimited&) const = default;
    };
    struct Unavailable {
        bool operator==(const Unavailable&) const = default;
    };

    // A default-constructed outcome holds the first alternative, Refreshed. The hash starts from
    // the position in this list.
    std::variant<Refreshed, Failed, TooSoon, RateLimited, Unavailable> value;

    static RefreshOutcome refreshed() { return {Refreshed{}}; }
    static RefreshOutcome failed(corla::CorlaError error) { return {Failed{std::move(error)}}; }
    static RefreshOutcome tooSoon(Date until) { return {TooSoon{until}}; }
    static RefreshOutcome rateLimited(Date until) { return {RateLimited{until}}; }
    static RefreshOutcome unavailable() { return {Unavailable{}}; }

    // Gives null when another case is held. The pointer leads into this object, so it must not
    // outlive it or a new assignment to value.
    template <typename C>
    const C* as() const
    {
        return std::get_if<C>(&value);
    }

    bool operator==(const RefreshOutcome&) const = default;
};

std::size_t hashValue(const RefreshOutcome& outcome);

} // namespace CorlaEngine

template <>
struct std::hash<CorlaEngine::RefreshOutcome> {
    std::size_t operator()(const CorlaEngine::RefreshOutcome& o) const { return CorlaEngine::hashValue(o); }
};
