/*
 * Sorts a reading's age into fresh, stale or lost and hashes the result in step with equality.
 */
#include "CorlaCore/Freshness.h"

#include "CorlaCore/Hashing.h"

#include <cmath>

namespace corla {

Freshness::Freshness(Date readingDate, Date now) : kind_(Kind::fresh), age_(0)
{
    TimeInterval age = now - readingDate;
    if (std::isnan(age) || age < 0) {
        age = 0;
    }
    // The larger limit comes first because 1200 seconds would also pass the stale test; 299 passes
    // neither and stays fresh.
    if (age >= signalLossAfter) {
        kind_ = Kind::signalLoss;
        age_ = age;
    } else if (age >= staleAfter) {
        kind_ = Kind::stale;
        age_ = age;
    }
}

} // namespace corla

std::size_t std::hash<corla::Freshness>::operator()(const corla::Freshness& freshness) const noexcept
{
    std::size_t seed = static_cast<std::size_t>(freshness.kind());
    corla::hashCombine(seed, corla::hashDouble(freshness.age().value_or(0)));
    return seed;
}
