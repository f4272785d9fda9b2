/*
 * Checks that a kept layer picture can stand in for the drawing it was made from, and that kept
 * pictures stay inside a byte budget. The cache tests mostly paint one scene twice through
 * `painted`, once by way of `drawCachedLayer` and once directly, then compare the images and how
 * often the drawing ran. Each of them builds its own `LayerCache`, so the shared key "test" never
 * mixes two drawings. The blur tests compare the mask blur bit for bit with a plain version
 * written here, and then fill the common silhouette cache past its limit.
 */
#include "CorlaDesign/Rendering/LayerCache.h"
#include "CorlaDesign/LCD/GaussianBlur.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <tuple>

using namespace corla;

namespace {

// The format takes four bytes a pixel, so the sizes in the eviction test follow from the
// dimensions: 5 × 5 is 100 bytes, 10 × 5 is 200.
QImage solid(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// `find` and `insert` are called with the key's bytes, not with the `LayerKey` itself.
QByteArray key(const char* name)
{
    return LayerKey(name).bytes();
}

/// A drawing with antialiased curves, a translucent fill, a gradient and text: what a layer holds.
void drawing(QPainter& p)
{
    // The drawing also runs straight on the caller's painter, so its pen, brush, font and hints
    // must not leak out.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 40, 200, 180), 1.5));
    p.setBrush(QColor(220, 80, 20, 140));
    p.drawEllipse(QRectF(3.3, 2.7, 21.1, 13.9));
    QLinearGradient g(0, 0, 0, 20);
    g.setColorAt(0, QColor(0, 0, 0, 90));
    g.setColorAt(1, Qt::transparent);
    p.fillRect(QRectF(10.25, 1.5, 14.5, 17), g);
    QFont font = p.font();
    // A point size is resolved against the resolution of the device painted on, so the text
    // matches only if the layer and the canvas agree on it.
    font.setPointSizeF(9);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(5, 15), QStringLiteral("12"));
    p.restore();
}

// Must enclose everything `drawing` paints, or cached and direct pictures could differ at the
// edge. The ellipse with half its 1.5 pen spans 2.55 to 25.15 across and 1.95 to 17.35 down; the
// gradient reaches down to 18.5. Check this again when changing a shape or the text.
const QRectF drawingBounds(2, 1, 24, 19);

using Drawing = std::function<void(QPainter&)>;

/// `draw` on a fresh 40 × 30 point canvas at `scale`, after `prepare` set the painter up:
/// through `cache` when one is given, directly otherwise.
QImage painted(double scale, const QColor& background, const Drawing& prepare, const Drawing& draw,
               LayerCache* cache)
{
    QImage image = OffscreenRenderer::canvas(QSizeF(40, 30), scale, background);
    QPainter p(&image);
    OffscreenRenderer::preparePainter(p);
    // Runs after the canvas is set up and before the drawing, so a translation, clip or opacity
    // set here applies equally to the cached and the direct route.
    prepare(p);
    if (cache) {
        // The key is the same for every scale and offset, so telling those apart is left to
        // `drawCachedLayer`.
        drawCachedLayer(p, drawingBounds, LayerKey("test"), draw, *cache);
    } else {
        draw(p);
    }
    p.end();
    return image;
}

} // namespace

TEST(LayerKey, EveryValueTellsDrawingsApart)
{
    QPainterPath square;
    square.addRect(1, 1, 4, 4);
    QPainterPath nudged;
    nudged.addRect(1, 1, 4, 4.001);
    // Same outline as `square`, whose default rule is odd-even; only the rule differs, so a key
    // built from the points alone would fail.
    QPainterPath winding = square;
    winding.setFillRule(Qt::WindingFill);
    // The colour case is one step of 16 bits away: 30 widens to 30 × 257 = 7710, against 7711
    // here. The two byte cases both join to "abc", so the key has to record where each value ends.
    const std::vector<std::pair<const char*, LayerKey>> keys{
        {"base", LayerKey("k").add(square).add(QColor(10, 20, 30)).add(0.5)},
        {"other kind", LayerKey("j").add(square).add(QColor(10, 20, 30)).add(0.5)},
        {"path moved a thousandth", LayerKey("k").add(nudged).add(QColor(10, 20, 30)).add(0.5)},
        {"fill rule", LayerKey("k").add(winding).add(QColor(10, 20, 30)).add(0.5)},
        {"colour below 8 bits", LayerKey("k").add(square).add(QColor::fromRgba64(2570, 5140, 7711)).add(0.5)},
        {"number", LayerKey("k").add(square).add(QColor(10, 20, 30)).add(0.50001)},
        {"nothing after", LayerKey("k").add(square).add(QColor(10, 20, 30))},
        {"bytes split otherwise", LayerKey("k").add(QByteArray("ab")).add(QByteArray("c"))},
        {"bytes split otherwise 2", LayerKey("k").add(QByteArray("a")).add(QByteArray("bc"))},
    };
    // Compares each pair once: nine keys make 36 comparisons.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (std::size_t j = i + 1; j < keys.size(); ++j) {
            EXPECT_NE(keys[i].second, keys[j].second) << keys[i].first << " vs " << keys[j].first;
        }
    }
    EXPECT_EQ(LayerKey("k").add(square).add(QColor(10, 20, 30)).add(0.5), keys[0].second) << "equal values, one key";
    // The two zeros compare equal but differ in their sign bit, so hashing or storing the raw bits
    // would split them into two pictures.
    EXPECT_EQ(LayerKey("k").add(-0.0), LayerKey("k").add(0.0)) << "-0 draws as +0";
}

TEST(LayerCache, KeepsPicturesWithinItsBytesLeastRecentlyUsedFirstOut)
{
    const std::size_t picture = LayerCache::bytesOf(solid(5, 5, Qt::red));
    ASSERT_EQ(picture, 100);
    LayerCache cache(3 * picture);
    cache.insert(key("a"), solid(5, 5, Qt::red));
    cache.insert(key("b"), solid(5, 5, Qt::green));
    cache.insert(key("c"), solid(5, 5, Qt::blue));
    EXPECT_EQ(cache.bytes(), 3 * picture);
    // The lookup is part of the setup: it moves a ahead of b and c, leaving b as the next to go.
    ASSERT_TRUE(cache.find(key("a"))) << "a is now the most recently used";
    cache.insert(key("d"), solid(5, 5, Qt::black));
    EXPECT_FALSE(cache.find(key("b"))) << "b, the least recently used, went";
    EXPECT_TRUE(cache.find(key("a")));
    EXPECT_TRUE(cache.find(key("c")));
    EXPECT_EQ(cache.find(key("d"))->pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(cache.bytes(), 3 * picture);

    // One large picture pushes out as many small ones as it needs.
    cache.insert(key("wide"), solid(10, 5, Qt::white));
    // The lookups above left the order a, c, d from oldest to newest. Adding 200 bytes to 300
    // makes 500, so a and c go and d stays beside the wide one.
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.bytes(), 3 * picture);
    EXPECT_TRUE(cache.find(key("wide")));
    EXPECT_TRUE(cache.find(key("d")));

    // A picture under a key already kept replaces it; one larger than the whole cache is
    // not kept and leaves the others alone.
    cache.insert(key("d"), solid(5, 5, Qt::gray));
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.find(key("d"))->pixelColor(0, 0), QColor(Qt::gray));
    // 20 × 20 pixels are 1600 bytes against a limit of 300, so evicting everything would still not
    // make room.
    cache.insert(key("huge"), solid(20, 20, Qt::white));
    EXPECT_FALSE(cache.find(key("huge")));
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.bytes(), 3 * picture);
}

TEST(LayerCache, ACopyEqualsTheDrawingDoneAfresh)
{
    // At each scale and offset (whole and part pixels), the first cached drawing, the copy
    // that follows and a plain drawing are the same pixels; the drawing runs once per scale
    // and offset within a pixel, and whole-pixel moves reuse the picture.
    LayerCache cache(1 << 20);
    int drawings = 0;
    // Counting happens inside the drawing, so a copy served from the cache leaves the number
    // unchanged.
    const auto counted = [&](QPainter& p) {
        ++drawings;
        drawing(p);
    };
    const auto paint = [&](double scale, QPointF offset, bool cached) {
        const auto move = [offset](QPainter& p) { p.translate(offset); };
        // Only the drawings into the cache are counted.
        return cached ? painted(scale, Qt::transparent, move, counted, &cache)
                      : painted(scale, Qt::transparent, move, drawing, nullptr);
    };
    struct Case {
        double scale;
        QPointF offset;
        int drawingsAfter;
    };
    // What counts is the offset in device pixels. At 2×, (1.5, 0.5) becomes (3, 1), whole pixels,
    // and reuses the picture; (0.25, 0) becomes half a pixel and needs a new one, which (5.25, 3),
    // at (10.5, 6), then shares. The expected counts are running totals, so the order of the cases
    // matters.
    const std::vector<Case> cases{
        {1, {0, 0}, 1},       {1, {0, 0}, 1},   {1, {3, 2}, 1},          {2, {0, 0}, 2},
        {2, {1.5, 0.5}, 2},   {2, {0.25, 0}, 3}, {2, {5.25, 3}, 3},      {1.5, {0, 0}, 4},
    };
    for (const Case& c : cases) {
        const QImage fresh = paint(c.scale, c.offset, false);
        const QImage copied = paint(c.scale, c.offset, true);
        EXPECT_EQ(copied, fresh) << c.scale << "× at " << c.offset.x() << ", " << c.offset.y();
        EXPECT_EQ(drawings, c.drawingsAfter) << c.scale << "× at " << c.offset.x() << ", " << c.offset.y();
    }
    // One picture each for 1×, 2×, 2× shifted by half a pixel, and 1.5×.
    EXPECT_EQ(cache.count(), 4);
}

TEST(LayerCache, TheCopyTakesThePaintersClipAndOpacity)
{
    LayerCache cache(1 << 20);
    const auto disc = [](QPainter& p) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 80, 20, 200));
        p.drawEllipse(drawingBounds.adjusted(1, 1, -1, -1));
        p.restore();
    };
    const auto paint = [&](bool cached) {
        const auto clipAndFade = [](QPainter& p) {
            p.setClipRect(QRectF(0, 0, 14, 30));
            p.setOpacity(0.5);
        };
        return painted(2, Qt::white, clipAndFade, disc, cached ? &cache : nullptr);
    };
    // Fills the cache, so that the next call exercises the copy and not the first drawing.
    paint(true);
    const QImage copied = paint(true);
    const QImage fresh = paint(false);
    // The clip ends at 14 points, pixel 28 at 2×. Pixel 40 lies inside the disc, so only the clip
    // can keep it white; pixel 20 is inside both.
    EXPECT_EQ(copied.pixelColor(40, 10), QColor(Qt::white)) << "clipped away";
    EXPECT_NE(copied.pixelColor(20, 10), QColor(Qt::white));
    // The layer and the opacity are rounded apart: a level or two at most.
    int largest = 0;
    for (int y = 0; y < copied.height(); ++y) {
        for (int x = 0; x < copied.width(); ++x) {
            const QRgb a = copied.pixel(x, y);
            const QRgb b = fresh.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                 std::abs(qBlue(a) - qBlue(b))});
        }
    }
    EXPECT_LE(largest, 2);
}

TEST(LayerCache, RotatedPaintersDrawDirectly)
{
    LayerCache cache(1 << 20);
    int drawings = 0;
    QImage image = OffscreenRenderer::canvas(QSizeF(40, 30), 1, Qt::transparent);
    QPainter p(&image);
    p.rotate(10);
    for (int i = 0; i < 2; ++i) {
        drawCachedLayer(p, drawingBounds, LayerKey("test"), [&](QPainter& q) {
            ++drawings;
            drawing(q);
        }, cache);
    }
    // Both rounds ran the drawing and nothing was kept, although the key was the same.
    EXPECT_EQ(drawings, 2);
    EXPECT_EQ(cache.count(), 0);
}

TEST(GaussianBlur, RunsOverWholeRowsWithTheSameBitsAsTapByTap)
{
    // The plain blur: each pixel sums its taps in order, skipping those past the edges.
    const auto reference = [](std::vector<float> mask, int width, int height, double sigma) {
        // Float sums depend on the order of addition, so the taps must be added from left to right
        // for the bits to agree. Weights past the edge are dropped without rescaling the rest.
        const std::vector<float> kernel = gaussianKernel(sigma);
        const int radius = static_cast<int>(kernel.size() / 2);
        const auto pass = [&](const std::vector<float>& in, std::vector<float>& out, int w, int h) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    float sum = 0;
                    for (int i = std::max(0, x - radius); i <= std::min(w - 1, x + radius); ++i) {
                        sum += in[static_cast<std::size_t>(y * w + i)] * kernel[static_cast<std::size_t>(i - x + radius)];
                    }
                    // Writes the result transposed, so the second call with width and height
                    // swapped blurs the columns and turns the mask upright again.
                    out[static_cast<std::size_t>(x * h + y)] = sum;
                }
            }
        };
        std::vector<float> transposed(mask.size());
        pass(mask, transposed, width, height);
        pass(transposed, mask, height, width);
        return mask;
    };
    // A fixed seed repeats the same masks on each run with the same library.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coverage(0, 1);
    // Narrower and wider than the kernel, odd sizes.
    for (auto [width, height, sigma] : {std::tuple{37, 23, 2.6}, std::tuple{5, 9, 4.0}, std::tuple{64, 3, 0.8}}) {
        std::vector<float> mask(static_cast<std::size_t>(width * height));
        for (float& m : mask) {
            // Roughly three in ten values become exact zeros, so empty stretches are covered as
            // well as partial ones.
            m = coverage(random) < 0.3F ? 0.0F : coverage(random);
        }
        // The reference takes its mask by value, leaving the original untouched for the in-place
        // blur that follows.
        const std::vector<float> expected = reference(mask, width, height, sigma);
        gaussianBlurMask(mask, width, height, sigma);
        ASSERT_EQ(mask.size(), expected.size());
        for (std::size_t i = 0; i < mask.size(); ++i) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(mask[i]), std::bit_cast<std::uint32_t>(expected[i]))
                << width << "×" << height << " at " << i;
        }
    }
}

TEST(GaussianBlur, KeptSilhouettesStayWithinFourMegabytes)
{
    // A glow as large as a graph's at 2×, a new one per reading: the cache keeps the most
    // recent ones and no more than its bytes.
    silhouetteCache().clear();
    const QColor glowColour(221, 242, 122, 90);
    const auto dots = [](int reading) {
        QPainterPath path;
        // The height grows with the reading, giving each of the twelve glows a path of its own and
        // hence a new entry.
        path.addRect(10, 10, 420, 400 + reading);
        return path;
    };
    qint64 newest = 0;
    for (int reading = 0; reading < 12; ++reading) {
        const BlurredSilhouette glow = blurredSilhouette(dots(reading), glowColour, 1);
        EXPECT_GE(LayerCache::bytesOf(glow.image), 700'000);
        newest = glow.image.cacheKey();
    }
    // Twelve glows of at least 700,000 bytes come to 8.4 million, twice the limit, so this holds
    // only if older ones were dropped.
    EXPECT_LE(silhouetteCache().bytes(), 4u * 1024 * 1024);
    EXPECT_GE(silhouetteCache().count(), 4);
    // Copies of a `QImage` share its cache key while a newly blurred image gets another, so equal
    // keys show that the kept picture came back.
    EXPECT_EQ(blurredSilhouette(dots(11), glowColour, 1).image.cacheKey(), newest) << "the newest is kept";
}
