#pragma once

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Rendering/RenderContext.h"

#include <QColor>

namespace corla {

/// A chrome role as a fill or stroke that resolves itself where it is drawn: the plain
/// variant of the context's scheme and contrast (the chrome has no glass rule).
struct CorlaColorStyle {
    CorlaColor role = CorlaColor::card;

    QColor resolve(const RenderContext& context) const { return color(role, context.variant()); }

    friend bool operator==(const CorlaColorStyle&, const CorlaColorStyle&) = default;
};

/// Shorthands for the chrome roles views fill and stroke with most.
inline constexpr CorlaColorStyle corla(CorlaColor role) { return CorlaColorStyle{role}; }
inline constexpr CorlaColorStyle corlaCard{CorlaColor::card};
inline constexpr CorlaColorStyle corlaInset{CorlaColor::inset};
inline constexpr CorlaColorStyle corlaHairline{CorlaColor::hairline};
inline constexpr CorlaColorStyle corlaAccent{CorlaColor::accent};

/// A band colour that resolves itself where it is drawn: on glass, the increased-contrast
/// variant of the same darkness.
struct GlucoseStatusStyle {
    RangeStatus status = RangeStatus::inRange;
    GlucoseColorRole role = GlucoseColorRole::fill;

    QColor resolve(const RenderContext& context) const
    {
        return GlucosePalette::color(role, status, context.statusVariant());
    }

    friend bool operator==(const GlucoseStatusStyle&, const GlucoseStatusStyle&) = default;
};

inline constexpr GlucoseStatusStyle glucose(RangeStatus status, GlucoseColorRole role)
{
    return GlucoseStatusStyle{status, role};
}

/// The context with the tint of controls set to a chrome role, in the plain variant of the
/// scheme and contrast where it is set. Every caller passes `accentFill`.
inline RenderContext corlaTint(RenderContext context, CorlaColor role)
{
    context.tint = color(role, context.variant());
    return context;
}

} // namespace corla
