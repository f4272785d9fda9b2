#pragma once

#include <vector>

// The design tokens every view draws with: an 8 pt spacing grid, corner radii that nest,
// elevations made of two shadows, and the few animations of the interface with their
// Reduce Motion form. Plain constants and pure functions, usable from any thread.
namespace corla::Corla {

namespace Spacing {
inline constexpr double xxs = 2;
inline constexpr double xs = 4;
inline constexpr double s = 8;
inline constexpr double m = 12;
inline constexpr double l = 16;
inline constexpr double xl = 24;
inline constexpr double xxl = 32;
inline constexpr double xxxl = 48;
} // namespace Spacing

namespace Radius {
inline constexpr double panel = 24;
inline constexpr double card = 18;
inline constexpr double tile = 12;
inline constexpr double control = 8;
inline constexpr double mark = 3;

/// The radius of a shape inset by `padding` inside a container of radius `outer`, so the
/// corners stay parallel; never below `minimum` (and so never negative).
constexpr double concentric(double outer, double padding, double minimum)
{
    const double inner = outer - padding;
    return inner >= minimum ? inner : minimum;
}
} // namespace Radius

/// Selects the shadow pair of a surface.
enum class Elevation { flat, raised, floating };

/// One black drop shadow.
struct Shadow {
    double opacity = 0;
    double blurRadius = 0;
    double x = 0;
    double y = 0;

    friend bool operator==(const Shadow&, const Shadow&) = default;
};

/// The shadows of an elevation in a colour scheme, the one closest to the content first.
/// `flat` has none at all; the dark scheme strengthens every shadow by 1.6.
struct ElevationModifier {
    Elevation elevation = Elevation::flat;
    bool isDark = false;

    std::vector<Shadow> shadows() const;
};

/// An animation of the interface: a spring (response, damping fraction, blend duration) or
/// an ease-in-out of a fixed duration.
struct Animation {
    enum class Kind { spring, easeInOut, easeOut };

    Kind kind = Kind::spring;
    /// Spring: the period of the undamped oscillation, seconds.
    double response = 0.5;
    /// Spring: 1 is critically damped; 1 − damping fraction is the bounce.
    double dampingFraction = 1;
    double blendDuration = 0;
    /// Ease-in-out and ease-out (both cubic): the length, seconds.
    double duration = 0;

    /// Progress from 0 to 1 (a spring may overshoot) after `seconds`.
    double progress(double seconds) const;
    /// How long the animation runs until it rests within 0.1 % of its target.
    double settlingDuration() const;

    friend bool operator==(const Animation&, const Animation&) = default;
};

namespace Motion {
/// Rolls a changing glucose number.
const Animation& value();
/// Turns a trend arrow.
const Animation& arrow();
/// Hover effects and status chips.
const Animation& snappy();
/// Other content changes.
const Animation& smooth();
/// The short cross-fade that replaces every animation under Reduce Motion.
const Animation& reduced();

/// The animation to use: `animation` itself, or the shared `reduced` one under Reduce Motion.
const Animation& resolve(const Animation& animation, bool reduceMotion);

namespace Duration {
inline constexpr double instant = 0.12;
inline constexpr double short_ = 0.22; // "short" and "long" are C++ keywords
inline constexpr double medium = 0.35;
inline constexpr double long_ = 0.6;
} // namespace Duration
} // namespace Motion

} // namespace corla::Corla
