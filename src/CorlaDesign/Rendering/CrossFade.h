#pragma once

#include <algorithm>
#include <utility>

namespace corla {

/// How a text that changes hands over to its successor: the old one leaves over the first
/// two thirds of the change and the new one arrives over the last two, so the two overlap
/// only briefly and never read as one jumbled text. Nothing in between is ever drawn.
struct CrossFade {
    double outgoing = 1;
    double incoming = 0;

    /// At `progress` of the change (0 at its start, 1 at rest; a spring passing 1 counts
    /// as at rest).
    static CrossFade at(double progress)
    {
        const double p = std::clamp(progress, 0.0, 1.0);
        const auto smooth = [p](double from, double to) {
            const double t = std::clamp((p - from) / (to - from), 0.0, 1.0);
            return t * t * (3 - 2 * t);
        };
        return {1 - smooth(0, 2.0 / 3), smooth(1.0 / 3, 1)};
    }
};

} // namespace corla
