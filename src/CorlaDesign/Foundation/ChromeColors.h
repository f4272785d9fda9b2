#pragma once

#include "CorlaCore/TargetRange.h"
#include "CorlaDesign/Foundation/PaletteVariant.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace corla {

/// An sRGB colour from its 0xRRGGBB value (bits above the low 24 ignored) and an opacity.
QColor colorFromHex(std::uint32_t rgb, double opacity = 1.0);

/// Every colour of the chrome: the parts of the interface that do not encode a glucose band.
enum class CorlaColor {
    window,
    card,
    inset,
    solidGlass,
    popover,
    hairline,
    grid,
    accent,
    accentFill,
    neutralFill,
    neutralInk,
    outdatedValue,
};

inline constexpr std::array<CorlaColor, 12> allCorlaColors{
    CorlaColor::window,     CorlaColor::card,       CorlaColor::inset,       CorlaColor::solidGlass,
    CorlaColor::popover,    CorlaColor::hairline,   CorlaColor::grid,        CorlaColor::accent,
    CorlaColor::accentFill, CorlaColor::neutralFill, CorlaColor::neutralInk, CorlaColor::outdatedValue};

std::string_view rawValue(CorlaColor role);
std::optional<CorlaColor> corlaColorFromRawValue(std::string_view text);

struct HexWithOpacity {
    std::uint32_t rgb = 0;
    double opacity = 1;

    friend bool operator==(const HexWithOpacity&, const HexWithOpacity&) = default;
};

/// The role's colour in a variant.
HexWithOpacity hex(CorlaColor role, PaletteVariant variant);
QColor color(CorlaColor role, PaletteVariant variant);

/// A colour that resolves itself for whatever variant it is drawn in: one object follows
/// light, dark and increased-contrast appearances without being rebuilt.
class DynamicColor {
public:
    explicit DynamicColor(std::function<QColor(PaletteVariant)> provider)
        : provider_(std::move(provider))
    {
    }
    QColor resolve(PaletteVariant variant) const { return provider_(variant); }

private:
    std::function<QColor(PaletteVariant)> provider_;
};

DynamicColor dynamicColor(CorlaColor role);

/// The symbol and the short title of a glucose band in lists and legends. The lowest band
/// reads "Very low" here.
std::string_view symbolName(RangeStatus status);
std::string_view bandTitle(RangeStatus status);

} // namespace corla
