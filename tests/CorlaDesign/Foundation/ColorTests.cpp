/*
 * Pins how a palette variant is chosen and which colours the chrome and the glucose bands take in
 * it. A scheme and contrast, or a platform appearance name, select a PaletteVariant, and the
 * lookups turn a role and that variant into a hex value or QColor. Fixed values catch a wrong
 * table entry, while the contrast test applies the WCAG formulas from ColorMath to the whole
 * glucose table. Because that test relies on those formulas, ColorMath is checked separately
 * against known results.
 */
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ColorMath.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/PaletteVariant.h"

#include <gtest/gtest.h>

using namespace corla;

TEST(PaletteVariants, ChosenFromSchemeAndContrast)
{
    using S = ColorScheme;
    using C = ColorSchemeContrast;
    EXPECT_EQ(paletteVariant(S::light, C::standard), PaletteVariant::light);
    EXPECT_EQ(paletteVariant(S::dark, C::standard), PaletteVariant::dark);
    EXPECT_EQ(paletteVariant(S::light, C::increased), PaletteVariant::lightIncreasedContrast);
    EXPECT_EQ(paletteVariant(S::dark, C::increased), PaletteVariant::darkIncreasedContrast);

    // With the second argument true, forMarks() moves to the increased-contrast variant but must
    // not swap light for dark. The raw value must survive a round trip, so a renamed variant has
    // to change in both directions.
    for (PaletteVariant v : allPaletteVariants) {
        EXPECT_EQ(forMarks(v, false), v);
        EXPECT_TRUE(isIncreasedContrast(forMarks(v, true)));
        EXPECT_EQ(isDark(forMarks(v, true)), isDark(v)) << "same darkness on glass";
        EXPECT_EQ(paletteVariantFromRawValue(rawValue(v)), v);
    }
    EXPECT_EQ(forMarks(PaletteVariant::darkIncreasedContrast, true), PaletteVariant::darkIncreasedContrast);
    // Raw values are matched with their case, and an unknown one gives nullopt instead of a
    // default variant.
    EXPECT_EQ(paletteVariantFromRawValue("Dark"), std::nullopt);

    EXPECT_EQ(paletteVariantForAppearanceName("darkAqua"), PaletteVariant::dark);
    EXPECT_EQ(paletteVariantForAppearanceName("accessibilityHighContrastAqua"), PaletteVariant::lightIncreasedContrast);
    EXPECT_EQ(paletteVariantForAppearanceName("accessibilityHighContrastDarkAqua"), PaletteVariant::darkIncreasedContrast);
    EXPECT_EQ(paletteVariantForAppearanceName("aqua"), PaletteVariant::light);
    // Dark in the name is not enough: vibrantDark resolves to light, just as aqua does.
    EXPECT_EQ(paletteVariantForAppearanceName("vibrantDark"), PaletteVariant::light);
}

TEST(ChromeColors, SurfacesFollowDarknessOnlyAndLinesRaiseOnlyOpacity)
{
    using V = PaletteVariant;
    // Surfaces ignore increased contrast, so the two light variants share one value and the two
    // dark ones another. The contrast checks on marks and text rely on these backgrounds.
    for (CorlaColor role : {CorlaColor::window, CorlaColor::card, CorlaColor::inset, CorlaColor::solidGlass,
                            CorlaColor::popover}) {
        EXPECT_EQ(hex(role, V::light), hex(role, V::lightIncreasedContrast)) << rawValue(role);
        EXPECT_EQ(hex(role, V::dark), hex(role, V::darkIncreasedContrast)) << rawValue(role);
    }
    EXPECT_EQ(hex(CorlaColor::window, V::lightIncreasedContrast), (HexWithOpacity{0xFFFFFF, 1}));
    // The hairline stays white and gains weight through opacity alone, from 0.11 in dark to 0.5
    // with increased contrast.
    EXPECT_EQ(hex(CorlaColor::hairline, V::darkIncreasedContrast), (HexWithOpacity{0xFFFFFF, 0.5}));
    EXPECT_DOUBLE_EQ(hex(CorlaColor::hairline, V::dark).opacity, 0.11);
    EXPECT_EQ(hex(CorlaColor::grid, V::lightIncreasedContrast), (HexWithOpacity{0x000000, 0.2}));

    for (V v : allPaletteVariants) {
        // Neutral ink is pure white in the dark increased-contrast variant and in no other. Accent
        // and accentFill are one colour in the light variants and part in the dark ones, so they
        // cannot be used interchangeably.
        EXPECT_EQ(hex(CorlaColor::neutralInk, v).rgb == 0xFFFFFF, v == V::darkIncreasedContrast);
        EXPECT_EQ(hex(CorlaColor::accent, v) == hex(CorlaColor::accentFill, v), !isDark(v));
    }
    EXPECT_EQ(hex(CorlaColor::accentFill, V::darkIncreasedContrast).rgb, 0x4E44C3u);

    const QColor hairline = color(CorlaColor::hairline, V::light);
    // QColor::rgb() reports an opaque alpha in the top byte, so the mask leaves just the red,
    // green and blue to compare.
    EXPECT_EQ(hairline.rgb() & 0xFFFFFF, 0x000000u);
    // The tolerance allows for alpha kept in 8 bits, where 0.09 becomes 23 / 255, about 0.0902.
    EXPECT_NEAR(hairline.alphaF(), 0.09, 0.003);
    EXPECT_EQ(color(CorlaColor::accent, V::dark), QColor(0x95, 0x9A, 0xFE));

    // Each role must come back from its own raw value, which would fail if two roles shared one.
    for (CorlaColor role : allCorlaColors) {
        EXPECT_EQ(corlaColorFromRawValue(rawValue(role)), role);
    }
    EXPECT_EQ(corlaColorFromRawValue("background"), std::nullopt);
    EXPECT_EQ(corlaColorFromRawValue("Window"), std::nullopt);
}

TEST(ChromeColors, OneDynamicColourResolvesPerVariant)
{
    // One DynamicColor carries the choice for the variants and settles on a QColor when resolve()
    // is called, so the same object can serve both light and dark.
    const DynamicColor accent = dynamicColor(CorlaColor::accent);
    EXPECT_EQ(accent.resolve(PaletteVariant::light), QColor(0x5E, 0x58, 0xD8));
    EXPECT_EQ(accent.resolve(PaletteVariant::dark), QColor(0x95, 0x9A, 0xFE));
    const DynamicColor fill = GlucosePalette::dynamicColor(GlucoseColorRole::fill, RangeStatus::inRange);
    EXPECT_NE(fill.resolve(PaletteVariant::light), fill.resolve(PaletteVariant::dark));
}

TEST(ChromeColors, BandSymbolsAndTitles)
{
    // The title says "Very low" where GlucoseText::spokenReading says "urgent low" for the same
    // status; the two wordings are separate.
    EXPECT_EQ(bandTitle(RangeStatus::urgentLow), "Very low");
    EXPECT_EQ(bandTitle(RangeStatus::veryHigh), "Very high");
    // The filled half shows the direction, bottom for low and top for high, so the bands differ by
    // shape and not by colour alone.
    EXPECT_EQ(symbolName(RangeStatus::low), "circle.bottomhalf.filled");
    EXPECT_EQ(symbolName(RangeStatus::high), "circle.tophalf.filled");
    EXPECT_EQ(symbolName(RangeStatus::urgentLow), "exclamationmark.triangle.fill");
}

TEST(GlucosePalette, LookUpsAndFixedSurfaces)
{
    using V = PaletteVariant;
    // A surface is not simply the fill of the current variant: the low surface in light takes the
    // dark fill, and urgent low has its own value per dark variant.
    EXPECT_EQ(GlucosePalette::hex(GlucoseColorRole::surface, RangeStatus::urgentLow, V::darkIncreasedContrast), 0xB2012Du);
    EXPECT_EQ(GlucosePalette::hex(GlucoseColorRole::surface, RangeStatus::urgentLow, V::dark), 0xD9133Bu);
    EXPECT_EQ(GlucosePalette::hex(GlucoseColorRole::surface, RangeStatus::low, V::light), 0xFF7163u)
        << "the dark fill of the band";
    EXPECT_EQ(GlucosePalette::hex(GlucoseColorRole::surfaceInk, RangeStatus::high, V::lightIncreasedContrast), 0x150E02u);
    EXPECT_EQ(GlucosePalette::hex(GlucoseColorRole::fill, RangeStatus::inRange, V::darkIncreasedContrast), 0x61E68Fu);
    EXPECT_EQ(GlucosePalette::hex(GlucoseColorRole::text, RangeStatus::veryHigh, V::lightIncreasedContrast), 0x823600u);

    for (RangeStatus s : allRangeStatuses) {
        EXPECT_EQ(GlucosePalette::row(s, V::darkIncreasedContrast).ink, 0x000000u);
        EXPECT_EQ(GlucosePalette::row(s, V::light).ink, 0xFFFFFFu);
        EXPECT_EQ(GlucosePalette::row(s, V::lightIncreasedContrast).ink, 0xFFFFFFu);
        for (V v : {V::dark, V::darkIncreasedContrast}) {
            const auto& row = GlucosePalette::row(s, v);
            // In the two dark variants, text and fill coincide for in range and high and must
            // differ for the other three bands.
            const bool same = s == RangeStatus::inRange || s == RangeStatus::high;
            EXPECT_EQ(row.text == row.fill, same) << rawValue(s) << " " << rawValue(v);
        }
    }
    EXPECT_DOUBLE_EQ(GlucosePalette::chipTintOpacity, 0.14);
    EXPECT_EQ(GlucosePalette::color(GlucoseColorRole::fill, RangeStatus::low, V::light), QColor(0xE9, 0x51, 0x45));
    for (GlucoseColorRole r : allGlucoseColorRoles) {
        EXPECT_EQ(glucoseColorRoleFromRawValue(rawValue(r)), r);
    }
    EXPECT_EQ(glucoseColorRoleFromRawValue("Fill"), std::nullopt);
}

// The palette is tuned to WCAG targets against the chrome it is drawn on; a mistyped hex
// value shows up here.
TEST(GlucosePalette, MeetsItsContrastTargetsInEveryVariant)
{
    // Fills are graphics and need 3:1, text needs 4.5:1, and increased contrast raises these to
    // 4.5 and 7. Fill and text are measured against the surface they contrast with least. Ink on a
    // fill needs 3, except on urgent low, which is held to 4.5 in every variant.
    for (PaletteVariant v : allPaletteVariants) {
        const bool increased = isIncreasedContrast(v);
        for (RangeStatus s : allRangeStatuses) {
            const auto& row = GlucosePalette::row(s, v);
            const std::string where = std::string(rawValue(v)) + " " + std::string(rawValue(s));
            EXPECT_GE(WCAG::worstAgainstSurfaces(row.fill, v), increased ? 4.5 : 3.0) << "fill " << where;
            EXPECT_GE(WCAG::worstAgainstSurfaces(row.text, v), increased ? 7.0 : 4.5) << "text " << where;
            EXPECT_GE(WCAG::contrast(row.ink, row.fill), s == RangeStatus::urgentLow ? 4.5 : 3.0) << "ink " << where;
            const auto surface = GlucosePalette::hex(GlucoseColorRole::surface, s, v);
            const auto surfaceInk = GlucosePalette::hex(GlucoseColorRole::surfaceInk, s, v);
            EXPECT_GE(WCAG::contrast(surfaceInk, surface), 4.5) << "surface " << where;
        }
    }
}

TEST(ColorMath, ContrastAsWcagDefinesIt)
{
    // White and black give the extremes: (1 + 0.05) / (0 + 0.05) is 21. The order of the two
    // colours must not matter, and a colour against itself gives 1.
    EXPECT_DOUBLE_EQ(WCAG::luminance(0xFFFFFF), 1.0);
    EXPECT_DOUBLE_EQ(WCAG::luminance(0x000000), 0.0);
    EXPECT_DOUBLE_EQ(WCAG::contrast(0xFFFFFF, 0x000000), 21.0);
    EXPECT_DOUBLE_EQ(WCAG::contrast(0x000000, 0xFFFFFF), 21.0);
    EXPECT_DOUBLE_EQ(WCAG::contrast(0x5E58D8, 0x5E58D8), 1.0);
    EXPECT_NEAR(WCAG::contrast(0x777777, 0xFFFFFF), 4.48, 0.005);
    // 4.48 must stay below 4.5. Rounding the ratio to one decimal first would wrongly let this
    // grey pass.
    EXPECT_LT(WCAG::contrast(0x777777, 0xFFFFFF), 4.5);
    EXPECT_DOUBLE_EQ(WCAG::luminance(0xFF123456), WCAG::luminance(0x123456)) << "bits above 24 ignored";

    const double worst = WCAG::worstAgainstSurfaces(0x5E58D8, PaletteVariant::light);
    EXPECT_DOUBLE_EQ(worst, WCAG::contrast(0x5E58D8, 0xECECEE)) << "the inset is the darkest light surface";
    EXPECT_NEAR(worst, 4.61, 0.01);
}

TEST(ColorMath, MixAndShade)
{
    struct Case {
        std::uint32_t a, b;
        double t;
        std::uint32_t expected;
    };
    // Each channel is mixed and rounded separately. A quarter of the way from red to blue gives
    // 255 * 0.75 = 191.25, or BF, and 255 * 0.25 = 63.75, or 40.
    const Case mixes[] = {
        {0x000000, 0xFFFFFF, 0.5, 0x808080}, // 127.5 rounds up
        {0x123456, 0xABCDEF, 0.0, 0x123456},
        {0x123456, 0xABCDEF, 1.0, 0xABCDEF},
        {0xFF0000, 0x0000FF, 0.25, 0xBF0040},
        {0xFFFFFF, 0x000000, 2.0, 0x000000},  // clamped: no channel spills over
        {0x000000, 0xFFFFFF, -1.0, 0x000000},
    };
    for (const Case& c : mixes) {
        EXPECT_EQ(HexColor::mix(c.a, c.b, c.t), c.expected) << std::hex << c.a << " " << c.b << " " << c.t;
    }
    // shade() moves the first colour away from the reference, so white as reference takes 128
    // halfway to 0, giving 64 or 40 in hex. With an equal reference there is no direction to
    // follow, and white is the fixed choice: 191.5 rounds to C0.
    EXPECT_EQ(HexColor::shade(0x808080, 0xFFFFFF, 0.5), 0x404040u) << "lighter reference: towards black";
    EXPECT_EQ(HexColor::shade(0x808080, 0x808080, 0.5), 0xC0C0C0u) << "equal reference: towards white";
    // The reference is darker here, so the colour must move towards white, the same as a direct
    // mix.
    EXPECT_EQ(HexColor::shade(0x52D982, 0x051309, 0.08), HexColor::mix(0x52D982, 0xFFFFFF, 0.08));
}
