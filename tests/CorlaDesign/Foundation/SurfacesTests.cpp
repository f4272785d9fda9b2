/*
 * Checks the surfaces from two sides: the context they hand to their content, and the pixels they
 * leave in an offscreen image. Block serves both, since it paints one flat colour and reports the
 * context it received as text. Most drawing tests use transparent content so that the surface's
 * own fill, border or shadow can be sampled. Other tests ask layout, shape and colour functions
 * directly, without drawing.
 */
#include "CorlaDesign/Foundation/ColorMath.h"
#include "CorlaDesign/Foundation/ColorStyles.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "CorlaDesign/Foundation/Surfaces.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace corla;

namespace {

// A block of one colour that reports what it sees of its surroundings.
struct Block {
    QSizeF size{40, 20};
    // Tests pass a transparent colour when the surface underneath is what they want to sample.
    QColor color = Qt::blue;

    QSizeF sizeThatFits(const RenderContext&) const { return size; }
    void paint(QPainter& p, const QRectF& r, const RenderContext&) const { p.fillRect(r, color); }
    // The value lists, in order, the glass flag, the card row flag, the surface radius or "none",
    // and the variant for status colours. Flags print as 0 or 1, so content in dark glass of
    // radius 20 reads "1 0 20 darkIncreasedContrast".
    AccessibleText accessibility(const RenderContext& c) const
    {
        return {QStringLiteral("block"),
                QStringLiteral("%1 %2 %3 %4")
                    .arg(c.isOnGlass)
                    .arg(c.fillsCardRow)
                    .arg(c.surfaceRadius ? QString::number(*c.surfaceRadius) : QStringLiteral("none"))
                    .arg(QString::fromUtf8(rawValue(c.statusVariant()).data()))};
    }
};

// The fixed moment keeps results independent of the clock. Transparency stays on unless a test
// asks for the opaque fallback.
RenderContext context(PaletteVariant v, bool reduceTransparency = false)
{
    RenderContext c = RenderContext::forVariant(v);
    c.reduceTransparency = reduceTransparency;
    c.now = 0;
    return c;
}

// Takes points and converts them with the image's pixel ratio, cutting off fractions: at a ratio
// of 2, the point (0.2, 0.2) reads the corner pixel (0, 0).
QRgb at(const QImage& image, double x, double y)
{
    const double r = image.devicePixelRatio();
    return image.pixel(static_cast<int>(x * r), static_cast<int>(y * r));
}

} // namespace

TEST(Surfaces, WhatContentSeesInsideEachSurface)
{
    const RenderContext dark = context(PaletteVariant::dark);
    const Block block;
    EXPECT_EQ(block.accessibility(dark).value, "0 0 none dark") << "outside any surface: the defaults";

    // Glass changes three things for its content: the flag, the radius and the status variant,
    // which moves to increased contrast.
    const Glass glass{block, GlassSurface::withCornerRadius(20)};
    EXPECT_EQ(glass.accessibility(dark).value, "1 0 20 darkIncreasedContrast");
    const Glass shaped{block, GlassSurface::inShape(SurfaceShape::capsule())};
    EXPECT_EQ(shaped.accessibility(dark).value, "1 0 none darkIncreasedContrast") << "no radius from a plain shape";
    // With transparency reduced the radius is still passed on, but the flag and the status variant
    // stay as they were outside.
    EXPECT_EQ(glass.accessibility(context(PaletteVariant::dark, true)).value, "0 0 20 dark")
        << "the opaque fallback is not glass";

    // The innermost surface decides: the card's radius 14 replaces the glass's 24, and the status
    // variant returns to plain dark.
    const Glass cardOnGlass{Card<Block>{block, CardSurface{14}}, GlassSurface::withCornerRadius(24)};
    EXPECT_EQ(cardOnGlass.accessibility(dark).value, "0 0 14 dark") << "a card ends the glass context";
    // A variant that already has increased contrast is its own status variant.
    EXPECT_EQ(context(PaletteVariant::lightIncreasedContrast).statusVariant(), PaletteVariant::lightIncreasedContrast);
}

TEST(Surfaces, CardFillLiftShadowsAndBorderByScheme)
{
    const CardSurface floating{18, CorlaColor::card, Corla::Elevation::floating};
    // The lift belongs to the dark scheme, so light yields no value at all rather than zero. In
    // dark it grows with elevation, from 0.035 when raised to 0.07 when floating.
    EXPECT_EQ(floating.liftOpacity(context(PaletteVariant::light)), std::nullopt);
    EXPECT_FALSE(floating.shadows(context(PaletteVariant::light)).empty());
    EXPECT_EQ(floating.liftOpacity(context(PaletteVariant::dark)), 0.07);
    EXPECT_EQ((CardSurface{18, CorlaColor::card, Corla::Elevation::raised}.liftOpacity(context(PaletteVariant::dark))),
              0.035);
    const CardSurface flat{18, CorlaColor::card, Corla::Elevation::flat};
    EXPECT_EQ(flat.liftOpacity(context(PaletteVariant::dark)), std::nullopt);
    EXPECT_TRUE(flat.shadows(context(PaletteVariant::dark)).empty());

    // Drawn: the card colour inside, untouched pixels outside a flat card.
    const Card<Block> card{Block{{100, 60}, Qt::transparent}, flat};
    // The content is transparent, so the middle of the image shows the card's own fill.
    const QImage image = OffscreenRenderer::render(card, context(PaletteVariant::light), 2);
    EXPECT_EQ(image.size(), QSize(200, 120));
    EXPECT_EQ(at(image, 50, 30), color(CorlaColor::card, PaletteVariant::light).rgba());
    EXPECT_EQ(qAlpha(at(image, 0.2, 0.2)), 0) << "the corner is round and casts no shadow";
}

// The hairline is stroked inside the edge: it never makes the surface bigger, and it is
// 1 pt wide under increased contrast.
TEST(Surfaces, HairlineBorderStaysInsideTheEdge)
{
    for (PaletteVariant v : {PaletteVariant::light, PaletteVariant::lightIncreasedContrast}) {
        const RenderContext c = context(v);
        const Card<Block> card{Block{{100, 60}, Qt::transparent}, CardSurface{12}};
        // At 4× the expected widths become whole pixels: 0.5 pt gives 2 and 1 pt gives 4. Row 120
        // is half of the 240 pixel height, well away from the round corners.
        const QImage image = OffscreenRenderer::render(card, c, 4, QSizeF(100, 60));
        EXPECT_EQ(image.size(), QSize(400, 240));
        // Along the middle of the left edge: border pixels, then the card's fill.
        const QColor fill = color(CorlaColor::card, v);
        int borderPixels = 0;
        // Twelve pixels are 3 pt, enough to pass the widest border and reach the fill. A blended
        // pixel would also count as border, so the exact count requires crisp edges too.
        for (int x = 0; x < 12; ++x) {
            const QColor p = QColor::fromRgba(image.pixel(x, 120));
            if (p != fill) {
                ++borderPixels;
            }
        }
        EXPECT_EQ(borderPixels, isIncreasedContrast(v) ? 4 : 2) << rawValue(v);
        EXPECT_DOUBLE_EQ(hairlineWidth(c), isIncreasedContrast(v) ? 1.0 : 0.5);
    }
}

TEST(Surfaces, GlassIsTranslucentUnlessTransparencyIsReduced)
{
    const Glass glass{Block{{80, 40}, Qt::transparent}, GlassSurface::withCornerRadius(14, QColor(Qt::red))};
    const QImage clear = OffscreenRenderer::render(glass, context(PaletteVariant::light), 1);
    const QImage solid = OffscreenRenderer::render(glass, context(PaletteVariant::light, true), 1);
    EXPECT_LT(qAlpha(clear.pixel(40, 30)), 255);
    EXPECT_EQ(qAlpha(solid.pixel(40, 30)), 255);
    // The fallback is the solid glass colour with the tint at 12 %.
    const QColor expected = color(CorlaColor::solidGlass, PaletteVariant::light);
    const QColor drawn = QColor::fromRgb(solid.pixel(40, 30));
    // Pure red adds 255 × 0.12 = 30.6 to the red channel and nothing to green, which is why green
    // is only scaled by 0.88. The tolerance of 2 allows for rounding to whole channel values.
    EXPECT_NEAR(drawn.red(), expected.red() * 0.88 + 255 * 0.12, 2);
    EXPECT_NEAR(drawn.green(), expected.green() * 0.88, 2);
}

// Another window's text must not be read through glass: laid over black and over white, the
// glass differs by no more than 1.05:1, and it is no denser than that asks.
TEST(Surfaces, NothingBehindGlassCanBeRead)
{
    // The arithmetic, against figures worked out by hand from the WCAG formula.
    EXPECT_DOUBLE_EQ(glassGhostContrast(0xF7F7F9, 1), 1);
    // With no glass the two backdrops show unchanged, and black against white is (1 + 0.05) / (0 +
    // 0.05) = 21.
    EXPECT_NEAR(glassGhostContrast(0xF7F7F9, 0), 21, 1e-9) << "no glass: black against white";
    // At 0.8 a channel of 0xF7 (247) becomes 197.6 over black and 248.6 over white; the contrast
    // is taken between those two results.
    EXPECT_NEAR(glassGhostContrast(0xF7F7F9, 0.8), 1.622, 0.002) << "the light glass as it was";
    EXPECT_NEAR(glassGhostContrast(0x2C2C2E, 0.9), 1.446, 0.002) << "the dark glass as it was";
    for (std::uint32_t glass : {0xF7F7F9u, 0x2C2C2Eu, 0x000000u, 0xFFFFFFu, 0x808080u}) {
        SCOPED_TRACE(glass);
        // Tested from both sides: the returned opacity keeps within the limit, while 0.01 less
        // already breaks it. The list includes pure black and pure white as extremes.
        const double opacity = glassOpacityHidingBackdrop(glass);
        EXPECT_LE(glassGhostContrast(glass, opacity), glassGhostContrastLimit);
        EXPECT_GT(glassGhostContrast(glass, opacity - 0.01), glassGhostContrastLimit) << "denser than it must be";
    }

    // What is painted: the body (with a tint, and without) over a black and a white backdrop,
    // in every appearance, below the light that falls on its upper half.
    for (PaletteVariant variant : {PaletteVariant::light, PaletteVariant::dark, PaletteVariant::lightIncreasedContrast,
                                   PaletteVariant::darkIncreasedContrast}) {
        for (std::optional<QColor> tint : {std::optional<QColor>(), std::optional<QColor>(QColor(Qt::red))}) {
            SCOPED_TRACE(rawValue(variant).data());
            const Glass glass{Block{{80, 40}, Qt::transparent}, GlassSurface::withCornerRadius(14, tint)};
            const QImage drawn = OffscreenRenderer::render(glass, context(variant), 1);
            // Lays the finished glass image over an opaque backdrop and returns the blended colour
            // at (40, 34), low in the 40 pixel height. The painter is ended before the pixel is
            // read.
            const auto over = [&drawn](QColor backdrop) {
                QImage out(drawn.size(), QImage::Format_RGB32);
                out.fill(backdrop);
                QPainter p(&out);
                p.drawImage(0, 0, drawn);
                p.end();
                return out.pixel(40, 34) & 0xFFFFFFu;
            };
            EXPECT_LE(WCAG::contrast(over(Qt::black), over(Qt::white)), glassGhostContrastLimit);
        }
    }
}

TEST(Surfaces, CardRowMakesCardsEquallyTall)
{
    const RenderContext c = context(PaletteVariant::light);
    const Card<Block> shortCard{Block{{40, 20}, Qt::blue}, CardSurface{12}};
    const Card<Block> tallCard{Block{{40, 70}, Qt::green}, CardSurface{12}};
    const Block loose{{30, 10}, Qt::red};
    // Mixes two cards of different heights with a plain view, since the row treats them
    // differently. The tallest item, at 70, sets the row's height.
    const CardRow row{CardRow::Alignment::center, 8, {shortCard, tallCard, loose}};

    EXPECT_EQ(row.sizeThatFits(c), QSizeF(40 + 8 + 40 + 8 + 30, 70));
    const auto rects = row.layout(QRectF(0, 0, 126, 70), c);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], QRectF(0, 0, 40, 70)) << "the short card reaches the row's height";
    EXPECT_EQ(rects[1], QRectF(48, 0, 40, 70));
    // The x position is 40 + 8 + 40 + 8 = 96, and centring a height of 10 in 70 gives y = 30.
    EXPECT_EQ(rects[2], QRectF(96, 30, 30, 10)) << "a view that is not a card keeps its height";

    const QImage image = OffscreenRenderer::render(row, c, 1);
    // The card is stretched but its content is not: the blue block ends at y = 20, so y = 10 hits
    // the block and y = 50 the fill below it.
    EXPECT_EQ(image.pixel(20, 10), QColor(Qt::blue).rgba()) << "the short card's content at the top";
    EXPECT_EQ(image.pixel(20, 50), color(CorlaColor::card, PaletteVariant::light).rgba()) << "then card";

    // A card nested inside a card of the row is not stretched.
    const Card<Card<Block>> nested{Card<Block>{Block{{40, 20}, Qt::blue}, CardSurface{8}}, CardSurface{12}};
    const CardRow nestedRow{CardRow::Alignment::top, 8, {nested, tallCard}};
    const QImage nestedImage = OffscreenRenderer::render(nestedRow, c, 1);
    EXPECT_EQ(nestedImage.pixel(20, 40), color(CorlaColor::card, PaletteVariant::light).rgba())
        << "below the inner card lies the outer card's fill";

    // Outside a row the same card keeps its own height.
    EXPECT_EQ(shortCard.sizeThatFits(c).height(), 20);
    // Stretching depends on the context a row passes down, and this context did not come from a
    // row.
    EXPECT_FALSE(shortCard.stretchesVertically(c));
}

TEST(Surfaces, ShadowsFallOutsideTheCardBelowIt)
{
    const Card<Block> card{Block{{60, 40}, Qt::transparent}, CardSurface{12, CorlaColor::card, Corla::Elevation::floating}};
    // The canvas is larger than the card to leave room for the shadow. The card covers y from 30
    // to 70, so the samples lie 8 below it and 6 above it.
    QImage image = OffscreenRenderer::canvas(QSizeF(140, 120), 1, Qt::white);
    QPainter painter(&image);
    OffscreenRenderer::preparePainter(painter);
    card.paint(painter, QRectF(40, 30, 60, 40), context(PaletteVariant::light));
    painter.end();
    const int below = qGray(image.pixel(70, 78));
    const int above = qGray(image.pixel(70, 24));
    EXPECT_LT(below, 250) << "the shadow falls below the card";
    EXPECT_LT(below, above) << "offset downwards";
    EXPECT_EQ(image.pixel(5, 5), QColor(Qt::white).rgba()) << "far away nothing";
}

// A shadow without offset around a rectangle, at 1× and 2×: the same on every side and
// mirror-even, full deep inside, fading steadily through half at the edge, and nothing
// farther out than its reach (three box radii: 12 pt for a blur radius of 8).
TEST(Surfaces, ShadowBlurIsSymmetricSoftAndBounded)
{
    // Centred on the 108 × 84 canvas with 24 pt on each side. The mirror test needs the centring,
    // and the margin is twice the reach, so shading that strays too far still lands on the canvas.
    const QRectF shape(24, 24, 60, 36);
    const double reach = 12;
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        QImage image = OffscreenRenderer::canvas(QSizeF(108, 84), scale, Qt::transparent);
        QPainter painter(&image);
        OffscreenRenderer::preparePainter(painter);
        QPainterPath path;
        path.addRect(shape);
        // Full opacity and no offset, so alpha can run up to 255 and any unevenness comes from the
        // blur itself.
        paintShadows(painter, path, {Corla::Shadow{1.0, 8, 0, 0}});
        painter.end();

        const int w = image.width();
        const int h = image.height();
        const auto alpha = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
        int uneven = 0;
        int beyondReach = 0;
        const QRectF reached = shape.adjusted(-reach, -reach, reach, reach);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uneven += alpha(x, y) != alpha(w - 1 - x, y) || alpha(x, y) != alpha(x, h - 1 - y);
                // Uses the pixel's centre in points, so a pixel that merely touches the limit is
                // judged by where its middle lies.
                const QPointF centre((x + 0.5) / scale, (y + 0.5) / scale);
                beyondReach += !reached.contains(centre) && alpha(x, y) != 0;
            }
        }
        EXPECT_EQ(uneven, 0) << "mirror-even left to right and top to bottom";
        EXPECT_EQ(beyondReach, 0) << "pixels shaded beyond the reach";

        // Across the middle of the left side and of the top side, from deep inside outwards.
        const int depth = static_cast<int>(reach * scale) + 1;
        const int left = static_cast<int>(shape.left() * scale);
        const int top = static_cast<int>(shape.top() * scale);
        std::vector<int> acrossLeft;
        std::vector<int> acrossTop;
        // Walks outwards one pixel at a time. At 1× the left edge is at 24: k = 0 reads x = 36, k
        // = 12 reads 24, the first pixel inside, k = 13 reads 23, the first outside, and the last,
        // k = 27, reads 9, beyond the reach.
        for (int k = 0; k < 2 * depth + 2; ++k) {
            acrossLeft.push_back(alpha(left + depth - 1 - k, h / 2));
            acrossTop.push_back(alpha(w / 2, top + depth - 1 - k));
        }
        EXPECT_EQ(acrossLeft, acrossTop) << "the same falloff on every side";
        EXPECT_EQ(acrossLeft.front(), 255) << "full deep inside";
        // Read backwards the values must never fall, which means that alpha never rises on the way
        // out.
        EXPECT_TRUE(std::is_sorted(acrossLeft.rbegin(), acrossLeft.rend())) << "fades without a ripple";
        const int inside = acrossLeft[static_cast<std::size_t>(depth - 1)];
        const int outside = acrossLeft[static_cast<std::size_t>(depth)];
        // An even blur of a straight edge gives two pixels at equal distance from it alphas that
        // add up to full. The tolerance of 6 leaves room for rounding.
        EXPECT_NEAR(inside + outside, 255, 6) << "half at the edge: " << inside << " and " << outside;
        // A third of the reach is 4 pt, so this reads index 17 at 1× and 33 at 2×.
        EXPECT_GT(acrossLeft[static_cast<std::size_t>(depth + reach / 3 * scale)], 0) << "soft well past the edge";
        EXPECT_EQ(acrossLeft.back(), 0);
    }
}

TEST(ContinuousCorners, SmoothCornersStayInsideTheRectangle)
{
    const QRectF r(10, 10, 200, 100);
    const QPainterPath path = continuousRoundedRect(r, 18);
    // The smooth curve must neither overshoot the rectangle nor fall short of its sides.
    EXPECT_EQ(path.boundingRect(), r);
    EXPECT_TRUE(path.contains(QPointF(110, 60)));
    EXPECT_FALSE(path.contains(QPointF(11, 11)));
    // Straight edges between the corners; a radius too large for the smooth curve becomes
    // a capsule rather than corners that overlap.
    EXPECT_TRUE(path.contains(QPointF(10.2, 60)));
    // A radius of 500 is far more than half the 100 pt height, yet the shape still fills the same
    // rectangle.
    EXPECT_EQ(continuousRoundedRect(r, 500).boundingRect(), r);
    EXPECT_TRUE(continuousRoundedRect(r, 0).contains(QPointF(10.2, 10.2))) << "radius 0: square corners";
    const QPainterPath pill = capsule(QRectF(0, 0, 60, 20));
    EXPECT_TRUE(pill.contains(QPointF(30, 10)));
    // The end caps have a radius of 10 around (10, 10). The point (1, 1) is about 12.7 away from
    // that centre, so it falls outside.
    EXPECT_FALSE(pill.contains(QPointF(1, 1)));
    EXPECT_EQ(pill.boundingRect(), QRectF(0, 0, 60, 20));
}

TEST(Surfaces, BandColoursTurnToIncreasedContrastOnGlassWhileChromeAndTintDoNot)
{
    const RenderContext dark = context(PaletteVariant::dark);
    const GlucoseStatusStyle fill{RangeStatus::inRange, GlucoseColorRole::fill};
    // Takes the context that glass would give its content and resolves colours with it directly,
    // so no drawing is involved.
    const RenderContext onGlass = GlassSurface::withCornerRadius(20).contentContext(dark);
    EXPECT_EQ(fill.resolve(dark), QColor(0x52, 0xD9, 0x82));
    EXPECT_EQ(fill.resolve(onGlass), QColor(0x61, 0xE6, 0x8F));

    const CorlaColorStyle card{CorlaColor::neutralInk};
    EXPECT_EQ(card.resolve(onGlass), QColor(0xAE, 0xAE, 0xB2)) << "the chrome keeps the plain variant";
    EXPECT_EQ(corlaTint(onGlass, CorlaColor::accentFill).tint, QColor(0x68, 0x64, 0xE5));
}

TEST(Surfaces, ElevatedContentCastsItsOwnShadow)
{
    // A small dot in the middle: its floating shadow spreads below it; a flat one has none.
    struct Dot {
        // Only the dot is painted, not the frame: it covers y from 40 to 60 in a 100 pt square.
        // The sample at (50, 70) is therefore still inside the frame, and only a shadow cast by
        // the drawn shape can colour it.
        QSizeF sizeThatFits(const RenderContext&) const { return {100, 100}; }
        void paint(QPainter& p, const QRectF& r, const RenderContext&) const
        {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::red);
            p.drawEllipse(r.center(), 10, 10);
        }
        AccessibleText accessibility(const RenderContext&) const { return {}; }
    };
    const RenderContext light = context(PaletteVariant::light);
    const QImage floating = OffscreenRenderer::render(Elevated<Dot>{Dot{}, Corla::Elevation::floating}, light, 1);
    const QImage flat = OffscreenRenderer::render(Elevated<Dot>{Dot{}, Corla::Elevation::flat}, light, 1);
    EXPECT_GT(qAlpha(floating.pixel(50, 70)), 0) << "below the dot";
    EXPECT_EQ(qAlpha(flat.pixel(50, 70)), 0);
    // Alpha is tested separately above, so this looks at the shadow's colour alone, however faint
    // it is.
    EXPECT_EQ(qGray(floating.pixel(50, 70)), 0) << "a black shadow";
    EXPECT_EQ(floating.pixel(50, 50), QColor(Qt::red).rgba()) << "the content over its shadow";
}
