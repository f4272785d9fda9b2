/*
 * Holds the catalogue's scene list against a written table, then filters, renders and saves scenes
 * taken from that same list. Filtering keeps the list's order, rendering turns a scene and an
 * appearance into an image, and writing stores such images at two scales. A scene that is added,
 * renamed, moved or resized needs the same change in the table, and the tests that count or name
 * scenes may need it too.
 */
#include "DesignCatalogue/Scenes/CatalogueRenderer.h"
#include "DesignCatalogue/Scenes/DesignSnapshots.h"

#include "CorlaDesign/Foundation/ChromeColors.h"

#include "TestSupport/TemporaryFolder.h"

#include <QImage>

#include <set>

#include <gtest/gtest.h>

using namespace corla;

namespace {
// What one scene must declare. The size is in points, which equal pixels when rendering at scale
// 1.
struct Expected {
    const char* name;
    QSizeF size;
    SceneChrome chrome;
};

// Rows stand in catalogue order, because the test compares them with the scenes by index. Window
// scenes carry a title, while floating ones have no window around them.
std::vector<Expected> table()
{
    using C = SceneChrome;
    return {{"palette", {1180, 600}, C::window(QStringLiteral("Palette"))},
        {"tokens", {1080, 600}, C::window(QStringLiteral("Tokens"))},
        {"hero-values", {1080, 740}, C::window(QStringLiteral("Values"))},
        {"trend-arrows", {960, 620}, C::window(QStringLiteral("Trend Arrows"))},
        {"value-states", {1080, 420}, C::window(QStringLiteral("Freshness"))},
        {"extremes", {1100, 800}, C::window(QStringLiteral("LO and HI"))},
        {"chart-12h", {900, 440}, C::window(QStringLiteral("Chart \u00B7 12 h"))},
        {"chart-24h", {1100, 460}, C::window(QStringLiteral("Chart \u00B7 24 h, host header"))},
        {"chart-12h-mmol", {900, 440}, C::window(QStringLiteral("Chart \u00B7 mmol/L"))},
        {"chart-idle", {960, 760}, C::window(QStringLiteral("Chart at Rest"))},
        {"chart-empty", {1180, 390}, C::window(QStringLiteral("Chart \u00B7 No Readings"))},
        {"chart-compact", {880, 700}, C::floating(0, true)},
        {"chart-sparkline", {1220, 450}, C::floating(0, false)},
        {"time-in-range", {920, 1080}, C::window(QStringLiteral("Statistics"))},
        {"chips-banners", {980, 900}, C::window(QStringLiteral("Chips & Banners"))},
        {"narrow", {860, 640}, C::window(QStringLiteral("Popover Width"))},
        {"sensor-life", {820, 560}, C::window(QStringLiteral("Sensor"))},
        {"empty-states", {980, 780}, C::window(QStringLiteral("Empty States"))},
        {"increase-contrast", {900, 560}, C::window(QStringLiteral("Increase Contrast"))},
        {"lcd", {940, 600}, C::floating(0, false)},
        {"glass", {880, 330}, C::floating(0, false)}};
}

// Reduces scenes to their names, so a filter result can be compared with a plain list, order
// included.
QStringList names(const std::vector<DesignScene>& scenes)
{
    QStringList list;
    for (const DesignScene& s : scenes) {
        list << s.name;
    }
    return list;
}
} // namespace

TEST(DesignSnapshots, TwentyOneScenesInOrderWithTheirSizesAndChrome)
{
    const auto scenes = DesignSnapshots::scenes();
    const auto expected = table();
    // A different count ends the test here, before the loop could index past the shorter list.
    ASSERT_EQ(scenes.size(), expected.size());
    std::set<QString> unique;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        // Adds the scene's name to any failure inside the loop, where the index alone would say
        // little.
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(scenes[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(scenes[i].size, expected[i].size);
        EXPECT_EQ(scenes[i].chrome, expected[i].chrome);
        // The order matters too: light comes before dark.
        EXPECT_EQ(scenes[i].appearances,
            (std::vector<SceneAppearance>{SceneAppearance::light, SceneAppearance::dark}));
        EXPECT_EQ(scenes[i].settle, 1);
        unique.insert(scenes[i].name);
    }
    // Names must be unique because they become file names when the pictures are written. Two
    // scenes with one name would overwrite each other's files.
    EXPECT_EQ(unique.size(), scenes.size());
}

TEST(DesignSnapshots, NameFilterPicksInListOrderIgnoringCase)
{
    const auto scenes = DesignSnapshots::scenes();
    EXPECT_EQ(names(DesignSnapshots::matching(scenes, QStringLiteral("chart"))),
        (QStringList{"chart-12h", "chart-24h", "chart-12h-mmol", "chart-idle", "chart-empty", "chart-compact",
            "chart-sparkline"}));
    // The filter matches any part of a name, so CHART-12H also brings in the mmol scene. A caller
    // that wants a single scene needs text found in one name only.
    EXPECT_EQ(names(DesignSnapshots::matching(scenes, QStringLiteral("CHART-12H"))),
        (QStringList{"chart-12h", "chart-12h-mmol"}));
    // An empty filter means no filter and returns the whole list, whereas text without a match
    // returns nothing.
    EXPECT_EQ(DesignSnapshots::matching(scenes, QString()).size(), 21u);
    EXPECT_TRUE(DesignSnapshots::matching(scenes, QStringLiteral("nothing")).empty());
}

// Every page drawn in light and dark at its scene size: the window scenes on the window
// colour at the corners, every page with something drawn on it, and the same picture twice.
// Set QB_CATALOGUE_PNG_DIR to a folder to keep the PNGs (1× and 2×) for a look.
TEST(DesignSnapshots, EveryPageRendersInBothAppearances)
{
    const auto scenes = DesignSnapshots::scenes();
    for (const DesignScene& scene : scenes) {
        for (SceneAppearance appearance : scene.appearances) {
            SCOPED_TRACE(scene.name.toStdString() + "-" + std::string(rawValue(appearance)));
            // Scale 1 makes one point one pixel, so the image must have exactly the scene's size.
            const QImage image = CatalogueRenderer::render(scene, appearance, 1);
            ASSERT_EQ(image.size(), scene.size.toSize());
            std::set<QRgb> colours;
            // Looks at every seventh pixel in both directions, which is enough to judge variety at
            // a fraction of the cost. The 1180 by 600 palette needs 169 times 86 samples, or
            // 14,534, in place of 708,000 pixels.
            for (int y = 0; y < image.height(); y += 7) {
                for (int x = 0; x < image.width(); x += 7) {
                    colours.insert(image.pixel(x, y));
                }
            }
            // An empty page would show a single colour. Text edges and shapes blend into many
            // more, so over 20 means that content was drawn.
            EXPECT_GT(colours.size(), 20u);
            // Floating scenes are left out, since the window colour is expected only behind window
            // pages. The bottom right pixel lies in the page's margin, clear of content.
            if (scene.chrome.kind == SceneChrome::Kind::window) {
                const QColor window = color(CorlaColor::window, CatalogueRenderer::context(appearance).variant());
                EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1).rgb(), window.rgb());
            }
        }
    }
    // Rendering one scene twice must give equal pixels, or saved pictures would differ between
    // runs without any change to the design. Each of these names matches one scene, so front() is
    // the intended one.
    for (const char* name : {"palette", "chart-24h", "lcd"}) {
        const auto one = DesignSnapshots::matching(scenes, QString::fromUtf8(name)).front();
        EXPECT_EQ(CatalogueRenderer::render(one, SceneAppearance::dark, 1),
            CatalogueRenderer::render(one, SceneAppearance::dark, 1))
            << name;
    }
    const QString kept = qEnvironmentVariable("QB_CATALOGUE_PNG_DIR");
    // An unset variable reads as an empty string, so a normal run writes no pictures here.
    if (!kept.isEmpty()) {
        EXPECT_TRUE(CatalogueRenderer::writeAll(scenes, kept).isEmpty());
    }
}

TEST(DesignSnapshots, WritesOneAndTwoTimesFilesPerAppearance)
{
    TestSupport::TemporaryFolder folder;
    const auto glass = DesignSnapshots::matching(DesignSnapshots::scenes(), QStringLiteral("glass"));
    // The file names and widths below hold for this one scene, so a second match has to stop the
    // test.
    ASSERT_EQ(glass.size(), 1u);
    EXPECT_TRUE(CatalogueRenderer::writeAll(glass, folder.path()).isEmpty());
    for (const char* file : {"glass-light.png", "glass-light@2x.png", "glass-dark.png", "glass-dark@2x.png"}) {
        const QImage image(folder.path() + u'/' + QString::fromUtf8(file));
        // QImage is null when a file is absent or cannot be decoded, so this covers both the name
        // and the content.
        ASSERT_FALSE(image.isNull()) << file;
        // The glass scene is 880 points wide. Files marked with @ hold twice the pixels each way,
        // hence 1760.
        EXPECT_EQ(image.width(), QString::fromUtf8(file).contains(u'@') ? 1760 : 880) << file;
    }
}
