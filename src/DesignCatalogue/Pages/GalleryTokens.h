#pragma once

// The tokens page (spacing, radii, value sizes, elevations, motion) and the palette page
// (status colours with live contrast ratios, chrome colours).

#include "CorlaCore/TargetRange.h"
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/PaletteVariant.h"
#include "DesignCatalogue/Support/GallerySupport.h"

#include <vector>

namespace corla {

struct TokensGallery : GalleryView<TokensGallery> {
    struct SpacingRow {
        QString name;
        double points;
    };
    struct MotionRow {
        QString token;
        QString description;
        QString use;
    };
    static std::vector<SpacingRow> spacingRows();
    static std::vector<MotionRow> motionRows();
    /// "Hero", "Large", … for a value size.
    static QString sizeLabel(GlucoseValueSize size);

    kit::El body(const RenderContext& context) const;
};

/// One contrast figure of a status card: what is measured, the ratio, and the ratio it must
/// reach. Passing is decided on the ratio itself, not on the two decimals printed.
struct ContrastRow {
    QString label;
    double ratio = 1;
    double threshold = 3;
    bool passes() const { return ratio >= threshold; }
};

/// "#0A1B2C": six upper-case hexadecimal digits.
QString hexText(std::uint32_t rgb);
/// "4.50:1" in the locale's decimal separator.
QString ratioText(double ratio, const QLocale& locale);

struct StatusSwatch : GalleryView<StatusSwatch> {
    RangeStatus status = RangeStatus::inRange;
    PaletteVariant variant = PaletteVariant::light;
    PaletteVariant increased = PaletteVariant::lightIncreasedContrast;

    StatusSwatch(RangeStatus status, PaletteVariant variant, PaletteVariant increased)
        : status(status), variant(variant), increased(increased)
    {
    }
    static QString title(RangeStatus status);
    /// "Fill", "Ink" and "Text", measured now from the palette.
    std::vector<ContrastRow> contrastRows() const;
    /// What a screen reader says for the whole card: the status, its band, the fill and each
    /// ratio with whether it meets its threshold, decided as the printed mark is.
    QString spokenText(const RenderContext& context) const;
    kit::El body(const RenderContext& context) const;
};

struct NeutralSwatch : GalleryView<NeutralSwatch> {
    CorlaColor role = CorlaColor::card;
    PaletteVariant variant = PaletteVariant::light;

    NeutralSwatch(CorlaColor role, PaletteVariant variant) : role(role), variant(variant) {}
    static QString title(CorlaColor role);
    /// The role's name and its colour, as printed.
    QString spokenText() const;
    kit::El body(const RenderContext& context) const;
};

struct PaletteGallery : GalleryView<PaletteGallery> {
    /// The chrome roles the page shows, in order.
    static std::vector<CorlaColor> shownRoles();
    /// The normal and increased-contrast variants the page uses in a colour scheme.
    static std::pair<PaletteVariant, PaletteVariant> variants(const RenderContext& context);
    kit::El body(const RenderContext& context) const;
};

} // namespace corla
