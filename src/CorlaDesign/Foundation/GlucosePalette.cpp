/*
 * Looks up the band colours by role, band and variant, and converts roles to and from their names.
 * A lookup runs through `row` or the surface pairs to `hex`, then `color`; `dynamicColor` puts off
 * the choice of variant until the colour is resolved. Fill, ink and text vary by variant, while
 * the surface pair is stored once per band. The tables are indexed by enum value, so their order
 * must match the enums.
 */
#include "CorlaDesign/Foundation/GlucosePalette.h"

#include <cstddef>

namespace corla {

std::string_view rawValue(GlucoseColorRole role)
{
    switch (role) {
    case GlucoseColorRole::fill:
        return "fill";
    case GlucoseColorRole::ink:
        return "ink";
    case GlucoseColorRole::text:
        return "text";
    case GlucoseColorRole::surface:
        return "surface";
    case GlucoseColorRole::surfaceInk:
        return "surfaceInk";
    }
    return "fill";
}

// Searches through `rawValue`, so both directions share one set of names. The match is exact and
// case-sensitive; unknown text gives no role.
std::optional<GlucoseColorRole> glucoseColorRoleFromRawValue(std::string_view text)
{
    for (GlucoseColorRole role : allGlucoseColorRoles) {
        if (rawValue(role) == text) {
            return role;
        }
    }
    return std::nullopt;
}

namespace GlucosePalette {

namespace {

using Rows = std::array<Row, 5>; // urgentLow, low, inRange, high, veryHigh

// Indexed by variant: light, dark, light increased contrast, dark increased contrast.
// A constant table: built at compile time, immutable and safe to read from any thread.
constexpr std::array<Rows, 4> table{{
    {{{0xD9133B, 0xFFFFFF, 0xA40028},
      {0xE95145, 0xFFFFFF, 0xBA1E1B},
      {0x029A4E, 0xFFFFFF, 0x016E36},
      {0xC07600, 0xFFFFFF, 0x8B5400},
      {0xC35400, 0xFFFFFF, 0x9E4300}}},
    {{{0xFF3653, 0x1B0A0A, 0xFF7B7F},
      {0xFF7163, 0x1B0A08, 0xFF9A8D},
      {0x52D982, 0x051309, 0x52D982},
      {0xFFB75D, 0x150E02, 0xFFB75D},
      {0xFF9250, 0x190C03, 0xFF9F68}}},
    {{{0xB2012D, 0xFFFFFF, 0x9F0026},
      {0xC72F28, 0xFFFFFF, 0x9F0209},
      {0x057A3D, 0xFFFFFF, 0x005A2B},
      {0x995D00, 0xFFFFFF, 0x714300},
      {0x9B4200, 0xFFFFFF, 0x823600}}},
    {{{0xFF777C, 0x000000, 0xFFB7B6},
      {0xFFA193, 0x000000, 0xFFC6BD},
      {0x61E68F, 0x000000, 0x61E68F},
      {0xFFBD66, 0x000000, 0xFFBD66},
      {0xFF985A, 0x000000, 0xFFB992}}},
}};

struct SurfacePair {
    std::uint32_t surface;
    std::uint32_t surfaceInk;
};

// The surface colours do not follow the appearance (one exception below).
constexpr std::array<SurfacePair, 5> surfaces{{
    {0xD9133B, 0xFFFFFF},
    {0xFF7163, 0x1B0A08},
    {0x52D982, 0x051309},
    {0xFFB75D, 0x150E02},
    {0xFF9250, 0x190C03},
}};

// Replaces the urgent-low surface in increased contrast; its ink stays 0xFFFFFF.
constexpr std::uint32_t urgentLowSurfaceIncreasedContrast = 0xB2012D;

} // namespace

// The indexes are unchecked. Low in the dark variant reads `table[1][1]`, whose fill is 0xFF7163.
// The reference points into the constant table, so it stays valid for the whole run.
const Row& row(RangeStatus status, PaletteVariant variant)
{
    return table[static_cast<std::size_t>(variant)][static_cast<std::size_t>(status)];
}

std::uint32_t hex(GlucoseColorRole role, RangeStatus status, PaletteVariant variant)
{
    switch (role) {
    case GlucoseColorRole::fill:
        return row(status, variant).fill;
    case GlucoseColorRole::ink:
        return row(status, variant).ink;
    case GlucoseColorRole::text:
        return row(status, variant).text;
    case GlucoseColorRole::surface:
        // Urgent low gives 0xD9133B normally and 0xB2012D here; the other bands skip this test's
        // result and use their stored surface.
        if (status == RangeStatus::urgentLow && isIncreasedContrast(variant)) {
            return urgentLowSurfaceIncreasedContrast;
        }
        return surfaces[static_cast<std::size_t>(status)].surface;
    case GlucoseColorRole::surfaceInk:
        return surfaces[static_cast<std::size_t>(status)].surfaceInk;
    }
    return 0;
}

QColor color(GlucoseColorRole role, RangeStatus status, PaletteVariant variant)
{
    return colorFromHex(hex(role, status, variant));
}

DynamicColor dynamicColor(GlucoseColorRole role, RangeStatus status)
{
    // Role and status are captured by value, so the lambda holds no reference to this call's
    // arguments.
    return DynamicColor([role, status](PaletteVariant v) { return color(role, status, v); });
}

} // namespace GlucosePalette
} // namespace corla
