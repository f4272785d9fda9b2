// Where the plate sits and how its shadow and rim follow the pixel size.
#include "FeatureBranding/Plate/IconPlate.h"

#include "../Snapshots.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace FeatureBranding;

// Checks the geometry of the icon's plate and the rim and shadow painted with it. The plate is 822
// units wide on a canvas of 1024, and inset, rect, radius and point all derive from that at a
// given side and scale. The painting tests draw on transparent images and compare single pixels,
// on both sides of the sizes where the rim appears and the shadow turns compact.
TEST(IconPlate, InsetSnapsToWholePixelsBelow256)
{
    struct Case {
        double side, scale, inset;
    };
    // The margin is 101 of 1024 units: 256 x 101 / 1024 = 25.25. Rounding is done in device pixels
    // and then divided by the scale, so 16 points at scale 2 give 3 pixels, or 1.5 points.
    for (const Case& c : std::vector<Case>{{256, 1, 25.25},   // 256 px: exact
                                           {128, 1, 13},      // round(12.625)
                                           {16, 2, 1.5},      // round(3.15625) / 2
                                           {255, 1, 25},      // round(25.15)
                                           {512, 2, 50.5},
                                           {1024.0 * 2 / 101, 1, 2}}) { // a tie: 2.5 goes to 2
        EXPECT_DOUBLE_EQ(IconPlate::inset(c.side, c.scale), c.inset) << c.side << "@" << c.scale;
    }
    EXPECT_DOUBLE_EQ(IconPlate::rect(256, 1).width(), 205.5);
    EXPECT_NEAR(IconPlate::radius(256, 1), 46.25, 0.01);
    // The radius follows the snapped plate, not the side: the width is 128 - 2 x 13 = 102, and 102
    // / 205.5 x 46.25 is about 22.95.
    EXPECT_NEAR(IconPlate::radius(128, 1), 22.95, 0.01);
    EXPECT_EQ(IconPlate::point(0, 0, 256, 1), IconPlate::rect(256, 1).topLeft());
    EXPECT_EQ(IconPlate::point(822, 822, 256, 1), IconPlate::rect(256, 1).bottomRight());
}

namespace {

// Paints a flat plate and the rim over it; strength 0 gives the picture to compare against. A
// fractional size such as 47.9 is rounded up to 48 for the image, while the plate keeps the exact
// value.
QImage withRim(double pixels, double strength, QColor under = QColor(60, 60, 60))
{
    QImage image(static_cast<int>(std::ceil(pixels)), static_cast<int>(std::ceil(pixels)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(IconPlate::path(pixels, 1), under);
    IconPlate::drawRim(p, strength, pixels, 1);
    p.end();
    return image;
}

} // namespace

TEST(IconPlate, RimFromFortyEightPixelsOnlyBrightens)
{
    const QImage base = withRim(47.9, 0);
    const QImage below = withRim(47.9, 1);
    EXPECT_EQ(below, base) << "no rim under 48 px";

    const QImage plain = withRim(128, 0);
    const QImage rim = withRim(128, 1);
    const int top = static_cast<int>(IconPlate::rect(128, 1).top());
    EXPECT_GT(qRed(rim.pixel(64, top)), qRed(plain.pixel(64, top)) + 40) << "bright along the top edge";
    EXPECT_EQ(rim.pixel(64, 64), plain.pixel(64, 64)) << "nothing inside";
    // The plate is neutral grey, so red alone is enough to see that no pixel got darker.
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            ASSERT_GE(qRed(rim.pixel(x, y)), qRed(plain.pixel(x, y))) << x << "," << y;
        }
    }
    EXPECT_EQ(withRim(128, 0), plain) << "strength 0 is invisible";
}

TEST(IconPlate, CompactShadowBelowTwentyFourPixels)
{
    // The full shadow reaches well below the plate; the compact one only a fraction of a pixel.
    const auto shadowBelowPlate = [](double side) {
        QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        IconPlate::drawShadow(p, side < IconPlate::compactShadowBelowPixels, side, 1);
        p.end();
        const QRectF plate = IconPlate::rect(side, 1);
        // Samples under the plate's centre, one pixel beyond its lower edge rounded up: for 256
        // the edge is at 230.75, so row 232.
        return qAlpha(image.pixel(static_cast<int>(plate.center().x()), static_cast<int>(std::ceil(plate.bottom())) + 1));
    };
    EXPECT_EQ(shadowBelowPlate(23.9), 0);
    EXPECT_GT(shadowBelowPlate(256), 0);
}
