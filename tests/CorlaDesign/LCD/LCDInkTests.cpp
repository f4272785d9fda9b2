/*
 * Renders seven-segment text and panels into images, then compares sampled pixels with the
 * backplane colour to check ghosts, shadow, glow, sheen and rim. Most pixel checks run through
 * three helpers: one paints a text at height 40, one finds a segment's centre in points, and one
 * reads the pixel there at the chosen scale. Tolerances are sums over the colour channels, so
 * antialiasing and rounding leave some slack. The blur kernel, the blurred silhouette cache and
 * the style presets are checked on their values directly.
 */
#include "CorlaDesign/LCD/GaussianBlur.h"
#include "CorlaDesign/LCD/LCDInk.h"
#include "CorlaDesign/LCD/LCDPanel.h"
#include "CorlaDesign/LCD/SevenSegmentDisplay.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <unordered_set>

using namespace corla;

namespace {

/// Difference from the backplane, summed over the three channels.
int distance(QColor a, QColor b)
{
    // Absolute values keep a rise in one channel from cancelling a fall in another. The result
    // runs from 0 to 765 (black against white); alpha is not counted.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Paints the display straight onto a canvas of backplaneTop, without a panel, so sheen and rim
// cannot disturb the samples. The minimum of one cell keeps "1" in cell 0, where centreOf looks
// for it.
QImage drawn(const LCDStyle& style, const QString& text, double scale)
{
    const SevenSegmentDisplay display(text, 40, style, 1);
    RenderContext c;
    c.now = 0;
    const QSizeF size = display.sizeThatFits(c);
    QImage image = OffscreenRenderer::canvas(size, scale, style.backplaneTop);
    QPainter p(&image);
    OffscreenRenderer::preparePainter(p);
    display.paint(p, QRectF(QPointF(0, 0), size), c);
    // Painting ends before the image is handed back, so no painter is still active on it.
    p.end();
    return image;
}

// Takes a position in points and truncates to the device pixel that contains it: (1, 1) at scale 2
// reads pixel (2, 2).
QColor at(const QImage& image, QPointF point, double scale)
{
    return image.pixelColor(static_cast<int>(point.x() * scale), static_cast<int>(point.y() * scale));
}

/// The centre of a segment of the one cell, in points.
QPointF centreOf(LCDSegment segment)
{
    // Must equal the height in drawn(), and the 0.08 h inset must match the display's own, or the
    // samples miss the segments. A segment is point-symmetric and slanting keeps it so, hence the
    // centre of its bounding box lies in the middle of the ink.
    const double h = 40;
    return SevenSegmentDisplay::segmentPath(segment, SevenSegmentDisplay::cellOrigin(0, h), 0.08 * h, h)
        .boundingRect()
        .center();
}

} // namespace

TEST(LCDInk, GhostSegmentsShowButFainterThanLitOnesInBothPresets)
{
    for (const LCDStyle& style : {LCDStyle::lemon(), LCDStyle::night()}) {
        for (double scale : {1.0, 2.0}) {
            const QImage one = drawn(style, "1", scale); // b and c lit, a, d, e, f, g ghosts
            const QColor plane = style.backplaneTop;
            const int lit = distance(at(one, centreOf(LCDSegment::b), scale), plane);
            const int ghost = distance(at(one, centreOf(LCDSegment::e), scale), plane);
            EXPECT_GE(ghost, 6) << "a ghost segment is visible";
            // With a ghost at the minimum of 6, the lit segment must differ by more than 48.
            EXPECT_GT(lit, 8 * ghost) << "and much fainter than a lit one";
            // The backplane between cells is left alone.
            EXPECT_LE(distance(at(one, QPointF(1, 1), scale), plane), 2);
        }
    }
}

TEST(LCDInk, LemonCastsAShadowAndNightGlows)
{
    // Just right of and below the lit segment b's outer edge: lemon's shadow darkens it;
    // night's glow lights the backplane around the segment.
    const double h = 40;
    const QRectF b = SevenSegmentDisplay::segmentPath(LCDSegment::b, SevenSegmentDisplay::cellOrigin(0, h), 0.08 * h, h)
                         .boundingRect();
    // The slant makes the box's right edge touch b only at its upper corner. At this height the
    // ink has already moved about 0.78 points left of that edge, so a spot 0.2 inside the box is
    // still some 0.58 points clear of the ink.
    const QPointF shadowSpot(b.right() - 0.2, b.center().y() + 0.03 * h);
    const QImage lemon = drawn(LCDStyle::lemon(), "1", 2);
    EXPECT_GE(distance(at(lemon, shadowSpot, 2), LCDStyle::lemon().backplaneTop), 10);

    const QImage night = drawn(LCDStyle::night(), "1", 2);
    // The glow radius is 0.07 h, here 2.8 points. The samples lie half a radius (1.4 points) and
    // one and a half radii (4.2 points) outside the segment.
    const QPointF nearGlow(b.right() + 0.07 * h * 0.5, b.center().y());
    const QPointF further(b.right() + 0.07 * h * 1.5, b.center().y());
    EXPECT_GE(distance(at(night, nearGlow, 2), LCDStyle::night().backplaneTop), 15) << "the glow spreads";
    EXPECT_LT(distance(at(night, further, 2), LCDStyle::night().backplaneTop),
              distance(at(night, nearGlow, 2), LCDStyle::night().backplaneTop)) << "and fades with distance";
}

TEST(LCDInk, ZeroGhostOpacityHidesUnlitShapes)
{
    LCDStyle style = LCDStyle::night();
    style.ghostOpacity = 0;
    const QImage one = drawn(style, "1", 1);
    // Exact equality is possible because the lit segment c ends 13.8 points to the right of this
    // spot, almost five glow radii away.
    EXPECT_EQ(distance(at(one, centreOf(LCDSegment::e), 1), style.backplaneTop), 0);
    EXPECT_GT(distance(at(one, centreOf(LCDSegment::b), 1), style.backplaneTop), 100);
}

TEST(GaussianBlur, KernelAndImpulseFollowTheBellCurve)
{
    // 25 weights are 12 on either side of the centre, three sigmas at sigma 4. They add up to 1,
    // so blurring keeps the total of the mask.
    const std::vector<float> kernel = gaussianKernel(4);
    ASSERT_EQ(kernel.size(), 25);
    EXPECT_NEAR(std::accumulate(kernel.begin(), kernel.end(), 0.0), 1.0, 1e-5);
    EXPECT_FLOAT_EQ(kernel[0], kernel[24]);
    EXPECT_EQ(gaussianKernel(0.01).size(), 1);

    // A single lit pixel spreads as exp(−d² / 2σ²): a box blur would stay flat and then stop.
    const int size = 41;
    // The lit pixel has 20 pixels on every side and the kernel reaches 12, so nothing is cut off
    // at the border and the sum stays 1.
    std::vector<float> mask(size * size, 0.0F);
    mask[20 * size + 20] = 1;
    gaussianBlurMask(mask, size, size, 4);
    const float centre = mask[20 * size + 20];
    // Dividing by the centre cancels the kernel's normalisation. 32 is 2 × 4², so d = 4 gives
    // exp(−0.5) ≈ 0.61. Row and column are both checked, as the blur must spread alike in both
    // directions.
    for (int d : {2, 4, 8}) {
        EXPECT_NEAR(mask[20 * size + 20 + d] / centre, std::exp(-d * d / 32.0), 0.01) << d;
        EXPECT_NEAR(mask[(20 + d) * size + 20] / centre, std::exp(-d * d / 32.0), 0.01) << d;
    }
    EXPECT_NEAR(std::accumulate(mask.begin(), mask.end(), 0.0), 1.0, 1e-4) << "nothing is lost";
}

TEST(GaussianBlur, SilhouettesAreCachedPerShapeColourAndRadius)
{
    QPainterPath square;
    square.addRect(10, 10, 20, 20);
    const BlurredSilhouette& first = blurredSilhouette(square, Qt::red, 3);
    // An equal cacheKey means the same image data came back, not a fresh blur with equal pixels.
    const qint64 key = first.image.cacheKey();
    EXPECT_EQ(blurredSilhouette(square, Qt::red, 3).image.cacheKey(), key);
    EXPECT_NE(blurredSilhouette(square, Qt::red, 4).image.cacheKey(), key);
    EXPECT_NE(blurredSilhouette(square.translated(1, 0), Qt::red, 3).image.cacheKey(), key);
    const BlurredSilhouette& blurred = blurredSilhouette(square, Qt::red, 3);
    // The image begins 10 pixels outside the square's corner at (10, 10), so here image and path
    // coordinates coincide. Pixel (20, 20) is then well inside the square and (6, 20) lies 4
    // pixels left of it, where only blur can leave colour.
    EXPECT_EQ(blurred.origin, QPoint(10 - 10, 10 - 10));
    EXPECT_GT(qAlpha(blurred.image.pixel(20, 20)), 250);
    EXPECT_GT(qAlpha(blurred.image.pixel(6, 20)), 10);
}

TEST(LCDStyle, PresetsEqualTheirValuesAndHashAlike)
{
    const LCDStyle lemon{LCDStyle::rgb(28, 34, 16), 0.075, 0.16, 0, LCDStyle::rgb(237, 240, 162),
                         LCDStyle::rgb(211, 218, 103), 0.2};
    EXPECT_EQ(lemon, LCDStyle::lemon());
    // Equal styles must hash alike, or an unordered container keyed by style would miss its
    // entries.
    EXPECT_EQ(std::hash<LCDStyle>{}(lemon), std::hash<LCDStyle>{}(LCDStyle::lemon()));
    EXPECT_NE(LCDStyle::lemon(), LCDStyle::night());
    EXPECT_EQ(LCDStyle::night().segment.name(), "#ddf27a");
    EXPECT_EQ(LCDStyle::night().backplaneBottom.name(), "#0c0e07");
    EXPECT_NEAR(LCDInk::castShadowOffset(100).x(), 2.1, 1e-12);
    EXPECT_NEAR(LCDInk::castShadowOffset(100).y(), 3, 1e-12);
    EXPECT_NEAR(LCDInk::glowRadius(100), 7, 1e-12);
}

TEST(LCDPanel, BackplaneSheenAndRim)
{
    // Draws nothing, so the pixels below come from the panel alone.
    struct Blank {
        QSizeF sizeThatFits(const RenderContext&) const { return {100, 60}; }
        void paint(QPainter&, const QRectF&, const RenderContext&) const {}
        AccessibleText accessibility(const RenderContext&) const { return {}; }
    };
    RenderContext c;
    c.now = 0;
    const LCDStyle style = LCDStyle::lemon();
    const QImage square = OffscreenRenderer::render(LCDPanel<Blank>{style, 0, Blank{}}, c, 1);
    EXPECT_EQ(square.size(), QSize(100, 60));
    EXPECT_GT(qAlpha(square.pixel(0, 0)), 250) << "radius 0 keeps square corners";
    const QImage round = OffscreenRenderer::render(LCDPanel<Blank>{style, 14, Blank{}}, c, 1);
    EXPECT_EQ(qAlpha(round.pixel(0, 0)), 0);
    // Below the sheen the backplane shows its own gradient; the rim darkens the edge.
    const QColor middle = round.pixelColor(50, 40);
    // Pixel row 40 has its centre at 40.5 of 60, so the expected colour lies 0.675 of the way from
    // top to bottom.
    const QColor expected = QColor::fromRgbF(
        static_cast<float>(style.backplaneTop.redF() + (style.backplaneBottom.redF() - style.backplaneTop.redF()) * 40.5 / 60),
        static_cast<float>(style.backplaneTop.greenF() + (style.backplaneBottom.greenF() - style.backplaneTop.greenF()) * 40.5 / 60),
        static_cast<float>(style.backplaneTop.blueF() + (style.backplaneBottom.blueF() - style.backplaneTop.blueF()) * 40.5 / 60));
    EXPECT_LE(distance(middle, expected), 6);
    EXPECT_GT(distance(round.pixelColor(50, 59), expected), 20);
    // The sheen lightens the top; the inner shadow darkens the top edge just inside.
    EXPECT_GT(round.pixelColor(50, 10).lightness(), round.pixelColor(50, 30).lightness());
}
