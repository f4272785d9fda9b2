/*
 * Builds two reference pages: one for spacing, radii, type sizes, elevation and motion, the other
 * for the status and chrome colours. TokensGallery turns small static tables into grid rows and
 * arranges them in two columns. PaletteGallery picks a pair of palette variants from the render
 * context, then makes a StatusSwatch per glucose status and a NeutralSwatch per shown role. The
 * swatches look their colours up in the palette on each call, and their drawn and spoken forms use
 * the same lookups, so the two agree.
 */
#include "DesignCatalogue/Pages/GalleryTokens.h"

#include "CorlaDesign/Foundation/ColorMath.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Views/GlucoseValueView.h"
#include "CorlaDesign/Views/StatusChip.h"
#include "CorlaDesign/Views/TrendArrow.h"

namespace corla {

using namespace kit;

// The values come straight from the spacing constants, so bars and labels follow a change there;
// only the names are typed in.
std::vector<TokensGallery::SpacingRow> TokensGallery::spacingRows()
{
    return {{QStringLiteral("xxs"), Corla::Spacing::xxs}, {QStringLiteral("xs"), Corla::Spacing::xs},
        {QStringLiteral("s"), Corla::Spacing::s}, {QStringLiteral("m"), Corla::Spacing::m},
        {QStringLiteral("l"), Corla::Spacing::l}, {QStringLiteral("xl"), Corla::Spacing::xl},
        {QStringLiteral("xxl"), Corla::Spacing::xxl}, {QStringLiteral("xxxl"), Corla::Spacing::xxxl}};
}

// The descriptions are plain text and not derived from any animation, so a change to a motion has
// to be repeated here by hand.
std::vector<TokensGallery::MotionRow> TokensGallery::motionRows()
{
    return {{QStringLiteral("value"), QStringLiteral("spring 0.5 s, bounce 0.12"), QStringLiteral("numeric roll")},
        {QStringLiteral("arrow"), QStringLiteral("spring 0.7 s, bounce 0.28"), QStringLiteral("trend arrow turn")},
        {QStringLiteral("snappy"), QStringLiteral("snappy 0.22 s"), QStringLiteral("hover, chips")},
        {QStringLiteral("smooth"), QStringLiteral("smooth 0.35 s"), QStringLiteral("content changes")},
        {QStringLiteral("reduced"), QStringLiteral("ease 0.12 s crossfade"), QStringLiteral("Reduce Motion")}};
}

// There is no default case, so a compiler that checks enum switches can point out a size without a
// label. A value outside the enum falls through to an empty string.
QString TokensGallery::sizeLabel(GlucoseValueSize size)
{
    switch (size) {
    case GlucoseValueSize::hero:
        return QStringLiteral("Hero");
    case GlucoseValueSize::large:
        return QStringLiteral("Large");
    case GlucoseValueSize::medium:
        return QStringLiteral("Medium");
    case GlucoseValueSize::compact:
        return QStringLiteral("Compact");
    case GlucoseValueSize::menuBar:
        return QStringLiteral("Menu bar");
    }
    return {};
}

namespace {
// The cast drops the fraction instead of rounding: 17.5 becomes "17 pt".
QString points(double value) { return QStringLiteral("%1 pt").arg(static_cast<long long>(value)); }
} // namespace

El TokensGallery::body(const RenderContext&) const
{
    const Ink secondary = ink(ForegroundStyle::secondary);
    const CorlaFont caption = GalleryFont::style(TextStyle::caption);
    const CorlaFont mono = GalleryFont::monospaced(TextStyle::caption);

    std::vector<GridRow> spacing;
    // Bars are drawn at three times the token so that small steps can be told apart, while the
    // label gives the true value: a token of 8 gets a bar 24 wide marked "8 pt".
    for (const SpacingRow& row : spacingRows()) {
        spacing.push_back({{text(row.name, mono, secondary),
            fixed(roundedRect(1.5, ink(CorlaColor::accent)), 3 * row.points, 10),
            text(points(row.points), caption.withMonospacedDigits(), secondary)}});
    }
    GridSpec spacingSpec;
    spacingSpec.horizontalSpacing = 12;
    spacingSpec.verticalSpacing = 8;
    spacingSpec.alignment = HAlign::leading;

    // The three shapes are built from the inside out. Each radius is the outer one less the 8 pt
    // gap between them: 24 − 8 = 16, then 16 − 8 = 8. The label spells out these numbers, so
    // radii, paddings and text have to change together.
    const El inner = zstack(Alignment::center(),
        {roundedRect(8, ink(CorlaColor::accent, 0.18)),
            text(QStringLiteral("24 → 16 → 8 pt"), GalleryFont::style(TextStyle::caption, FontWeight::medium).withMonospacedDigits(),
                secondary)});
    const El middle = zstack(Alignment::center(), {roundedRect(16, ink(CorlaColor::inset)), padding(inner, 8)});
    // The hairline border comes last in the stack, over the card and the shapes inside it, and
    // repeats the card's radius of 24 so that the edges coincide.
    const El radii = fixed(zstack(Alignment::center(),
                               {roundedRect(24, ink(CorlaColor::card)), padding(middle, 8),
                                   roundedBorder(24, ink(CorlaColor::hairline))}),
        280, 150);

    const El left = fixed(vstack(HAlign::leading, 24,
                              {GallerySection{QStringLiteral("Spacing"), grid(spacingSpec, spacing)}.element(),
                                  GallerySection{QStringLiteral("Concentric radii"), radii}.element()}),
        300, std::nullopt, {HAlign::leading, VAlign::top});

    std::vector<El> sizes;
    // The same value, 112, is shown at each size without a status, so only the size differs. The
    // caption takes its number from valuePointSize and needs no edit when a size changes.
    for (GlucoseValueSize size : allGlucoseValueSizes) {
        sizes.push_back(vstack(HAlign::leading, 4,
            {view(GlucoseValueView(112, GlucoseUnit::mgdL, size, Freshness::fresh(), std::nullopt,
                 GlucoseValueStyle::neutral, false)),
                text(sizeLabel(size) + QStringLiteral(" · ") + points(valuePointSize(size)),
                    GalleryFont::style(TextStyle::caption2), secondary)}));
    }
    std::vector<El> tiles;
    const std::array<std::pair<QString, Corla::Elevation>, 3> elevations{
        std::pair{QStringLiteral("Flat"), Corla::Elevation::flat},
        std::pair{QStringLiteral("Raised"), Corla::Elevation::raised},
        std::pair{QStringLiteral("Floating"), Corla::Elevation::floating}};
    // The tiles are alike in size, radius and colour, which leaves the elevation as the only
    // difference between them.
    for (const auto& [label, elevation] : elevations) {
        tiles.push_back(onCard(fixed(text(label, GalleryFont::style(TextStyle::subheadline, FontWeight::medium)), 120, 56),
            CardSurface{12, CorlaColor::card, elevation}));
    }
    std::vector<GridRow> motion;
    for (const MotionRow& row : motionRows()) {
        motion.push_back({{text(row.token, GalleryFont::monospaced(TextStyle::caption, FontWeight::medium)),
            text(row.description, caption.withMonospacedDigits(), secondary), text(row.use, caption, secondary)}});
    }
    GridSpec motionSpec;
    motionSpec.horizontalSpacing = 16;
    motionSpec.verticalSpacing = 4;
    motionSpec.alignment = HAlign::leading;

    const El right = vstack(HAlign::leading, 24,
        {GallerySection{QStringLiteral("Glucose type · Manrope; proportional digits at display sizes, tabular below"),
             hstack(VAlign::bottom, 18, sizes)}
                .element(),
            GallerySection{QStringLiteral("Elevation"), padding(hstack(VAlign::center, 16, tiles), QMarginsF(0, 4, 0, 4))}
                .element(),
            GallerySection{QStringLiteral("Motion"), grid(motionSpec, motion)}.element()});

    return GalleryPage{QStringLiteral("Tokens"),
        QStringLiteral("An 8 pt grid, concentric radii, three elevations, five value sizes and short, purposeful motion."),
        hstack(VAlign::top, 32, {left, right})}
        .element();
}

// The mask drops anything above the lower 24 bits, and the padding keeps six digits: 0x80112233
// gives "#112233" and 0xFF gives "#0000FF".
QString hexText(std::uint32_t rgb) { return QString::asprintf("#%06X", rgb & 0xFFFFFFu); }

// Two decimals with the locale's own separator: 4.5 reads "4.50:1" in English and "4,50:1" in
// German.
QString ratioText(double ratio, const QLocale& locale) { return locale.toString(ratio, 'f', 2) + QStringLiteral(":1"); }

// Used for both the drawn headline and the spoken text. As in sizeLabel, a value outside the enum
// gives an empty string.
QString StatusSwatch::title(RangeStatus status)
{
    switch (status) {
    case RangeStatus::urgentLow:
        return QStringLiteral("Urgent low");
    case RangeStatus::low:
        return QStringLiteral("Low");
    case RangeStatus::inRange:
        return QStringLiteral("In range");
    case RangeStatus::high:
        return QStringLiteral("High");
    case RangeStatus::veryHigh:
        return QStringLiteral("Very high");
    }
    return {};
}

// Measures each colour against what it is drawn on: fill and text against the least favourable
// surface of the variant, ink against the fill beneath it. The last number in a row is the ratio
// to reach. Ink needs 3, but 4.5 for urgent low, so a ratio of 3.8 is above the limit for high and
// below it for urgent low. body and spokenText both read these rows.
std::vector<ContrastRow> StatusSwatch::contrastRows() const
{
    const std::uint32_t fill = GlucosePalette::hex(GlucoseColorRole::fill, status, variant);
    const std::uint32_t inkHex = GlucosePalette::hex(GlucoseColorRole::ink, status, variant);
    const std::uint32_t textHex = GlucosePalette::hex(GlucoseColorRole::text, status, variant);
    return {{QStringLiteral("Fill"), WCAG::worstAgainstSurfaces(fill, variant), 3},
        {QStringLiteral("Ink"), WCAG::contrast(inkHex, fill), status == RangeStatus::urgentLow ? 4.5 : 3},
        {QStringLiteral("Text"), WCAG::worstAgainstSurfaces(textHex, variant), 4.5}};
}

namespace {
/// The band of a status in the standard range, in mg/dL, as the card prints it.
QString bandText(RangeStatus status, const QLocale& locale)
{
    return GlucoseText::band(status, TargetRange::standard, GlucoseUnit::mgdL, locale) + QStringLiteral(" mg/dL");
}
} // namespace

QString StatusSwatch::spokenText(const RenderContext& context) const
{
    const QLocale& locale = context.locale;
    QStringList parts{title(status), bandText(status, locale),
        QStringLiteral("fill ") + hexText(GlucosePalette::hex(GlucoseColorRole::fill, status, variant))};
    for (const ContrastRow& row : contrastRows()) {
        // The four values go in through a single arg call, so a percent sign inside one of them is
        // not taken for a placeholder.
        parts << QStringLiteral("%1 %2 to 1, %3 %4 to 1")
                     .arg(row.label, locale.toString(row.ratio, 'f', 2),
                         row.passes() ? QStringLiteral("meets") : QStringLiteral("below"),
                         locale.toString(row.threshold));
    }
    return parts.join(QStringLiteral(", "));
}

// Stacks a colour block, titles, a status chip, the contrast table and two rows for the remaining
// colours. Apart from the Increase Contrast row, the colours looked up here come from the card's
// normal variant.
El StatusSwatch::body(const RenderContext& context) const
{
    // The variant is a parameter so that the same lookup serves the normal colours and the
    // increased-contrast dots further down.
    const auto hex = [this](GlucoseColorRole role, PaletteVariant v) { return GlucosePalette::hex(role, status, v); };
    const QColor fill = colorFromHex(hex(GlucoseColorRole::fill, variant));
    const QColor inkColor = colorFromHex(hex(GlucoseColorRole::ink, variant));
    const QColor textColor = colorFromHex(hex(GlucoseColorRole::text, variant));
    const std::uint32_t surfaceHex = hex(GlucoseColorRole::surface, variant);
    const QColor surfaceInk = colorFromHex(hex(GlucoseColorRole::surfaceInk, variant));
    const Ink secondary = ink(ForegroundStyle::secondary);
    const CorlaFont caption2 = GalleryFont::style(TextStyle::caption2);

    // The arrow and the hex text below are drawn in the ink colour over the fill, the same pairing
    // that the Ink row of the table measures.
    const El arrowCorner = zstack({HAlign::trailing, VAlign::top},
        {roundedRect(12, ink(fill)),
            padding(fixed(view(TrendArrowView{TrendArrow::rising, 0.13, inkColor}), 26, 26), 12)});
    FrameSpec blockSpec;
    // The block has a fixed height of 92 and stretches to the width the card gives it.
    blockSpec.height = 92;
    blockSpec.maxWidth = true;
    const El block = frame(zstack({HAlign::leading, VAlign::bottom},
                               {arrowCorner,
                                   padding(text(hexText(hex(GlucoseColorRole::fill, variant)),
                                               GalleryFont::monospaced(TextStyle::caption2, FontWeight::medium),
                                               ink(withOpacity(inkColor, 0.85))),
                                       10)}),
        blockSpec);

    const El titles = vstack(HAlign::leading, 2,
        {text(title(status), GalleryFont::style(TextStyle::headline), ink(textColor)),
            text(bandText(status, context.locale), GalleryFont::style(TextStyle::caption).withMonospacedDigits(), secondary)});

    std::vector<GridRow> ratios;
    const CorlaFont ratioFont = GalleryFont::style(TextStyle::caption).withMonospacedDigits();
    const CorlaFont markFont = GalleryFont::style(TextStyle::caption2, FontWeight::bold);
    // The mark depends on the same passes() result that spokenText turns into "meets" or "below".
    for (const ContrastRow& row : contrastRows()) {
        ratios.push_back({{text(row.label, ratioFont, secondary), text(ratioText(row.ratio, context.locale), ratioFont),
            symbol(row.passes() ? "checkmark" : "xmark", markFont.pointSize, secondary)}});
    }
    GridSpec ratioSpec;
    ratioSpec.horizontalSpacing = 8;
    ratioSpec.verticalSpacing = 3;
    ratioSpec.alignment = HAlign::leading;

    // The only place that uses the increased variant: two dots, first its fill and then its text
    // colour.
    const El increasedRow = hstack(VAlign::center, 8,
        {fixed(circle(ink(colorFromHex(hex(GlucoseColorRole::fill, increased)))), 14, 14),
            fixed(circle(ink(colorFromHex(hex(GlucoseColorRole::text, increased)))), 14, 14),
            text(QStringLiteral("Increase Contrast"), caption2, secondary)});

    FrameSpec surfaceSpec;
    surfaceSpec.height = 24;
    surfaceSpec.maxWidth = true;
    // The spacer pushes the hex text to the far end of the strip. Arrow, label and hex text share
    // the surface ink, so the strip shows that colour on the surface it belongs to.
    const El surfaceRow = background(
        frame(padding(hstack(VAlign::center, 4,
                          {fixed(view(TrendArrowView{TrendArrow::stable, 0.13, surfaceInk}), 11, 11),
                              text(QStringLiteral("Surface"), GalleryFont::style(TextStyle::caption2, FontWeight::semibold),
                                  ink(surfaceInk)),
                              spacer(), text(hexText(surfaceHex), GalleryFont::monospaced(TextStyle::caption2), ink(surfaceInk))}),
                  QMarginsF(8, 0, 8, 0)),
            surfaceSpec),
        [surfaceHex](QPainter& p, const QRectF& r, const RenderContext&) {
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(SurfaceShape::roundedRectangle(8).path(r), colorFromHex(surfaceHex));
        });

    // Lets the card take the width it is offered, with its content held at the top left.
    FrameSpec wide;
    wide.maxWidth = true;
    wide.alignment = {HAlign::leading, VAlign::top};
    return onCard(frame(padding(vstack(HAlign::leading, 12,
                                    {block, titles, view(StatusChip(StatusChipKind::glucose(status), StatusChip::Size::small)),
                                        grid(ratioSpec, ratios), horizontalDivider(), increasedRow, surfaceRow}),
                            12),
                      wide),
        CardSurface{18, CorlaColor::card, Corla::Elevation::flat});
}

// Names more roles than the palette page shows, so a role can be added to shownRoles without a
// change here.
QString NeutralSwatch::title(CorlaColor role)
{
    switch (role) {
    case CorlaColor::window:
        return QStringLiteral("Window");
    case CorlaColor::card:
        return QStringLiteral("Card");
    case CorlaColor::inset:
        return QStringLiteral("Inset");
    case CorlaColor::solidGlass:
        return QStringLiteral("Solid glass");
    case CorlaColor::popover:
        return QStringLiteral("Popover");
    case CorlaColor::hairline:
        return QStringLiteral("Hairline");
    case CorlaColor::grid:
        return QStringLiteral("Grid");
    case CorlaColor::accent:
        return QStringLiteral("Accent");
    case CorlaColor::accentFill:
        return QStringLiteral("Accent fill");
    case CorlaColor::neutralFill:
        return QStringLiteral("Neutral badge");
    case CorlaColor::neutralInk:
        return QStringLiteral("Neutral ink");
    case CorlaColor::outdatedValue:
        return QStringLiteral("Outdated value");
    }
    return {};
}

// Only the RGB part is spoken; the opacity of a translucent role is not mentioned.
QString NeutralSwatch::spokenText() const { return title(role) + QStringLiteral(", ") + hexText(hex(role, variant).rgb); }

// The chip is painted with the role's opacity, while the hex text beneath gives the RGB part
// alone, so a translucent role can look different from its printed value. The hairline border
// keeps a chip visible when its colour is close to the background.
El NeutralSwatch::body(const RenderContext&) const
{
    const HexWithOpacity value = hex(role, variant);
    FrameSpec chipSpec;
    chipSpec.height = 44;
    chipSpec.maxWidth = true;
    FrameSpec wide;
    wide.maxWidth = true;
    wide.alignment = {HAlign::leading, VAlign::top};
    return frame(vstack(HAlign::leading, 8,
                     {frame(zstack(Alignment::center(),
                                {roundedRect(10, ink(colorFromHex(value.rgb, value.opacity))),
                                    roundedBorder(10, ink(CorlaColor::hairline))}),
                          chipSpec),
                         text(title(role), GalleryFont::style(TextStyle::caption, FontWeight::semibold)),
                         text(hexText(value.rgb), GalleryFont::monospaced(TextStyle::caption2),
                             ink(ForegroundStyle::secondary))}),
        wide);
}

// Eight of the twelve roles that NeutralSwatch can name, in display order. Popover, hairline, grid
// and neutral ink are left out.
std::vector<CorlaColor> PaletteGallery::shownRoles()
{
    return {CorlaColor::accent, CorlaColor::accentFill, CorlaColor::window, CorlaColor::card, CorlaColor::inset,
        CorlaColor::solidGlass, CorlaColor::neutralFill, CorlaColor::outdatedValue};
}

// Returns the normal variant first and its increased-contrast partner second, both for the same
// light or dark appearance. body unpacks the pair by position, so the order matters.
std::pair<PaletteVariant, PaletteVariant> PaletteGallery::variants(const RenderContext& context)
{
    return context.isDark() ? std::pair(PaletteVariant::dark, PaletteVariant::darkIncreasedContrast)
                            : std::pair(PaletteVariant::light, PaletteVariant::lightIncreasedContrast);
}

El PaletteGallery::body(const RenderContext& context) const
{
    const auto [normal, increased] = variants(context);
    std::vector<El> cards;
    for (RangeStatus status : allRangeStatuses) {
        const StatusSwatch card(status, normal, increased);
        // The card is captured by value because the loop variable is gone by the time the text is
        // asked for. The context arrives with that request, so the numbers are formatted for the
        // locale in force then.
        cards.push_back(readAs(embed(card), [card](const RenderContext& c) { return card.spokenText(c); }));
    }
    std::vector<El> chips;
    for (CorlaColor role : shownRoles()) {
        const NeutralSwatch chip(role, normal);
        // A neutral chip's text holds no localised numbers, so the context is ignored here.
        chips.push_back(readAs(embed(chip), [chip](const RenderContext&) { return chip.spokenText(); }));
    }
    return GalleryPage{QStringLiteral("Glucose Status Palette"),
        QStringLiteral("Consensus bands with AGP hues, tuned in OKLCH. Ratios are WCAG 2.2, measured live against the "
                       "worst of the window, card and inset surfaces."),
        vstack(HAlign::leading, 24,
            {hstack(VAlign::top, 12, cards),
                GallerySection{QStringLiteral("Chrome · one restrained accent, everything else neutral"),
                    hstack(VAlign::center, 12, chips)}
                    .element()})}
        .element();
}

} // namespace corla
