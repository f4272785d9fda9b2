/*
 * Defines the two preset styles, each built on first use and then shared by reference, and the
 * hash that lets a style serve as a key.
 */
#include "CorlaDesign/LCD/LCDStyle.h"

#include "CorlaCore/Hashing.h"

namespace corla {

QColor LCDStyle::rgb(int red, int green, int blue)
{
    return QColor::fromRgbF(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                            static_cast<float>(blue / 255.0), 1.0F);
}

const LCDStyle& LCDStyle::lemon()
{
    // The values follow the order in which the members are declared: 0.075 is the ghost, 0.16 the
    // cast shadow and 0 the glow. Reordering the members would change their meaning without an
    // error.
    static const LCDStyle style{rgb(28, 34, 16), 0.075, 0.16, 0, rgb(237, 240, 162), rgb(211, 218, 103), 0.2};
    return style;
}

const LCDStyle& LCDStyle::night()
{
    static const LCDStyle style{rgb(221, 242, 122), 0.07, 0, 0.5, rgb(22, 26, 13), rgb(12, 14, 7), 0.06};
    return style;
}

} // namespace corla

namespace {

std::size_t hashColor(const QColor& color) noexcept
{
    const QRgba64 c = color.rgba64();
    return std::hash<quint64>{}(static_cast<quint64>(c));
}

} // namespace

std::size_t std::hash<corla::LCDStyle>::operator()(const corla::LCDStyle& style) const noexcept
{
    // The hash covers the same seven members that equality compares; keep the two in step when
    // adding one.
    std::size_t seed = hashColor(style.segment);
    corla::hashCombine(seed, corla::hashDouble(style.ghostOpacity));
    corla::hashCombine(seed, corla::hashDouble(style.castShadowOpacity));
    corla::hashCombine(seed, corla::hashDouble(style.glowOpacity));
    corla::hashCombine(seed, hashColor(style.backplaneTop));
    corla::hashCombine(seed, hashColor(style.backplaneBottom));
    corla::hashCombine(seed, corla::hashDouble(style.sheenOpacity));
    return seed;
}
