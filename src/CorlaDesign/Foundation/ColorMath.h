#pragma once

#include "CorlaDesign/Foundation/PaletteVariant.h"

#include <cstdint>

namespace corla {

/// Contrast exactly as WCAG 2.2 defines it, on 0xRRGGBB colours (bits above 24 ignored).
namespace WCAG {
/// Relative luminance, 0 (black) to 1 (white).
double luminance(std::uint32_t rgb);
/// Contrast ratio, 1 to 21; symmetric.
double contrast(std::uint32_t a, std::uint32_t b);
/// The lowest ratio of `rgb` against the window, card and inset colours of `variant`.
double worstAgainstSurfaces(std::uint32_t rgb, PaletteVariant variant);
} // namespace WCAG

namespace HexColor {
/// The colour `t` of the way from `a` to `b`, per channel, halves away from zero. A
/// fraction outside 0…1 is clamped, so no channel ever spills into its neighbour.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t);
/// `rgb` moved by `t` towards black when `reference` is lighter than it, otherwise towards
/// white.
std::uint32_t shade(std::uint32_t rgb, std::uint32_t awayFrom, double t);
} // namespace HexColor

} // namespace corla
