/*
 * Converts palette variants to and from text, and picks a variant for an appearance name. The
 * reverse lookup compares against `rawValue` itself, so both directions share one spelling.
 */
#include "CorlaDesign/Foundation/PaletteVariant.h"

namespace corla {

std::string_view rawValue(PaletteVariant variant)
{
    switch (variant) {
    case PaletteVariant::light:
        return "light";
    case PaletteVariant::dark:
        return "dark";
    case PaletteVariant::lightIncreasedContrast:
        return "lightIncreasedContrast";
    case PaletteVariant::darkIncreasedContrast:
        return "darkIncreasedContrast";
    }
    // Reached only by a value outside the four enumerators, such as a cast integer.
    return "light";
}

std::optional<PaletteVariant> paletteVariantFromRawValue(std::string_view text)
{
    // The match is exact, case included: "Dark" gives none.
    for (PaletteVariant v : allPaletteVariants) {
        if (rawValue(v) == text) {
            return v;
        }
    }
    return std::nullopt;
}

PaletteVariant paletteVariantForAppearanceName(std::string_view name)
{
    if (name == "darkAqua") {
        return PaletteVariant::dark;
    }
    if (name == "accessibilityHighContrastAqua") {
        return PaletteVariant::lightIncreasedContrast;
    }
    if (name == "accessibilityHighContrastDarkAqua") {
        return PaletteVariant::darkIncreasedContrast;
    }
    return PaletteVariant::light;
}

} // namespace corla
