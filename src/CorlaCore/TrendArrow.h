#pragma once

#include "CorlaCore/GlucoseUnit.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corla {

/// Direction and speed of change that the sensor reports with a reading. The raw values are
/// the LibreLinkUp trend codes and the stored form.
enum class TrendArrow : std::uint8_t {
    unknown = 0,
    fallingQuickly = 1,
    falling = 2,
    stable = 3,
    rising = 4,
    risingQuickly = 5,
};

inline constexpr std::array<TrendArrow, 6> allTrendArrows{
    TrendArrow::unknown, TrendArrow::fallingQuickly, TrendArrow::falling,
    TrendArrow::stable,  TrendArrow::rising,         TrendArrow::risingQuickly};

constexpr std::int64_t rawValue(TrendArrow trend) { return static_cast<std::int64_t>(trend); }
/// The case for 0 to 5; none for any other number.
std::optional<TrendArrow> trendArrowFromRawValue(std::int64_t value);
/// The case for a service code 0 to 5; `unknown` for no code or any other number.
TrendArrow trendArrowFromLibreCode(std::optional<std::int64_t> code);

/// Rotation in degrees of an arrow drawn pointing right for `stable`; positive turns upward.
double angleDegrees(TrendArrow trend);
/// One-character glyph ("–", "↓", "↘", "→", "↗", "↑").
std::string_view glyph(TrendArrow trend);
/// Name of the system symbol image.
std::string_view sfSymbolName(TrendArrow trend);
/// Title for labels and screen readers ("Steady" for `stable`).
std::string_view title(TrendArrow trend);
/// The rate of change the step stands for, in `unit`; none for `unknown`.
std::optional<std::string> rateDescription(TrendArrow trend, GlucoseUnit unit);
/// True for `fallingQuickly` and `risingQuickly` only.
bool isMovingQuickly(TrendArrow trend);

} // namespace corla
