/*
 * Chooses the colours of a live icon from its content and palette variant. The constructor first
 * sets defaults from a table row and from chrome roles, then lets the badge override them. A
 * Status badge takes its capsule from the glucose palette, and an urgent low recolours the page as
 * well. A NotCurrent badge takes its capsule from the table and gives the value the outdated
 * colour.
 */
#include "FeatureBranding/Tile/TileColors.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ColorMath.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"

#include <array>
#include <cstdint>

namespace FeatureBranding {

namespace {

using corla::PaletteVariant;

// The table below fills these fields by position, so reordering them would silently move colours
// to other roles.
struct Fixed {
    std::uint32_t pageTop, pageBottom, value, track, neutralCapsule, neutralInk, attentionCapsule, attentionInk;
};

// Light, dark, light with increased contrast, dark with increased contrast.
constexpr std::array<Fixed, 4> fixedColours{{
    {0xF9F8FF, 0xEDEBFA, 0x1B1A24, 0xC9C7D8, 0xC9C7D8, 0x3F3E4B, 0x3D3B50, 0xFFFFFF},
    {0x2D2B44, 0x18171F, 0xF6F5FB, 0x4E4C66, 0x4E4C66, 0xE4E3EC, 0xE6E4F0, 0x17161F},
    {0xFFFFFF, 0xEFEEF9, 0x000000, 0xBDBBCC, 0xBDBBCC, 0x23222C, 0x262433, 0xFFFFFF},
    {0x1F1E2C, 0x0C0C12, 0xFFFFFF, 0x5C5A74, 0x5C5A74, 0xFFFFFF, 0xFFFFFF, 0x000000},
}};

QColor hex(std::uint32_t rgb)
{
    return corla::colorFromHex(rgb);
}

QColor chrome(corla::CorlaColor role, PaletteVariant variant, double extraOpacity = 1)
{
    const auto c = corla::hex(role, variant);
    // The role's own opacity is kept and scaled: an opacity of 0.5 with an extra 0.1 gives 0.05.
    return corla::colorFromHex(c.rgb, c.opacity * extraOpacity);
}

} // namespace

TileColors::TileColors(const DockTileContent& content, PaletteVariant variant)
{
    using corla::GlucoseColorRole;
    using corla::HexColor::shade;
    // The variant's number is the row index, so the rows must keep the enum's order, and
    // operator[] does not check the range.
    const Fixed& f = fixedColours[static_cast<std::size_t>(variant)];
    const bool dark = corla::isDark(variant);
    pageTop = hex(f.pageTop);
    pageBottom = hex(f.pageBottom);
    value = hex(f.value);
    track = hex(f.track);
    sash = chrome(corla::CorlaColor::accentFill, variant);
    hatching = chrome(corla::CorlaColor::accent, variant, dark ? 0.1 : 0.07);
    rimStrength = dark ? 0.8 : 0.5;

    if (const auto* status = std::get_if<DockTileContent::Status>(&content.badge)) {
        const auto role = [&](GlucoseColorRole r) { return corla::GlucosePalette::hex(r, status->status, variant); };
        if (status->status == corla::RangeStatus::urgentLow) {
            // An urgent low takes the whole page.
            const std::uint32_t surface = role(GlucoseColorRole::surface);
            const std::uint32_t ink = role(GlucoseColorRole::surfaceInk);
            pageTop = hex(surface);
            pageBottom = hex(shade(surface, ink, 0.08));
            capsuleTop = hex(shade(surface, ink, 0.26));
            capsuleBottom = hex(shade(surface, ink, 0.34));
            capsuleInk = hex(ink);
            value = hex(ink);
            rimStrength = 0.8;
            // Track, sash and hatching keep the defaults set above. Returning here keeps the
            // ordinary capsule colours from replacing the urgent ones.
            return;
        }
        const std::uint32_t fill = role(GlucoseColorRole::fill);
        const std::uint32_t ink = role(GlucoseColorRole::ink);
        // Lighter at the top, darker at the bottom.
        if (corla::WCAG::luminance(fill) > corla::WCAG::luminance(ink)) {
            capsuleTop = hex(shade(fill, ink, 0.08));
            capsuleBottom = hex(fill);
        } else {
            capsuleTop = hex(fill);
            capsuleBottom = hex(shade(fill, ink, 0.08));
        }
        capsuleInk = hex(ink);
        return;
    }

    // std::get throws for another alternative, so a new kind of badge needs its own branch before
    // this.
    const auto reason = std::get<DockTileContent::NotCurrent>(content.badge).reason;
    // Replaces the table's value colour whichever reason is handled below.
    value = chrome(corla::CorlaColor::outdatedValue, variant);
    if (reason == DockTileContent::Reason::needsAttention) {
        // What only the user can fix is drawn dark in light variants and light in dark ones.
        capsuleTop = hex(f.attentionCapsule);
        capsuleBottom = hex(shade(f.attentionCapsule, f.attentionInk, 0.05));
        capsuleInk = hex(f.attentionInk);
    } else {
        capsuleTop = hex(f.neutralCapsule);
        capsuleBottom = hex(shade(f.neutralCapsule, f.neutralInk, 0.05));
        capsuleInk = hex(f.neutralInk);
    }
}

} // namespace FeatureBranding
