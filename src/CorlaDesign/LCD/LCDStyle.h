#pragma once

#include <QColor>

#include <cstddef>
#include <functional>

namespace corla {

/// The colours of one liquid-crystal screen: the segment ink and how strongly it shows as a
/// ghost, a cast shadow and a glow, the backplane's gradient and the sheen over it. Every
/// LCD component draws with one of these.
struct LCDStyle {
    /// Ink of lit segments.
    QColor segment;
    /// Opacity of the segment colour for unlit ("ghost") shapes, 0 to 1.
    double ghostOpacity = 0;
    /// Opacity of the shadow lit shapes cast on the backplane; 0 draws none.
    double castShadowOpacity = 0;
    /// Opacity of the blurred glow around lit shapes; 0 draws none.
    double glowOpacity = 0;
    QColor backplaneTop;
    QColor backplaneBottom;
    /// Opacity of the white sheen over the top of the screen.
    double sheenOpacity = 0;

    /// Dark segments on a yellow-green backplane, with a cast shadow and no glow.
    static const LCDStyle& lemon();
    /// Glowing lime segments on a near-black backplane, with a glow and no shadow.
    static const LCDStyle& night();

    /// An opaque sRGB colour from 0…255 channels.
    static QColor rgb(int red, int green, int blue);

    friend bool operator==(const LCDStyle&, const LCDStyle&) = default;
};

} // namespace corla

template <>
struct std::hash<corla::LCDStyle> {
    std::size_t operator()(const corla::LCDStyle& style) const noexcept;
};
