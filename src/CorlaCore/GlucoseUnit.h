#pragma once

#include "CorlaCore/NumberSymbols.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corla {

/// The unit in which glucose values are shown. Every value is stored and computed in mg/dL.
enum class GlucoseUnit : std::uint8_t {
    mgdL,
    mmolL,
};

inline constexpr std::array<GlucoseUnit, 2> allGlucoseUnits{GlucoseUnit::mgdL, GlucoseUnit::mmolL};

/// mg/dL per mmol/L.
inline constexpr double mgdLPerMmolL = 18.0182;

/// "mgdL" / "mmolL": the stored form and the identifier.
std::string_view rawValue(GlucoseUnit unit);
inline std::string_view id(GlucoseUnit unit) { return rawValue(unit); }
/// The case whose raw value is `text`; none for any other text (the symbol included).
std::optional<GlucoseUnit> glucoseUnitFromRawValue(std::string_view text);
/// The LibreLinkUp unit code: 1 is mg/dL, 0 is mmol/L; anything else, or no code, is none.
std::optional<GlucoseUnit> glucoseUnitFromLibreCode(std::optional<std::int64_t> code);

/// "mg/dL" / "mmol/L".
std::string_view symbol(GlucoseUnit unit);
/// "milligrams per deciliter" / "millimoles per liter".
std::string_view spokenName(GlucoseUnit unit);
/// Digits after the decimal separator: 0 for mg/dL, 1 for mmol/L.
int fractionDigits(GlucoseUnit unit);

/// A value in mg/dL converted to `unit`.
double valueFromMgdL(GlucoseUnit unit, double mgdL);
/// A value in `unit` converted to mg/dL.
double mgdLFrom(GlucoseUnit unit, double value);

/// The text of a value given in mg/dL, shown in `unit`: exactly the unit's fraction digits,
/// no grouping, the locale's decimal separator, digits and minus sign; ties round to even.
/// No unit symbol.
std::string format(GlucoseUnit unit, double mgdL, const NumberSymbols& locale);
/// The signed text of a change given in mg/dL, shown in `unit`: "+" or "−" (U+2212) before
/// the magnitude, "±" before a change that rounds to zero. No unit symbol.
std::string formatDelta(GlucoseUnit unit, double mgdL, const NumberSymbols& locale);

/// The user's choice of unit; `automatic` follows the followed person's account.
enum class GlucoseUnitPreference : std::uint8_t {
    automatic,
    mgdL,
    mmolL,
};

inline constexpr std::array<GlucoseUnitPreference, 3> allGlucoseUnitPreferences{
    GlucoseUnitPreference::automatic, GlucoseUnitPreference::mgdL, GlucoseUnitPreference::mmolL};

/// "automatic" / "mgdL" / "mmolL".
std::string_view rawValue(GlucoseUnitPreference preference);
inline std::string_view id(GlucoseUnitPreference preference) { return rawValue(preference); }
std::optional<GlucoseUnitPreference> glucoseUnitPreferenceFromRawValue(std::string_view text);

/// The unit to show: a fixed choice wins; `automatic` gives the account's unit, or mg/dL
/// when the account has none.
GlucoseUnit resolved(GlucoseUnitPreference preference, std::optional<GlucoseUnit> accountUnit);

} // namespace corla
