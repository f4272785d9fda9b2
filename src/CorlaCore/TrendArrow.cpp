/*
 * Turns numeric trend codes into TrendArrow cases and each case into what a display needs: an
 * angle, a glyph, a symbol name, a title and a rate text. Both readers share one range check and
 * differ only in how they report a bad code. The return after a switch serves values that match no
 * named case and repeats the answer for unknown, so a new case needs its own branch in each table.
 */
#include "CorlaCore/TrendArrow.h"

#include <string>

namespace corla {

std::optional<TrendArrow> trendArrowFromRawValue(std::int64_t value)
{
    // Checked on the full 64-bit number before the cast narrows it to eight bits: 257 would
    // otherwise wrap to 1 and read as fallingQuickly.
    if (value < 0 || value > 5) {
        return std::nullopt;
    }
    return static_cast<TrendArrow>(value);
}

TrendArrow trendArrowFromLibreCode(std::optional<std::int64_t> code)
{
    if (!code) {
        return TrendArrow::unknown;
    }
    // A result of unknown can therefore mean code 0, no code, or a number such as 9 that has no
    // case.
    return trendArrowFromRawValue(*code).value_or(TrendArrow::unknown);
}

double angleDegrees(TrendArrow trend)
{
    switch (trend) {
    case TrendArrow::fallingQuickly:
        return -90;
    case TrendArrow::falling:
        return -45;
    case TrendArrow::rising:
        return 45;
    case TrendArrow::risingQuickly:
        return 90;
    // Shares the angle 0 with stable, so the angle alone cannot tell a missing trend from a steady
    // one.
    case TrendArrow::unknown:
    case TrendArrow::stable:
        break;
    }
    return 0;
}

std::string_view glyph(TrendArrow trend)
{
    switch (trend) {
    case TrendArrow::unknown:
        return "–";
    case TrendArrow::fallingQuickly:
        return "↓";
    case TrendArrow::falling:
        return "↘";
    case TrendArrow::stable:
        return "→";
    case TrendArrow::rising:
        return "↗";
    case TrendArrow::risingQuickly:
        return "↑";
    }
    return "–";
}

std::string_view sfSymbolName(TrendArrow trend)
{
    switch (trend) {
    case TrendArrow::unknown:
        return "minus";
    case TrendArrow::fallingQuickly:
        return "arrow.down";
    case TrendArrow::falling:
        return "arrow.down.right";
    case TrendArrow::stable:
        return "arrow.right";
    case TrendArrow::rising:
        return "arrow.up.right";
    case TrendArrow::risingQuickly:
        return "arrow.up";
    }
    return "minus";
}

std::string_view title(TrendArrow trend)
{
    switch (trend) {
    case TrendArrow::unknown:
        return "Trend unavailable";
    case TrendArrow::fallingQuickly:
        return "Falling quickly";
    case TrendArrow::falling:
        return "Falling";
    case TrendArrow::stable:
        return "Steady";
    case TrendArrow::rising:
        return "Rising";
    case TrendArrow::risingQuickly:
        return "Rising quickly";
    }
    return "Trend unavailable";
}

std::optional<std::string> rateDescription(TrendArrow trend, GlucoseUnit unit)
{
    // Fixed texts: the bounds are not converted or localized.
    const std::string rateUnit = std::string(symbol(unit)) + "/min";
    // The two bounds split the scale into steps: for mg/dL, below 1 is stable, 1 to 2 is rising or
    // falling, and above 2 is quick. The direction is carried by the closing word, not by a sign.
    const std::string lower = unit == GlucoseUnit::mmolL ? "0.06" : "1";
    const std::string upper = unit == GlucoseUnit::mmolL ? "0.1" : "2";
    switch (trend) {
    case TrendArrow::unknown:
        return std::nullopt;
    case TrendArrow::fallingQuickly:
        return "More than " + upper + " " + rateUnit + " down";
    case TrendArrow::falling:
        return lower + "–" + upper + " " + rateUnit + " down";
    case TrendArrow::stable:
        return "Less than " + lower + " " + rateUnit;
    case TrendArrow::rising:
        return lower + "–" + upper + " " + rateUnit + " up";
    case TrendArrow::risingQuickly:
        return "More than " + upper + " " + rateUnit + " up";
    }
    return std::nullopt;
}

bool isMovingQuickly(TrendArrow trend)
{
    return trend == TrendArrow::fallingQuickly || trend == TrendArrow::risingQuickly;
}

} // namespace corla
