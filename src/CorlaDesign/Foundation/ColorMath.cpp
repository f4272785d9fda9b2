/*
 * Measures how well two colours stand apart and derives new colours from existing ones. Contrast
 * is built on luminance, which weighs linearised channels; shade uses luminance as well, to choose
 * whether mix goes towards black or white.
 */
#include "CorlaDesign/Foundation/ColorMath.h"

#include "CorlaDesign/Foundation/ChromeColors.h"

#include <algorithm>
#include <cmath>

namespace corla {

namespace WCAG {

namespace {
double linear(std::uint32_t channel)
{
    const double s = static_cast<double>(channel) / 255.0;
    // Undoes the sRGB transfer curve, which is a straight line near black and a power curve above
    // it.
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}
} // namespace

double luminance(std::uint32_t rgb)
{
    return 0.2126 * linear((rgb >> 16) & 0xFF) + 0.7152 * linear((rgb >> 8) & 0xFF) +
           0.0722 * linear(rgb & 0xFF);
}

double contrast(std::uint32_t a, std::uint32_t b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Sorting the two makes the order of arguments irrelevant. Black and white give 1.05 / 0.05 =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double worstAgainstSurfaces(std::uint32_t rgb, PaletteVariant variant)
{
    double worst = contrast(rgb, hex(CorlaColor::window, variant).rgb);
    for (CorlaColor surface : {CorlaColor::card, CorlaColor::inset}) {
        worst = std::min(worst, contrast(rgb, hex(surface, variant).rgb));
    }
    return worst;
}

} // namespace WCAG

namespace HexColor {

std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t)
{
    // std::clamp would pass NaN through, and converting it to an integer is undefined.
    if (std::isnan(t)) {
        t = 0;
    }
    t = std::clamp(t, 0.0, 1.0);
    std::uint32_t result = 0;
    for (int shift : {16, 8, 0}) {
        const double ca = static_cast<double>((a >> shift) & 0xFF);
        const double cb = static_cast<double>((b >> shift) & 0xFF);
        // Halfway from 0x00 to 0xFF is 127.5, which becomes 0x80.
        const double v = std::round(ca + (cb - ca) * t); // std::round: halves away from zero
        result |= static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0)) << shift;
    }
    return result;
}

std::uint32_t shade(std::uint32_t rgb, std::uint32_t awayFrom, double t)
{
    // Equal luminance counts as not lighter, so the colour moves towards white.
    return WCAG::luminance(awayFrom) > WCAG::luminance(rgb) ? mix(rgb, 0x000000, t)
                                                            : mix(rgb, 0xFFFFFF, t);
}

} // namespace HexColor
} // namespace corla
