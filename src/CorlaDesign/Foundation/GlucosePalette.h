#pragma once

#include "CorlaCore/TargetRange.h"
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/PaletteVariant.h"

#include <QColor>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corla {

/// Which of a band's coordinated colours is wanted.
enum class GlucoseColorRole { fill, ink, text, surface, surfaceInk };

inline constexpr std::array<GlucoseColorRole, 5> allGlucoseColorRoles{
    GlucoseColorRole::fill, GlucoseColorRole::ink, GlucoseColorRole::text,
    GlucoseColorRole::surface, GlucoseColorRole::surfaceInk};

std::string_view rawValue(GlucoseColorRole role);
std::optional<GlucoseColorRole> glucoseColorRoleFromRawValue(std::string_view text);

/// The colours of the glucose bands in the four variants, tuned to meet fixed contrast
/// targets against the window, card and inset colours of each variant.
namespace GlucosePalette {

struct Row {
    std::uint32_t fill = 0;
    std::uint32_t ink = 0;
    std::uint32_t text = 0;

    friend bool operator==(const Row&, const Row&) = default;
};

/// The opacity a band colour gets when a status chip uses it as a tint.
inline constexpr double chipTintOpacity = 0.14;

/// The stored row of a band in a variant.
const Row& row(RangeStatus status, PaletteVariant variant);

std::uint32_t hex(GlucoseColorRole role, RangeStatus status, PaletteVariant variant);
/// The colour at opacity 1.
QColor color(GlucoseColorRole role, RangeStatus status, PaletteVariant variant);
/// A colour that resolves itself in the variant it is drawn in.
DynamicColor dynamicColor(GlucoseColorRole role, RangeStatus status);

} // namespace GlucosePalette

} // namespace corla
