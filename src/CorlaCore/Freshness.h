#pragma once

#include "CorlaCore/Date.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace corla {

/// Whether the newest reading is fresh, stale or lost, judged at a moment the caller picks.
class Freshness {
public:
    enum class Kind : std::uint8_t { fresh, stale, signalLoss };

    /// From this age on a reading is stale.
    static constexpr TimeInterval staleAfter = 300;
    /// From this age on the signal counts as lost.
    static constexpr TimeInterval signalLossAfter = 1200;

    /// The freshness of a reading dated `readingDate` at `now`. A reading dated after `now`,
    /// or an age that is not a number, counts as age 0.
    Freshness(Date readingDate, Date now);

    static constexpr Freshness fresh() { return Freshness(Kind::fresh, 0); }
    static constexpr Freshness stale(TimeInterval age) { return Freshness(Kind::stale, age); }
    static constexpr Freshness signalLoss(TimeInterval age) { return Freshness(Kind::signalLoss, age); }

    constexpr Kind kind() const { return kind_; }
    /// The age carried by `stale` and `signalLoss`; none for `fresh`.
    constexpr std::optional<TimeInterval> age() const
    {
        return kind_ == Kind::fresh ? std::nullopt : std::optional<TimeInterval>(age_);
    }
    constexpr bool isFresh() const { return kind_ == Kind::fresh; }

    friend constexpr bool operator==(const Freshness& a, const Freshness& b)
    {
        return a.kind_ == b.kind_ && (a.kind_ == Kind::fresh || a.age_ == b.age_);
    }

private:
    constexpr Freshness(Kind kind, TimeInterval age) : kind_(kind), age_(age) {}

    Kind kind_;
    TimeInterval age_;
};

} // namespace corla

template <>
struct std::hash<corla::Freshness> {
    std::size_t operator()(const corla::Freshness& freshness) const noexcept;
};
