/*
 * Draws the palette, surface, token and symbol swatch sheets offscreen and compares chosen pixels
 * with the colour tables the sheets are meant to show. The main test goes through the palette
 * variants, building one snapshot context per variant and rendering three sheets from it at both
 * scales. Swatch positions come from the sheets' own geometry helpers in points and are multiplied
 * by the scale to reach pixels. PNG files go to the kept folder or to a temporary one, and a
 * failed write stops the test.
 */
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/DesignSwatches.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"

#include "TestSupport/TemporaryFolder.h"

#include <QImage>

#include <set>

#include <gtest/gtest.h>

using namespace corla;

// Every token swatch and every palette variant drawn offscreen at 1× and 2×, written as PNG
// and read back: sizes and a few pixels.
// Set QB_KEEP_SNAPSHOTS to a folder to keep the images for a look.
TEST(SnapshotSmoke, SwatchesOfEveryVariantAtOneAndTwoTimes)
{
    // Lives until the test ends, so its path stays usable for each variant. It is the target when
    // the variable is unset or empty, since both give an empty string.
    TestSupport::TemporaryFolder temporary;
    const QString kept = qEnvironmentVariable("QB_KEEP_SNAPSHOTS");
    struct {
        QString folder;
        QString path() const { return folder; }
    } folder{kept.isEmpty() ? temporary.path() : kept};
    for (PaletteVariant v : allPaletteVariants) {
        const PaletteSwatches swatches{v};
        RenderContext c = RenderContext::forVariant(v);
        c.isSnapshotRendering = true;
        // A fixed moment keeps the drawing independent of the time at which the test runs.
        c.now = 0;
        const QSizeF points = swatches.sizeThatFits(c);
        for (double scale : {1.0, 2.0}) {
            const QImage image = OffscreenRenderer::render(swatches, c, scale);
            const QString path = folder.path() + QStringLiteral("/palette-%1@%2x.png")
                                                      .arg(QString::fromUtf8(rawValue(v).data()))
                                                      .arg(scale);
            ASSERT_TRUE(OffscreenRenderer::writePng(image, path));
            // Only the palette sheet is read back from disk, so its pixel checks also cover the
            // PNG encoding; the surface and token sheets are checked in memory.
            const QImage read(path);
            ASSERT_FALSE(read.isNull());
            EXPECT_EQ(read.size(), QSize(qCeil(points.width() * scale), qCeil(points.height() * scale)));

            // The mask drops the alpha byte, because the colour tables hold plain 0xRRGGBB values.
            const auto centre = [&](int row, int column) {
                const QPointF p = PaletteSwatches::swatchRect(row, column).center() * scale;
                return read.pixel(static_cast<int>(p.x()), static_cast<int>(p.y())) & 0xFFFFFF;
            };
            EXPECT_EQ(read.pixel(1, 1) & 0xFFFFFF, hex(CorlaColor::window, v).rgb);
            // Row 0 is indexed by the enum's own value. The glucose checks below use literal rows
            // and columns, which must be changed by hand if the sheet is rearranged.
            EXPECT_EQ(centre(0, static_cast<int>(CorlaColor::accent)), hex(CorlaColor::accent, v).rgb);
            EXPECT_EQ(centre(0, static_cast<int>(CorlaColor::neutralInk)), hex(CorlaColor::neutralInk, v).rgb);
            EXPECT_EQ(centre(1, 0), GlucosePalette::hex(GlucoseColorRole::fill, RangeStatus::urgentLow, v));
            EXPECT_EQ(centre(3, 2), GlucosePalette::hex(GlucoseColorRole::text, RangeStatus::inRange, v));
            EXPECT_EQ(centre(5, 3), GlucosePalette::hex(GlucoseColorRole::surface, RangeStatus::veryHigh, v));
        }

        const SurfaceSwatches surfaces;
        for (double scale : {1.0, 2.0}) {
            const QImage image = OffscreenRenderer::render(surfaces, c, scale);
            ASSERT_TRUE(OffscreenRenderer::writePng(
                image, folder.path() + QStringLiteral("/surfaces-%1@%2x.png").arg(QString::fromUtf8(rawValue(v).data())).arg(scale)));
            // The fallback is opaque solid glass; the glass lets the stripes through.
            const QPointF solid = SurfaceSwatches::sampleRect(1).center() * scale;
            EXPECT_EQ(image.pixel(solid.toPoint()) & 0xFFFFFF, hex(CorlaColor::solidGlass, v).rgb);
            const QRectF glass = SurfaceSwatches::sampleRect(0);
            std::set<QRgb> behindGlass;
            // The samples stay on one horizontal line and 20 pt clear of both ends, so differing
            // colours come from the stripes and not from the rounded edge. Opaque glass would
            // leave a single colour in the set.
            for (double gx = glass.left() + 20; gx < glass.right() - 20; gx += 5) {
                behindGlass.insert(image.pixel((QPointF(gx, glass.center().y()) * scale).toPoint()));
            }
            EXPECT_GT(behindGlass.size(), 1u) << "stripes show through the glass";
        }

        const TokenSwatches tokens;
        for (double scale : {1.0, 2.0}) {
            const QImage image = OffscreenRenderer::render(tokens, c, scale);
            const QSizeF size = tokens.sizeThatFits(c);
            EXPECT_EQ(image.size(), QSize(qCeil(size.width() * scale), qCeil(size.height() * scale)));
            ASSERT_TRUE(OffscreenRenderer::writePng(
                image, folder.path() + QStringLiteral("/tokens-%1@%2x.png").arg(QString::fromUtf8(rawValue(v).data())).arg(scale)));
            // The widest spacing bar (48 pt) in the accent colour; beyond its end, the window.
            const QRectF bar = TokenSwatches::spacingBar(7);
            // Stepping 2 pt to either side of the bar's end avoids a blended pixel on the edge
            // itself.
            const QPointF inside = QPointF(bar.right() - 2, bar.center().y()) * scale;
            const QPointF beyond = QPointF(bar.right() + 2, bar.center().y()) * scale;
            EXPECT_EQ(image.pixel(inside.toPoint()) & 0xFFFFFF, hex(CorlaColor::accent, v).rgb);
            EXPECT_EQ(image.pixel(beyond.toPoint()) & 0xFFFFFF, hex(CorlaColor::window, v).rgb);
        }
    }
}

// Draws the sheet on each run but writes it only when a folder is given. The width is the one
// measure checked: columns times cell plus label, doubled for the 2× scale.
TEST(SnapshotSmoke, SymbolSheet)
{
    const QString kept = qEnvironmentVariable("QB_KEEP_SNAPSHOTS");
    RenderContext c;
    c.now = 0;
    const SymbolSwatches sheet;
    const QImage image = OffscreenRenderer::render(sheet, c, 2);
    EXPECT_EQ(image.width(), qCeil(SymbolSwatches::columns * (SymbolSwatches::cell + SymbolSwatches::labelWidth) * 2));
    if (!kept.isEmpty()) {
        EXPECT_TRUE(OffscreenRenderer::writePng(image, kept + QStringLiteral("/symbols@2x.png")));
    }
}

// The image itself is valid, so the failure has to come from the path: folders cannot be created
// under /proc, even by root. The writer must report this by returning false.
TEST(SnapshotSmoke, WritingToAnUnwritablePlaceFailsCleanly)
{
    const QImage image = OffscreenRenderer::canvas(QSizeF(4, 4), 1, Qt::red);
    EXPECT_FALSE(OffscreenRenderer::writePng(image, QStringLiteral("/proc/no-such-place/x.png")));
}
