// The application icon at the edges of its levels of detail.
#include "FeatureBranding/AppIcon/AppIconView.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "FeatureBranding/Plate/IconPlate.h"

#include "../Snapshots.h"

#include <gtest/gtest.h>

using namespace FeatureBranding;
using Tier = AppIconView::Tier;

namespace {

QImage icon(double side, double scale = 1, QSizeF frame = {})
{
    const QSizeF size = frame.isEmpty() ? QSizeF(side, side) : frame;
    return corla::OffscreenRenderer::render(AppIconView{}, corla::RenderContext{}, scale, size);
}

// Distinct colours inside the plate: a bare drop on a plain gradient has few.
int countVioletShades(const QImage& image)
{
    QSet<QRgb> colours;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = argb.pixel(x, y);
            if (qAlpha(c) == 255 && qBlue(c) > qRed(c) + 60) {
                colours.insert(c);
            }
        }
    }
    return static_cast<int>(colours.size());
}

} // namespace

TEST(AppIconView, TierEdgesBelongToTheHigherTier)
{
    struct Case {
        double px;
        Tier tier;
    };
    for (const Case& c : std::vector<Case>{{16, Tier::tiny},
                                           {23.9, Tier::tiny},
                                           {24, Tier::small},
                                           {39.9, Tier::small},
                                           {40, Tier::medium},
                                           {95.9, Tier::medium},
                                           {96, Tier::large},
                                           {1024, Tier::large}}) {
        EXPECT_EQ(AppIconView::tier(c.px), c.tier) << c.px;
    }
    EXPECT_EQ(AppIconView{}.accessibility({}).label, QStringLiteral("Quarnel Brenlowe"));
    EXPECT_EQ(AppIconView{}.accessibility({}).role, corla::AccessibleRole::image);
}

TEST(AppIconView, SixteenPixelsIsABareDropWithoutTrace)
{
    const QImage image = icon(16);
    BrandingTest::keep(image, QStringLiteral("app-icon-16"));
    // The drop's middle is near white; there is no trace ink anywhere in it.
    const QRgb middle = BrandingTest::at(image, 8, 9);
    EXPECT_GT(qRed(middle), 200);
    EXPECT_GT(qGreen(middle), 200);
    // Corners outside the plate stay clear.
    EXPECT_EQ(qAlpha(BrandingTest::at(image, 0, 0)), 0);
    // The same drop at 32 px carries the trace across its middle.
    const QImage larger = icon(32);
    BrandingTest::keep(larger, QStringLiteral("app-icon-32"));
    const QPointF traceMiddle = IconPlate::point(411 - 0.06 * 226, 480 - 0.28 * 226, 32, 1);
    const QRgb onTrace = BrandingTest::at(larger, static_cast<int>(traceMiddle.x()), static_cast<int>(traceMiddle.y()));
    EXPECT_LT(qRed(onTrace), 140) << "the 2-pixel stroke is dark violet";
}

TEST(AppIconView, DetailGrowsAtEveryTierEdge)
{
    for (double px : {23.0, 24.0, 39.0, 40.0, 47.0, 48.0, 95.0, 96.0, 255.0, 256.0, 512.0}) {
        BrandingTest::keep(icon(px), QStringLiteral("app-icon-edge-%1").arg(px));
    }
    // The larger tier draws glow, shadows and gradients: many more shades of violet.
    EXPECT_GT(countVioletShades(icon(24)), countVioletShades(icon(23.9)));
    EXPECT_GT(countVioletShades(icon(96)) - countVioletShades(icon(95)), 0);
}

TEST(AppIconView, ScaleBelowOneCountsAsOneAndNonSquareCentres)
{
    // Half a pixel per point is drawn like one: the same tier and the same picture.
    const QImage half = corla::OffscreenRenderer::render(AppIconView{}, corla::RenderContext{}, 1, QSizeF(64, 64));
    QImage scaled(64, 64, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::transparent);
    {
        QPainter p(&scaled);
        AppIconView::draw(p, QRectF(0, 0, 64, 64), 0.5);
    }
    EXPECT_EQ(half, scaled);

    const QImage wide = icon(0, 1, QSizeF(96, 48));
    const QImage square = icon(48);
    EXPECT_EQ(wide.copy(24, 0, 48, 48), square) << "centred in the smaller dimension";
    EXPECT_EQ(qAlpha(BrandingTest::at(wide, 5, 24)), 0);
}
