// The application icon written as the hicolor PNG set the desktop entry uses.
#include "FeatureBranding/AppIcon/AppIconRenderer.h"

#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace FeatureBranding;
namespace R = FeatureBranding::AppIconRenderer;

// Checks the drawn application icon, the writer of the hicolor folder set and the set kept in the
// source tree. The list from entries() drives the loops over sizes: it gives the folder name, the
// pixel size and the resolution that a picture must match. writeHicolor() returns the path it
// wrote to or an error with a description, so a test has to check the result before reading
// either. Files are written to temporary folders, while the last test only reads the committed
// ones.
TEST(AppIconRenderer, EntriesCoverSixteenToFiveHundredTwelvePixels)
{
    std::vector<QString> folders;
    for (const auto& e : R::entries()) {
        folders.push_back(e.folderName());
        EXPECT_EQ(e.dotsPerInch(), e.scale == 2 ? 144 : 72);
    }
    EXPECT_EQ(folders.front(), QStringLiteral("16x16"));
    EXPECT_NE(std::find(folders.begin(), folders.end(), QStringLiteral("512x512")), folders.end());
    EXPECT_NE(std::find(folders.begin(), folders.end(), QStringLiteral("256x256@2")), folders.end());
    const QImage big = R::image(512);
    EXPECT_EQ(big.size(), QSize(512, 512));
    EXPECT_EQ(qAlpha(big.pixel(0, 0)), 0);
    // A size of 0 gives a null image, which a caller can test for.
    EXPECT_TRUE(R::image(0).isNull());
}

TEST(AppIconRenderer, WritesEverySizeWithItsResolutionAndReplacesOldFiles)
{
    TestSupport::TemporaryFolder folder;
    // A file of the same name is already in one of the size folders. Its content is not a PNG, so
    // if the writer left it in place, reading 32x32 back below would give a null image.
    const QString stale = folder.path() + QStringLiteral("/hicolor/32x32/apps");
    ASSERT_TRUE(QDir().mkpath(stale));
    {
        // The inner block closes the file, so its bytes are on disk before the writer meets it.
        QFile old(stale + QStringLiteral("/app.quarnel.brenlowe.png"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const auto written = R::writeHicolor(folder.path(), QStringLiteral("app.quarnel.brenlowe"));
    ASSERT_TRUE(written) << written.error().description.toStdString();
    EXPECT_EQ(*written, folder.path() + QStringLiteral("/hicolor"));
    for (const auto& e : R::entries()) {
        const QImage read(*written + QLatin1Char('/') + e.folderName() + QStringLiteral("/apps/app.quarnel.brenlowe.png"));
        ASSERT_FALSE(read.isNull()) << e.folderName().toStdString();
        EXPECT_EQ(read.size(), QSize(e.pixels(), e.pixels()));
        // PNG keeps the resolution as whole dots per metre, so it does not come back exactly: 72
        // dpi is 2834.6, stored as 2835, which reads as 72.009.
        EXPECT_NEAR(read.dotsPerMeterX() * 0.0254, e.dotsPerInch(), 0.5);
    }
}

TEST(AppIconRenderer, RefusesBadNamesAndFoldersBeforeWritingAnything)
{
    TestSupport::TemporaryFolder folder;
    // A single dot inside a name is fine, as in app.quarnel.brenlowe; an empty name, a slash, a
    // leading dot or dash, a double dot and a space are refused.
    for (const char* name : {"", "../escape", "a/b", ".hidden", "-flag", "two..dots", "space name"}) {
        const auto result = R::writeHicolor(folder.path(), QString::fromUtf8(name));
        EXPECT_FALSE(result) << name;
    }
    // Must stay ahead of the steps below, which put a file of their own into the same folder.
    EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "nothing written for a bad name";
    EXPECT_FALSE(R::writeHicolor(folder.path() + QStringLiteral("/missing"), QStringLiteral("icon")));

    // A file given as the folder, and a symbolic link where a folder goes.
    const QString file = folder.path() + QStringLiteral("/file");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(R::writeHicolor(file, QStringLiteral("icon")));

    TestSupport::TemporaryFolder elsewhere;
    TestSupport::TemporaryFolder linked;
    // The link leads to an existing, writable folder, so a writer that followed it would succeed
    // and fill that folder.
    ASSERT_TRUE(QFile::link(elsewhere.path(), linked.path() + QStringLiteral("/hicolor")));
    const auto refused = R::writeHicolor(linked.path(), QStringLiteral("icon"));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().description.contains(QStringLiteral("symbolic link")));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << "the link's target is untouched";
}

// The committed icon set is what the drawing gives today: regenerate it with
// quarnel-brenlowe-icons data/icons after changing the drawing.
TEST(AppIconRenderer, CommittedSetMatchesTheDrawing)
{
    const QString hicolor = QStringLiteral(QB_TEST_DATA_DIR "/../../data/icons/hicolor");
    for (const auto& e : R::entries()) {
        const QImage committed(hicolor + QLatin1Char('/') + e.folderName() + QStringLiteral("/apps/app.quarnel.brenlowe.png"));
        ASSERT_FALSE(committed.isNull()) << e.folderName().toStdString();
        // Both pictures go to the same unpremultiplied 32-bit format, so a scan line can be read
        // as QRgb and the channels compare like with like.
        const QImage drawn = R::image(e.pixels()).convertToFormat(QImage::Format_ARGB32);
        const QImage stored = committed.convertToFormat(QImage::Format_ARGB32);
        // Stops here on a mismatch, because the loops index the stored picture with the drawn
        // one's width and height.
        ASSERT_EQ(stored.size(), drawn.size()) << e.folderName().toStdString();
        // Qt's raster engine rounds differently on different vector units, so the drawing is
        // the same picture, not the same bytes, from one machine to the next: allow a few
        // levels per channel, never a changed shape or colour.
        int largest = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(stored.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
            for (int x = 0; x < drawn.width(); ++x) {
                // Keeps the worst single channel, not a sum: a pixel off by 4 in all four channels
                // passes, one off by 5 in a single channel fails.
                largest = std::max({largest, std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                    std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
            }
        }
        EXPECT_LE(largest, 4) << e.folderName().toStdString();
    }
}
