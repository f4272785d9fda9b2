/*
 * Computes shadow lists for elevations and the position over time of springs and cubic eases. An
 * animation is plain data: its kind decides which fields the evaluation reads, and progress
 * depends only on those fields and the elapsed seconds, so frames may be skipped or sampled in any
 * order. The presets under Motion are shared constants, and resolve swaps one for the reduced form
 * before it is evaluated.
 */
#include "CorlaDesign/Foundation/Tokens.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corla::Corla {

std::vector<Shadow> ElevationModifier::shadows() const
{
    // Scales opacity only; blur and offset stay the same. Dark floating gives 0.128 and 0.224.
    const double k = isDark ? 1.6 : 1.0;
    switch (elevation) {
    case Elevation::flat:
        return {};
    case Elevation::raised:
        return {{0.05 * k, 1, 0, 1}, {0.06 * k, 10, 0, 4}};
    case Elevation::floating:
        return {{0.08 * k, 2, 0, 1}, {0.14 * k, 24, 0, 10}};
    }
    return {};
}

namespace {

double springPosition(double response, double zeta, double t)
{
    const double omega0 = 2 * std::numbers::pi / response;
    if (zeta >= 1) {
        // Critically damped (over-damping is never asked for and is treated alike).
        return 1 - std::exp(-omega0 * t) * (1 + omega0 * t);
    }
    // Zeta is below 1 here, so omegaD is above zero and the division by it below is defined.
    const double omegaD = omega0 * std::sqrt(1 - zeta * zeta);
    const double decay = std::exp(-zeta * omega0 * t);
    return 1 - decay * (std::cos(omegaD * t) + (zeta * omega0 / omegaD) * std::sin(omegaD * t));
}

} // namespace

double Animation::progress(double seconds) const
{
    // The negated test also sends NaN to 0.
    if (!(seconds > 0)) {
        return 0;
    }
    if (kind == Kind::easeInOut) {
        if (!(duration > 0) || seconds >= duration) {
            return 1;
        }
        // A quarter of the way gives 0.0625, three quarters 0.9375.
        const double x = seconds / duration;
        // Cubic ease-in-out.
        return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
    }
    if (kind == Kind::easeOut) {
        if (!(duration > 0) || seconds >= duration) {
            return 1;
        }
        return 1 - std::pow(1 - seconds / duration, 3);
    }
    if (!(response > 0)) {
        return 1;
    }
    // Unlike the eases, a spring has no cut-off that snaps it to 1.
    return springPosition(response, dampingFraction, seconds);
}

double Animation::settlingDuration() const
{
    if (kind == Kind::easeInOut || kind == Kind::easeOut) {
        return duration > 0 ? duration : 0;
    }
    if (!(response > 0)) {
        return 0;
    }
    // The envelope of the motion decays as e^(−ζω₀t); rest is within 0.1 % of the target.
    const double omega0 = 2 * std::numbers::pi / response;
    // The floor keeps the division below finite when damping is zero.
    const double zeta = std::min(std::max(dampingFraction, 0.05), 1.0);
    // For response 0.5 and damping 0.88: 6.908 / (0.88 × 12.566), about 0.62 s.
    const double envelope = std::log(1000.0) / (zeta * omega0);
    // The critically damped spring carries a (1 + ω₀t) factor: allow for it.
    return zeta >= 1 ? envelope * 1.6 : envelope;
}

namespace Motion {

namespace {
Animation spring(double response, double dampingFraction)
{
    Animation a;
    a.kind = Animation::Kind::spring;
    a.response = response;
    a.dampingFraction = dampingFraction;
    a.blendDuration = 0;
    return a;
}
} // namespace

// Function-local statics: built once on first use, thread-safe, shared by every reader.
const Animation& value()
{
    static const Animation shared = spring(0.5, 0.88);
    return shared;
}

const Animation& arrow()
{
    static const Animation shared = spring(0.7, 0.72);
    return shared;
}

const Animation& snappy()
{
    static const Animation shared = spring(0.22, 0.85);
    return shared;
}

const Animation& smooth()
{
    static const Animation shared = spring(0.35, 1.0);
    return shared;
}

const Animation& reduced()
{
    static const Animation shared = [] {
        Animation a;
        a.kind = Animation::Kind::easeInOut;
        a.duration = Duration::instant;
        return a;
    }();
    return shared;
}

const Animation& resolve(const Animation& animation, bool reduceMotion)
{
    // Without Reduce Motion the result refers to the caller's own object, which must outlive it.
    return reduceMotion ? reduced() : animation;
}

} // namespace Motion
} // namespace corla::Corla
