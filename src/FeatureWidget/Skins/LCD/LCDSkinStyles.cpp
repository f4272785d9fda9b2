/*
 * Supplies the styles an LCD screen is drawn with: two fixed urgent presets beside the library's
 * lemon and night, a weakened form for values, and a mix of two styles. The presets are handed out
 * by reference, while dimming and blending build new styles and leave their inputs untouched.
 */
#include "FeatureWidget/Skins/LCD/LCDSkinStyles.h"

#include "CorlaDesign/LCD/LCDInk.h"

#include <algorithm>

namespace FeatureWidget::LCDSkinStyles {

using corla::LCDStyle;

const LCDStyle& urgentLemon()
{
    // Built on the first call and kept for the rest of the program, so `screen` can pass the
    // reference on.
    static const LCDStyle style{LCDStyle::rgb(42, 6, 8),       0.075, 0.16, 0, LCDStyle::rgb(255, 201, 192),
                                LCDStyle::rgb(245, 148, 134), 0.2};
    return style;
}

const LCDStyle& urgentNight()
{
    static const LCDStyle style{LCDStyle::rgb(255, 110, 106), 0.08, 0, 0.6, LCDStyle::rgb(36, 16, 16),
                                LCDStyle::rgb(21, 7, 7),       0.06};
    return style;
}

const LCDStyle& screen(bool isDark, bool isFreshUrgentLow)
{
    if (isFreshUrgentLow) {
        return isDark ? urgentNight() : urgentLemon();
    }
    return isDark ? LCDStyle::night() : LCDStyle::lemon();
}

LCDStyle dimmed(const LCDStyle& style)
{
    // Starts from a copy so that fields not named below carry over; urgentNight's glow of 0.6
    // becomes 0.18.
    LCDStyle d = style;
    d.segment = corla::LCDInk::withOpacity(style.segment, 0.5);
    d.castShadowOpacity = style.castShadowOpacity * 0.5;
    d.glowOpacity = style.glowOpacity * 0.3;
    return d;
}

namespace {

QColor mix(const QColor& a, const QColor& b, double t)
{
    const auto m = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
    return QColor::fromRgbF(m(a.redF(), b.redF()), m(a.greenF(), b.greenF()), m(a.blueF(), b.blueF()),
                            m(a.alphaF(), b.alphaF()));
}

} // namespace

LCDStyle blend(const LCDStyle& from, const LCDStyle& to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // The ends return the preset itself, free of rounding from the mix; t outside 0 to 1 counts as
    // the nearer end.
    if (t <= 0) {
        return from;
    }
    if (t >= 1) {
        return to;
    }
    const auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    return {mix(from.segment, to.segment, t),
            lerp(from.ghostOpacity, to.ghostOpacity),
            lerp(from.castShadowOpacity, to.castShadowOpacity),
            lerp(from.glowOpacity, to.glowOpacity),
            mix(from.backplaneTop, to.backplaneTop, t),
            mix(from.backplaneBottom, to.backplaneBottom, t),
            lerp(from.sheenOpacity, to.sheenOpacity)};
}

} // namespace FeatureWidget::LCDSkinStyles
