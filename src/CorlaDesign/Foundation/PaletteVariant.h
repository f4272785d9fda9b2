#pragma once

#include "Platform/Appearance.h"

#include <array>
#include <optional>
#include <string_view>

namespace corla {

using Platform::ColorScheme;
using Platform::ColorSchemeContrast;

/// The four variants every colour of the interface exists in: light and dark, each with and
/// without increased contrast.
enum class PaletteVariant { light, dark, lightIncreasedContrast, darkIncreasedContrast };

inline constexpr std::array<PaletteVariant, 4> allPaletteVariants{
    PaletteVariant::light, PaletteVariant::dark, PaletteVariant::lightIncreasedContrast,
    PaletteVariant::darkIncreasedContrast};

std::string_view rawValue(PaletteVariant variant);
std::optional<PaletteVariant> paletteVariantFromRawValue(std::string_view text);

constexpr bool isDark(PaletteVariant v)
{
    return v == PaletteVariant::dark || v == PaletteVariant::darkIncreasedContrast;
}

constexpr bool isIncreasedContrast(PaletteVariant v)
{
    return v == PaletteVariant::lightIncreasedContrast || v == PaletteVariant::darkIncreasedContrast;
}

/// The increased-contrast variant of the same darkness.
constexpr PaletteVariant increasedContrast(PaletteVariant v)
{
    return isDark(v) ? PaletteVariant::darkIncreasedContrast : PaletteVariant::lightIncreasedContrast;
}

/// Band marks drawn on glass always use the increased-contrast colours of their darkness.
constexpr PaletteVariant forMarks(PaletteVariant v, bool onGlass)
{
    return onGlass ? increasedContrast(v) : v;
}

constexpr PaletteVariant paletteVariant(ColorScheme scheme, ColorSchemeContrast contrast)
{
    const bool dark = scheme == ColorScheme::dark;
    const bool increased = contrast == ColorSchemeContrast::increased;
    if (dark && increased) {
        return PaletteVariant::darkIncreasedContrast;
    }
    if (dark) {
        return PaletteVariant::dark;
    }
    return increased ? PaletteVariant::lightIncreasedContrast : PaletteVariant::light;
}

/// The variant of a named appearance. Stands in for the Mac's appearance names: "aqua",
/// "darkAqua", "accessibilityHighContrastAqua", "accessibilityHighContrastDarkAqua" map to
/// the four variants; any other name is light.
PaletteVariant paletteVariantForAppearanceName(std::string_view name);

} // namespace corla
