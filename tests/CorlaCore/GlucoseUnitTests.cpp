/*
 * Checks how glucose values are converted, written as text and read back from codes, raw values
 * and JSON. Values are held in mg/dL and converted only for display, so the formatting tests pass
 * mg/dL for both units. Plain values and changes follow different rules for rounding and signs,
 * and each has its own table of cases, run with English and German symbols. The Arabic symbols
 * show which parts of a text come from the locale.
 */
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/JSONCoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace corla;

namespace {

// Sets only the separators; the minus sign and digits stay at the defaults, which is why −12 looks
// the same in both columns.
NumberSymbols german()
{
    NumberSymbols symbols;
    symbols.decimalSeparator = ",";
    symbols.groupingSeparator = ".";
    return symbols;
}

NumberSymbols arabic()
{
    NumberSymbols symbols;
    symbols.decimalSeparator = "٫";
    symbols.groupingSeparator = "٬";
    // An invisible direction mark precedes the hyphen, and the expected texts below contain it as
    // well, so retyping either one breaks the match.
    symbols.minusSign = "؜-";
    // Only the zero is given; the other digits follow from it by their distance, so 7 becomes the
    // character seven places on.
    symbols.zeroDigit = U'٠';
    return symbols;
}

// The value is in mg/dL whatever the unit; the unit decides how it is shown.
struct FormatCase {
    GlucoseUnit unit;
    double mgdL;
    const char* english;
    const char* german;
};

} // namespace

TEST(GlucoseUnit, FormatsValuesWithTheUnitsDigitsTiesToEvenAndNoGrouping)
{
    // Ties go to the even digit: 112.5 gives 112 and 113.5 gives 114. A quarter of the factor
    // converts to exactly 0.25 and gives 0.2. The decimal is kept when it is zero, as in 6.0, and
    // 1234 shows that the grouping separator is not used.
    const FormatCase cases[] = {
        {GlucoseUnit::mgdL, 112, "112", "112"},
        {GlucoseUnit::mgdL, 112.5, "112", "112"},
        {GlucoseUnit::mgdL, 113.5, "114", "114"},
        {GlucoseUnit::mgdL, 1234, "1234", "1234"},
        {GlucoseUnit::mgdL, 0, "0", "0"},
        {GlucoseUnit::mmolL, 100, "5.5", "5,5"},
        {GlucoseUnit::mmolL, 108.1092, "6.0", "6,0"},
        {GlucoseUnit::mmolL, 18.0182 * 1234, "1234.0", "1234,0"},
        {GlucoseUnit::mmolL, 18.0182 * 0.25, "0.2", "0,2"},
        {GlucoseUnit::mgdL, -12, "-12", "-12"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mgdL));
        EXPECT_EQ(format(c.unit, c.mgdL, NumberSymbols::english()), c.english);
        EXPECT_EQ(format(c.unit, c.mgdL, german()), c.german);
    }
}

TEST(GlucoseUnit, FormatsWithTheLocalesOwnDigitsSeparatorAndMinus)
{
    EXPECT_EQ(format(GlucoseUnit::mmolL, 100, arabic()), "٥٫٥");
    EXPECT_EQ(format(GlucoseUnit::mgdL, 1234, arabic()), "١٢٣٤");
    EXPECT_EQ(format(GlucoseUnit::mgdL, -7, arabic()), "؜-٧");
    // A change takes the locale's digits and separator but brings its own minus sign, unlike the
    // plain value above.
    EXPECT_EQ(formatDelta(GlucoseUnit::mgdL, -7, arabic()), "−٧");
    EXPECT_EQ(formatDelta(GlucoseUnit::mmolL, 0, arabic()), "±٠٫٠");
}

TEST(GlucoseUnit, FormatsValuesThatAreNotFiniteWithoutFailing)
{
    EXPECT_EQ(format(GlucoseUnit::mgdL, NAN, NumberSymbols::english()), "NaN");
    EXPECT_EQ(format(GlucoseUnit::mgdL, INFINITY, NumberSymbols::english()), "∞");
    EXPECT_EQ(format(GlucoseUnit::mmolL, -INFINITY, NumberSymbols::english()), "-∞");
    EXPECT_EQ(formatDelta(GlucoseUnit::mgdL, NAN, NumberSymbols::english()), "NaN");
    EXPECT_EQ(formatDelta(GlucoseUnit::mgdL, INFINITY, NumberSymbols::english()), "+∞");
    // A one and 300 zeros: large values are written out in full, with no exponent and no fixed
    // buffer length to cut them.
    EXPECT_EQ(format(GlucoseUnit::mgdL, 1e300, NumberSymbols::english()).size(), 301u);
}

TEST(GlucoseUnit, FormatsChangesWithSignRoundingHalfAwayFromZero)
{
    // Ties go away from zero, so 0.5 becomes +1 where a plain value would become 0. The sign is
    // chosen after rounding: −0.3 and 0.9 mg/dL (0.05 mmol/L, just under the tie) give ±, while 1
    // mg/dL is 0.0555 mmol/L and gives +0.1.
    const FormatCase cases[] = {
        {GlucoseUnit::mgdL, 0.4, "±0", "±0"},
        {GlucoseUnit::mgdL, 0.5, "+1", "+1"},
        {GlucoseUnit::mgdL, -0.5, "−1", "−1"},
        {GlucoseUnit::mgdL, 2.5, "+3", "+3"},
        {GlucoseUnit::mgdL, -12, "−12", "−12"},
        {GlucoseUnit::mgdL, -0.3, "±0", "±0"},
        {GlucoseUnit::mgdL, -0.0, "±0", "±0"},
        {GlucoseUnit::mgdL, 1234, "+1234", "+1234"},
        {GlucoseUnit::mmolL, 0.9, "±0.0", "±0,0"},
        {GlucoseUnit::mmolL, 1, "+0.1", "+0,1"},
        {GlucoseUnit::mmolL, -18.0182, "−1.0", "−1,0"},
        {GlucoseUnit::mmolL, -0.9, "±0.0", "±0,0"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mgdL));
        EXPECT_EQ(formatDelta(c.unit, c.mgdL, NumberSymbols::english()), c.english);
        EXPECT_EQ(formatDelta(c.unit, c.mgdL, german()), c.german);
    }
}

TEST(GlucoseUnit, ConvertsAndNamesItself)
{
    EXPECT_DOUBLE_EQ(valueFromMgdL(GlucoseUnit::mmolL, 18.0182), 1.0);
    EXPECT_DOUBLE_EQ(mgdLFrom(GlucoseUnit::mmolL, 2), 36.0364);
    EXPECT_EQ(valueFromMgdL(GlucoseUnit::mgdL, 123.4), 123.4);
    EXPECT_EQ(mgdLFrom(GlucoseUnit::mgdL, 123.4), 123.4);

    EXPECT_EQ(symbol(GlucoseUnit::mgdL), "mg/dL");
    EXPECT_EQ(symbol(GlucoseUnit::mmolL), "mmol/L");
    EXPECT_EQ(spokenName(GlucoseUnit::mgdL), "milligrams per deciliter");
    EXPECT_EQ(spokenName(GlucoseUnit::mmolL), "millimoles per liter");
    EXPECT_EQ(fractionDigits(GlucoseUnit::mgdL), 0);
    EXPECT_EQ(fractionDigits(GlucoseUnit::mmolL), 1);
    EXPECT_EQ(id(GlucoseUnit::mmolL), "mmolL");
    EXPECT_EQ(allGlucoseUnits[0], GlucoseUnit::mgdL);
    EXPECT_EQ(allGlucoseUnits[1], GlucoseUnit::mmolL);
}

TEST(GlucoseUnit, ReadsServiceCodesAndRawValues)
{
    // The service's code 0 is a real unit, so it must not be treated as missing; a missing or
    // unknown code gives no unit and leaves the choice to the caller.
    EXPECT_EQ(glucoseUnitFromLibreCode(1), GlucoseUnit::mgdL);
    EXPECT_EQ(glucoseUnitFromLibreCode(0), GlucoseUnit::mmolL);
    for (std::optional<std::int64_t> code : {std::optional<std::int64_t>(2), std::optional<std::int64_t>(-1),
                                             std::optional<std::int64_t>()}) {
        EXPECT_EQ(glucoseUnitFromLibreCode(code), std::nullopt);
    }
    EXPECT_EQ(glucoseUnitFromRawValue("mgdL"), GlucoseUnit::mgdL);
    EXPECT_EQ(glucoseUnitFromRawValue("mmolL"), GlucoseUnit::mmolL);
    // The symbol on display is not the raw value, and the letter case counts.
    EXPECT_EQ(glucoseUnitFromRawValue("mg/dL"), std::nullopt);
    EXPECT_EQ(glucoseUnitFromRawValue("MGDL"), std::nullopt);
}

TEST(GlucoseUnitPreference, ResolvesAgainstTheAccountUnit)
{
    EXPECT_EQ(resolved(GlucoseUnitPreference::automatic, GlucoseUnit::mmolL), GlucoseUnit::mmolL);
    // With no account unit to follow, automatic falls back to mg/dL. An explicit choice wins over
    // the account in either direction.
    EXPECT_EQ(resolved(GlucoseUnitPreference::automatic, std::nullopt), GlucoseUnit::mgdL);
    EXPECT_EQ(resolved(GlucoseUnitPreference::mgdL, GlucoseUnit::mmolL), GlucoseUnit::mgdL);
    EXPECT_EQ(resolved(GlucoseUnitPreference::mmolL, GlucoseUnit::mgdL), GlucoseUnit::mmolL);
    EXPECT_EQ(resolved(GlucoseUnitPreference::mmolL, std::nullopt), GlucoseUnit::mmolL);

    for (GlucoseUnitPreference preference : allGlucoseUnitPreferences) {
        EXPECT_EQ(glucoseUnitPreferenceFromRawValue(rawValue(preference)), preference);
    }
    // The round trip above would still pass if the text were renamed, so the literal is pinned
    // here.
    EXPECT_EQ(rawValue(allGlucoseUnitPreferences[0]), "automatic");
    EXPECT_EQ(glucoseUnitPreferenceFromRawValue("Automatic"), std::nullopt);
}

TEST(GlucoseUnit, JSONIsTheRawValueTextOnly)
{
    for (GlucoseUnit unit : allGlucoseUnits) {
        EXPECT_EQ(fromJSON<GlucoseUnit>(toJSON(unit)), unit);
    }
    EXPECT_EQ(toJSON(GlucoseUnit::mmolL), nlohmann::json("mmolL"));
    // Each entry is a JSON document: two display symbols, a number, null and an object. They are
    // refused without a fallback unit.
    for (const char* text : {R"("mg/dL")", R"("mmol/L")", "1", "null", R"({"unit":"mgdL"})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromJSON<GlucoseUnit>(nlohmann::json::parse(text)).has_value());
    }
    for (GlucoseUnitPreference preference : allGlucoseUnitPreferences) {
        EXPECT_EQ(fromJSON<GlucoseUnitPreference>(toJSON(preference)), preference);
    }
    EXPECT_FALSE(fromJSON<GlucoseUnitPreference>(nlohmann::json("auto")).has_value());
}
