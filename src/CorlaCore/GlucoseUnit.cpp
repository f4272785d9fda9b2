/*
 * Converts glucose values between mg/dL and the display unit and writes them as text in a locale's
 * symbols. Plain values are converted and then rounded while being printed; changes are rounded
 * first, because the sign shown depends on the rounded amount. Both end in the same digit writer.
 * The rest maps units and preferences to and from their stored texts and service codes, and
 * settles which unit to show.
 */
#include "CorlaCore/GlucoseUnit.h"

#include "CorlaCore/EnumCases.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace corla {

namespace {

// The first byte carries the length mark and the top bits, and each following byte carries six
// more bits. U+0660, for example, becomes D9 A0. The caller must pass a valid code point.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

/// `value` with exactly `digits` fractional digits in the locale's symbols, without grouping.
/// The digits are those of the exact binary value rounded to nearest, ties to even, which is
/// what the platform's number formatters do by default.
std::string localizedFixed(double value, int digits, const NumberSymbols& locale)
{
    // Tested before the sign, since a NaN can have its sign bit set.
    if (std::isnan(value)) {
        return "NaN";
    }
    std::string out;
    // The sign bit is also set for -0.0, so that value gets a minus sign; formatDelta avoids this
    // by passing 0.0 or a magnitude.
    if (std::signbit(value)) {
        out += locale.minusSign;
    }
    if (std::isinf(value)) {
        out += "∞";
        return out;
    }
    // Finite doubles need at most 309 integer digits plus the fraction.
    std::array<char, 400> buffer{};
    // Prints the magnitude only, as the sign is already written. to_chars ignores the C locale and
    // uses '.' and ASCII digits, which the loop below relies on when it swaps in the locale's
    // symbols.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::fixed, digits);
    if (result.ec != std::errc{}) {
        return "NaN";
    }
    for (const char* p = buffer.data(); p != result.ptr; ++p) {
        if (*p == '.') {
            out += locale.decimalSeparator;
        } else {
            // Assumes the locale's ten digits are consecutive code points: '7' becomes zeroDigit +
            // 7.
            appendUtf8(out, locale.zeroDigit + static_cast<char32_t>(*p - '0'));
        }
    }
    return out;
}

} // namespace

std::string_view rawValue(GlucoseUnit unit)
{
    switch (unit) {
    case GlucoseUnit::mgdL:
        return "mgdL";
    case GlucoseUnit::mmolL:
        return "mmolL";
    }
    return "mgdL";
}

std::optional<GlucoseUnit> glucoseUnitFromRawValue(std::string_view text)
{
    // Searches the listed cases, so a new unit must also join allGlucoseUnits before its text can
    // be read back.
    return caseWithRawValue(allGlucoseUnits, text);
}

std::optional<GlucoseUnit> glucoseUnitFromLibreCode(std::optional<std::int64_t> code)
{
    // An empty optional compares unequal to any number, so a missing code falls through to none.
    if (code == 1) {
        return GlucoseUnit::mgdL;
    }
    if (code == 0) {
        return GlucoseUnit::mmolL;
    }
    return std::nullopt;
}

std::string_view symbol(GlucoseUnit unit)
{
    return unit == GlucoseUnit::mmolL ? "mmol/L" : "mg/dL";
}

std::string_view spokenName(GlucoseUnit unit)
{
    return unit == GlucoseUnit::mmolL ? "millimoles per liter" : "milligrams per deciliter";
}

int fractionDigits(GlucoseUnit unit)
{
    return unit == GlucoseUnit::mmolL ? 1 : 0;
}

double valueFromMgdL(GlucoseUnit unit, double mgdL)
{
    // 180 mg/dL is 180 / 18.0182, about 9.99 mmol/L, which format shows as 10.0.
    return unit == GlucoseUnit::mmolL ? mgdL / mgdLPerMmolL : mgdL;
}

double mgdLFrom(GlucoseUnit unit, double value)
{
    return unit == GlucoseUnit::mmolL ? value * mgdLPerMmolL : value;
}

std::string format(GlucoseUnit unit, double mgdL, const NumberSymbols& locale)
{
    return localizedFixed(valueFromMgdL(unit, mgdL), fractionDigits(unit), locale);
}

std::string formatDelta(GlucoseUnit unit, double mgdL, const NumberSymbols& locale)
{
    const int digits = fractionDigits(unit);
    // The scale must match the digit count: 1 for none, 10 for one. A unit with more digits would
    // need its own scale here.
    const double scale = digits == 0 ? 1.0 : 10.0;
    // std::round takes halves away from zero, whereas format rounds ties to even: in mg/dL a
    // change of 2.5 reads +3, while a value of 2.5 reads 2.
    const double rounded = std::round(valueFromMgdL(unit, mgdL) * scale) / scale;
    if (std::isnan(rounded)) {
        // No direction to show; the text says the value is not a number.
        return localizedFixed(rounded, digits, locale);
    }
    // Also true for -0.0, which is why a literal 0.0 is printed. A change of 0.5 mg/dL is about
    // 0.03 mmol/L and reads ±0.0.
    if (rounded == 0) {
        return "±" + localizedFixed(0.0, digits, locale);
    }
    const std::string sign = rounded > 0 ? "+" : "−";
    // The sign is already chosen, so only the magnitude is printed; -9 mg/dL rounds to -0.5 mmol/L
    // and reads −0.5.
    return sign + localizedFixed(std::fabs(rounded), digits, locale);
}

std::string_view rawValue(GlucoseUnitPreference preference)
{
    switch (preference) {
    case GlucoseUnitPreference::automatic:
        return "automatic";
    case GlucoseUnitPreference::mgdL:
        return "mgdL";
    case GlucoseUnitPreference::mmolL:
        return "mmolL";
    }
    return "automatic";
}

std::optional<GlucoseUnitPreference> glucoseUnitPreferenceFromRawValue(std::string_view text)
{
    return caseWithRawValue(allGlucoseUnitPreferences, text);
}

GlucoseUnit resolved(GlucoseUnitPreference preference, std::optional<GlucoseUnit> accountUnit)
{
    switch (preference) {
    case GlucoseUnitPreference::mgdL:
        return GlucoseUnit::mgdL;
    case GlucoseUnitPreference::mmolL:
        return GlucoseUnit::mmolL;
    case GlucoseUnitPreference::automatic:
        break;
    }
    // A preference outside the listed cases also ends here and is treated as automatic.
    return accountUnit.value_or(GlucoseUnit::mgdL);
}

} // namespace corla
