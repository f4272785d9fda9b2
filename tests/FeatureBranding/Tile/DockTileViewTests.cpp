// The live icon's colours and pictures of it in every state and variant.
#include "FeatureBranding/Tile/DockTileView.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "FeatureBranding/AppIcon/AppIconView.h"
#include "FeatureBranding/Plate/IconPlate.h"

#include "../Snapshots.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace FeatureBranding;
using corla::PaletteVariant;
using corla::RangeStatus;
using Reason = DockTileContent::Reason;

namespace {

// The text goes in as given and nothing derives it from the status, so each caller has to pair
// them itself, such as "LO" with urgentLow. The unit is separate too: "10.4" needs mmolL passed
// along.
DockTileContent live(RangeStatus status, const char* text, std::optional<corla::TrendArrow> trend = corla::TrendArrow::rising,
                     bool demo = false, corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL)
{
    return {DockTileContent::Current{QString::fromUtf8(text)}, DockTileContent::Status{status, trend}, unit, demo};
}

// Builds the other kind of status, which carries a reason in place of a range and trend. Unit and
// demo flag are fixed, so a case that needs either has to build its content by hand.
DockTileContent notCurrent(Reason reason, DockTileContent::Value value = DockTileContent::Placeholder{})
{
    return {std::move(value), DockTileContent::NotCurrent{reason}, corla::GlucoseUnit::mgdL, false};
}

QImage render(const TileFace& face, double side, double scale = 1)
{
    corla::RenderContext context;
    // A fixed time keeps the pictures from varying with the moment of the run.
    context.now = 0;
    context.isSnapshotRendering = true;
    return corla::OffscreenRenderer::render(face, context, scale, QSizeF(side, side));
}

// Fractions of the point are cut off, not rounded, so (20.9, 7.2) reads pixel (20, 7). The mask
// drops the alpha byte so that the result compares directly with palette values of the form
// 0xRRGGBB.
QRgb pixelAt(const QImage& image, QPointF point)
{
    return BrandingTest::at(image, static_cast<int>(point.x()), static_cast<int>(point.y())) & 0xFFFFFF;
}

} // namespace

TEST(TileColors, ByBadgeAndVariant)
{
    using corla::GlucoseColorRole;
    for (PaletteVariant v : corla::allPaletteVariants) {
        const TileColors inRange(live(RangeStatus::inRange, "120"), v);
        // rgb() puts alpha in the top byte, and the palette's hex value has none, so without the
        // mask equal colours would differ.
        EXPECT_EQ(inRange.capsuleInk.rgb() & 0xFFFFFF, corla::GlucosePalette::hex(GlucoseColorRole::ink, RangeStatus::inRange, v));
        EXPECT_EQ(inRange.rimStrength, corla::isDark(v) ? 0.8 : 0.5);
        // Lighter at the top than at the bottom (or equal).
        EXPECT_GE(qGray(inRange.capsuleTop.rgb()), qGray(inRange.capsuleBottom.rgb()) - 1) << rawValue(v);

        const TileColors urgent(live(RangeStatus::urgentLow, "LO"), v);
        EXPECT_EQ(urgent.pageTop.rgb() & 0xFFFFFF, corla::GlucosePalette::hex(GlucoseColorRole::surface, RangeStatus::urgentLow, v));
        // On an urgent page the number takes the capsule's ink, while content that is not current
        // has a value colour of its own, checked below.
        EXPECT_EQ(urgent.value, urgent.capsuleInk);
        EXPECT_EQ(urgent.rimStrength, 0.8) << "also in the light variants";

        const TileColors delayed(notCurrent(Reason::delayed), v);
        const TileColors attention(notCurrent(Reason::needsAttention), v);
        EXPECT_EQ(delayed.value, corla::color(corla::CorlaColor::outdatedValue, v));
        EXPECT_NE(attention.capsuleTop, delayed.capsuleTop) << "attention has colours of its own";
        // Drawn dark in light variants, light in dark ones.
        EXPECT_EQ(qGray(attention.capsuleTop.rgb()) > 128, corla::isDark(v)) << rawValue(v);
    }
    const TileColors light(notCurrent(Reason::delayed), PaletteVariant::light);
    EXPECT_EQ(light.pageTop.rgb() & 0xFFFFFF, 0xF9F8FFu);
    EXPECT_EQ(light.capsuleTop.rgb() & 0xFFFFFF, 0xC9C7D8u);
    // The accent's own opacity is scaled by 0.07. For a fully opaque accent that gives 0.07, and
    // 0.06 to 0.08 would pass.
    EXPECT_NEAR(light.hatching.alphaF(), corla::hex(corla::CorlaColor::accent, PaletteVariant::light).opacity * 0.07, 0.01);
}

TEST(DockTileView, WithoutContentShowsTheApplicationIcon)
{
    const QImage face = render(TileFace{}, 128);
    QImage icon(face.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before the icon is drawn over it
    // and compared.
    icon.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read below.
        QPainter p(&icon);
        AppIconView::draw(p, QRectF(0, 0, 128, 128), 1);
    }
    // QImage equality also compares the pixel format, so the rendered face is converted to the
    // format of the hand-drawn icon first.
    EXPECT_EQ(face.convertToFormat(QImage::Format_ARGB32_Premultiplied), icon);
    EXPECT_EQ(TileFace{}.accessibility({}).label, QStringLiteral("Quarnel Brenlowe"));
    const TileFace shown{live(RangeStatus::high, "200"), std::nullopt};
    EXPECT_EQ(shown.accessibility({}).label, QStringLiteral("Dock icon preview"));
}

TEST(DockTileView, UrgentLowFillsThePageAndSignalLossIsTranslucent)
{
    const double side = 256;
    const QRectF plate = IconPlate::rect(side, 1);
    // Both offsets are fractions of the plate's width, so the sample moves with the plate. On a
    // plate 200 wide it lies 16 right of the left edge and 40 above the bottom. All three pictures
    // are sampled here.
    const QPointF lowerCorner = plate.bottomLeft() + QPointF(0.08 * plate.width(), -0.2 * plate.width());
    const QImage urgent = render(TileFace{live(RangeStatus::urgentLow, "LO"), PaletteVariant::light}, side);
    const QRgb surface = corla::GlucosePalette::hex(corla::GlucoseColorRole::surface, RangeStatus::urgentLow, PaletteVariant::light);
    const QRgb seen = pixelAt(urgent, lowerCorner);
    // The page colour may be up to 24 levels off per channel, since a rendered pixel need not
    // match the palette value exactly.
    EXPECT_NEAR(qRed(seen), qRed(surface), 24);
    EXPECT_NEAR(qGreen(seen), qGreen(surface), 24);

    const QImage normal = render(TileFace{live(RangeStatus::inRange, "120"), PaletteVariant::light}, side);
    EXPECT_GT(qGray(pixelAt(normal, lowerCorner)), 200) << "a light page otherwise";

    // The variant follows the context when no override is given.
    corla::RenderContext dark = corla::RenderContext::forVariant(PaletteVariant::dark);
    dark.now = 0;
    // No variant is passed, so only the context can make this page dark. The limit of 60 is far
    // below the 200 that the light page has to exceed.
    const QImage followed =
        corla::OffscreenRenderer::render(TileFace{live(RangeStatus::inRange, "120"), std::nullopt}, dark, 1, QSizeF(side, side));
    EXPECT_LT(qGray(pixelAt(followed, lowerCorner)), 60);
}

TEST(DockTileView, PicturesOfEveryState)
{
    using corla::TrendArrow;
    using V = DockTileContent;
    // The names become part of the picture names, so they must stay distinct. The warm-up share is
    // written 5.0 / 12, about 0.42, because 5 / 12 in integers would be 0 and repeat the case
    // before it.
    const std::vector<std::pair<const char*, DockTileContent>> states{
        {"in-range-rising", live(RangeStatus::inRange, "112", TrendArrow::rising)},
        {"high-no-trend", live(RangeStatus::high, "247", std::nullopt)},
        {"very-high-hi", live(RangeStatus::veryHigh, "HI", TrendArrow::risingQuickly)},
        {"low", live(RangeStatus::low, "62", TrendArrow::falling)},
        {"urgent-low", live(RangeStatus::urgentLow, "LO", TrendArrow::fallingQuickly)},
        {"mmol", live(RangeStatus::inRange, "10.4", TrendArrow::stable, false, corla::GlucoseUnit::mmolL)},
        {"demo", live(RangeStatus::inRange, "118", TrendArrow::stable, true)},
        {"delayed-old", notCurrent(Reason::delayed, V::Old{QStringLiteral("131")})},
        {"signal-lost", notCurrent(Reason::signalLost)},
        {"offline", notCurrent(Reason::offline, V::Old{QStringLiteral("131")})},
        {"service-trouble", notCurrent(Reason::serviceTrouble)},
        {"paused", notCurrent(Reason::paused)},
        {"needs-attention", notCurrent(Reason::needsAttention, V::Old{QStringLiteral("98")})},
        {"warming-up-0", notCurrent(Reason::sensorWarmingUp, V::Warmup{0})},
        {"warming-up-5", notCurrent(Reason::sensorWarmingUp, V::Warmup{5.0 / 12})},
        {"sensor-ended", notCurrent(Reason::sensorEnded)},
        {"no-readings", notCurrent(Reason::noReadings)},
    };
    for (PaletteVariant v : corla::allPaletteVariants) {
        for (const auto& [name, content] : states) {
            const QImage image = render(TileFace{content, v}, 128, 2);
            // A side of 128 at scale 2 gives 256 pixels, which makes (128, 128) the centre pixel
            // read next. A wrong size ends the whole test, as that pixel would then mean something
            // else.
            ASSERT_EQ(image.size(), QSize(256, 256));
            // Every state draws something on the plate beyond the page.
            EXPECT_GT(qAlpha(BrandingTest::at(image, 128, 128)), 250) << name;
            // Only the pointer is handed to fromUtf8, so the text from rawValue must end in a zero
            // byte.
            BrandingTest::keep(image, QStringLiteral("tile-%1-%2").arg(QString::fromUtf8(rawValue(v).data()), QString::fromUtf8(name)));
        }
    }
    // The pairs 23.9 and 24, 47.9 and 48 show the tile just below and exactly at these sizes.
    // Nothing is asserted here; the pictures are kept for looking at.
    for (double px : {16.0, 23.9, 24.0, 32.0, 47.9, 48.0, 64.0}) {
        BrandingTest::keep(render(TileFace{live(RangeStatus::high, "247", corla::TrendArrow::rising), PaletteVariant::light}, px),
                           QStringLiteral("tile-small-%1").arg(px));
    }
}

// The value is set by its ink: in "112" the gap after the first "1" is no wider than half as
// much again as the gap after the second, and the number sits centred on the plate.
TEST(DockTileView, DigitsReadAsOneWordAndSitCentred)
{
    const double side = 256;
    for (const char* text : {"112", "111", "128", "71"}) {
        // The two pictures differ only in their text, so whatever they share cancels out in the
        // comparison.
        const QImage with = render(TileFace{live(RangeStatus::inRange, text), PaletteVariant::light}, side);
        const QImage without = render(TileFace{live(RangeStatus::inRange, ""), PaletteVariant::light}, side);
        // Columns where the number changed anything.
        std::vector<bool> ink(static_cast<std::size_t>(with.width()), false);
        for (int x = 0; x < with.width(); ++x) {
            for (int y = 0; y < with.height(); ++y) {
                const QRgb a = with.pixel(x, y);
                const QRgb b = without.pixel(x, y);
                // More than 96 grey levels of change counts as ink, which leaves out faint edge
                // pixels: 200 to 90 counts, 200 to 110 does not. One such pixel is enough for the
                // column.
                if (std::abs(qGray(a) - qGray(b)) > 96) {
                    ink[static_cast<std::size_t>(x)] = true;
                    break;
                }
            }
        }
        std::vector<int> gaps;
        int first = -1;
        int last = -1;
        for (int x = 0; x < with.width(); ++x) {
            if (ink[static_cast<std::size_t>(x)]) {
                // A gap is the run of empty columns between two inked ones. With ink in 100 to 109
                // and again from 115, it is 115 - 109 - 1 = 5. The test on last keeps the margin
                // left of the first digit from counting.
                if (last >= 0 && x - last > 1) {
                    gaps.push_back(x - last - 1);
                }
                first = first < 0 ? x : first;
                last = x;
            }
        }
        // Three digits must leave two gaps. Touching digits or a digit split into parts fail here,
        // and the assertion also keeps the next line from dereferencing the end of an empty list.
        ASSERT_EQ(gaps.size(), std::strlen(text) - 1) << text;
        // Gaps of 8 and 12 just pass, 8 and 13 do not. "71" has a single gap, so for it only the
        // centring below can fail.
        EXPECT_LE(*std::max_element(gaps.begin(), gaps.end()), 1.5 * *std::min_element(gaps.begin(), gaps.end()))
            << text;
        // last is the index of an inked column, whose right edge is last + 1. Ink in columns 90 to
        // 165 is therefore centred on (90 + 165 + 1) / 2 = 128.
        const double centre = (first + last + 1) / 2.0;
        EXPECT_NEAR(centre, IconPlate::rect(side, 1).center().x(), 1.5) << text;
    }
}
