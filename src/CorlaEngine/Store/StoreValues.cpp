/*
 * Hashes the store's small value types, reads errors and the need for user action out of their
 * cases, and learns a steady arrival delay. The variant types share one path: hashCase mixes the
 * case's position with what PayloadHash finds in it. ArrivalDelay keeps a short run of late ages
 * and derives its offset from them.
 */
#include "CorlaCore/Hashing.h"
#include "CorlaEngine/Store/ArrivalDelay.h"
#include "CorlaEngine/Store/ConnectionPhase.h"
#include "CorlaEngine/Store/RefreshOutcome.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace CorlaEngine {

namespace {

std::size_t hashError(const corla::CorlaError& error)
{
    return std::hash<corla::CorlaError>{}(error);
}

// Hash of a variant of payload structs: the case's position, then what `payload` adds.
template <typename Variant, typename Payload>
std::size_t hashCase(const Variant& v, Payload payload)
{
    // Starting from the position separates cases with equal payloads, such as TooSoon and
    // RateLimited with the same date.
    std::size_t seed = v.index();
    std::visit([&](const auto& c) { corla::hashCombine(seed, payload(c)); }, v);
    return seed;
}

// Picks the member to hash by its name, at compile time. A new payload with a member of another
// name falls to the last branch and adds 0: equal values still hash alike, but different ones
// collide.
struct PayloadHash {
    std::size_t operator()(const auto& c) const
    {
        using C = std::decay_t<decltype(c)>;
        // Has to stand before the test for error alone, which a case with both members would also
        // pass, leaving since out of the hash.
        if constexpr (requires { c.error; c.since; }) {
            std::size_t s = hashError(c.error);
            corla::hashCombine(s, corla::hashDouble(c.since));
            return s;
        } else if constexpr (requires { c.error; }) {
            return hashError(c.error);
        } else if constexpr (requires { c.until; }) {
            return corla::hashDouble(c.until);
        } else if constexpr (requires { c.age; }) {
            return corla::hashDouble(c.age);
        } else if constexpr (requires { c.remaining; }) {
            return corla::hashDouble(c.remaining);
        } else if constexpr (requires { c.status; }) {
            return static_cast<std::size_t>(c.status);
        } else {
            (void)sizeof(C);
            return 0;
        }
    }
};

} // namespace

std::size_t hashValue(const RefreshOutcome& outcome)
{
    return hashCase(outcome.value, PayloadHash{});
}

std::size_t hashValue(const ConnectionPhase& phase)
{
    return hashCase(phase.value, PayloadHash{});
}

std::size_t hashValue(const GlucoseDisplayState& state)
{
    return hashCase(state.value, PayloadHash{});
}

std::size_t hashValue(const ConnectionNotice& notice)
{
    return hashCase(notice.value, PayloadHash{});
}

std::optional<corla::CorlaError> ConnectionPhase::error() const
{
    if (const auto* failed = std::get_if<Failed>(&value)) {
        return failed->error;
    }
    return std::nullopt;
}

bool ConnectionPhase::needsUserAction() const
{
    if (isSignedOut()) {
        return true;
    }
    // A failure counts only when its error asks for the user; other failures can be retried
    // without them.
    if (const auto* failed = std::get_if<Failed>(&value)) {
        return failed->error.needsUserAction();
    }
    return false;
}

std::optional<corla::CorlaError> ConnectionNotice::error() const
{
    if (const auto* offline = std::get_if<Offline>(&value)) {
        return offline->error;
    }
    if (const auto* attention = std::get_if<NeedsAttention>(&value)) {
        return attention->error;
    }
    return std::nullopt;
}

void ArrivalDelay::observe(double age, const PollingPolicy& policy)
{
    const double limit = policy.maximumLatency;
    // One age within the limit ends the run and drops the offset. The negated test treats an age
    // that is not a number the same way.
    if (!(age > limit)) {
        lateArrivals.clear();
        offset.reset();
        return;
    }
    // Drops the oldest age, so the list holds the last three at most.
    if (lateArrivals.size() >= 3) {
        lateArrivals.erase(lateArrivals.begin());
    }
    lateArrivals.push_back(age);
    if (lateArrivals.size() != 3) {
        return;
    }
    // The offset is the smallest of three ages that lie close together. With a limit of 300, ages
    // of 400, 420 and 500 give 400, while 310, 500 and 700 spread over 390 and give none.
    const auto [lo, hi] = std::minmax_element(lateArrivals.begin(), lateArrivals.end());
    if (*hi - *lo <= limit) {
        offset = *lo;
    } else {
        offset.reset();
    }
}

std::size_t hashValue(const ArrivalDelay& delay)
{
    std::size_t seed = delay.lateArrivals.size();
    for (double age : delay.lateArrivals) {
        corla::hashCombine(seed, corla::hashDouble(age));
    }
    corla::hashCombine(seed, corla::hashOptional(delay.offset, corla::hashDouble));
    return seed;
}

} // namespace CorlaEngine
