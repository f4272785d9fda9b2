// The design catalogue's scenes: the list, what each page draws in both appearances, what a
// screen reader finds on it, and two pages through the real runner.
#include "SnapshotKit/Catalogue/DesignSnapshots.h"
#include "SnapshotKit/Runner/SnapshotRunner.h"
#include "SnapshotKit/SnapshotCatalog.h"

#include "CorlaDesign/Accessibility/ReadableSpot.h"
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "DesignCatalogue/View/CataloguePageView.h"
#include "Platform/Appearance.h"

#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QImageReader>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace SnapshotKit;

namespace {

// Holds the design catalogue to a fixed table, then to what its pages paint and read out. Each
// test fetches the scene list afresh: the shape test compares it row by row with the table, and
// the page tests build widgets through a scene's content function. Pictures come either from
// drawWidget at scale 1, where a point is a pixel, or from the files a full runner pass writes to
// a temporary folder. Adding, moving or resizing a scene therefore means changing the table with
// it.
struct Expected {
    const char* name;
    QSizeF size;
    /// The window's title; none for a floating scene.
    const char* title;
    // Compared only for rows without a title; in window rows the value is not looked at.
    bool shadow;
};

// Row i is checked against scene i, so the rows must keep the catalogue's order. The static list
// is built on the first call and shared by reference afterwards.
const std::vector<Expected>& table()
{
    static const std::vector<Expected> rows{
        {"palette", {1180, 600}, "Palette", false},
        {"tokens", {1080, 600}, "Tokens", false},
        {"hero-values", {1080, 740}, "Values", false},
        {"trend-arrows", {960, 620}, "Trend Arrows", false},
        {"value-states", {1080, 420}, "Freshness", false},
        {"extremes", {1100, 800}, "LO and HI", false},
        {"chart-12h", {900, 440}, "Chart \u00B7 12 h", false},
        {"chart-24h", {1100, 460}, "Chart \u00B7 24 h, host header", false},
        {"chart-12h-mmol", {900, 440}, "Chart \u00B7 mmol/L", false},
        {"chart-idle", {960, 760}, "Chart at Rest", false},
        {"chart-empty", {1180, 390}, "Chart \u00B7 No Readings", false},
        {"chart-compact", {880, 700}, nullptr, true},
        {"chart-sparkline", {1220, 450}, nullptr, false},
        {"time-in-range", {930, 1080}, "Statistics", false},
        {"chips-banners", {980, 900}, "Chips & Banners", false},
        {"narrow", {860, 640}, "Popover Width", false},
        {"sensor-life", {820, 560}, "Sensor", false},
        {"empty-states", {980, 780}, "Empty States", false},
        {"increase-contrast", {900, 560}, "Increase Contrast", false},
        {"lcd", {940, 600}, nullptr, false},
        {"glass", {880, 330}, nullptr, false},
    };
    return rows;
}

// The pointers lead into the list that was given to select, so that list must outlive this call.
std::vector<std::string> namesOf(const std::vector<const SnapshotScene*>& scenes)
{
    std::vector<std::string> names;
    for (const SnapshotScene* s : scenes) {
        names.push_back(s->name);
    }
    return names;
}

// The null stands where a Platform appearance source can be passed; here only the enum value sets
// the look.
SnapshotEnvironment environmentFor(SnapshotAppearance appearance)
{
    return SnapshotEnvironment{appearance, nullptr};
}

// Builds a new widget on every call and drops it on return, so two calls compare two independent
// builds.
QImage draw(const SnapshotScene& scene, SnapshotAppearance appearance)
{
    const std::unique_ptr<QWidget> view = scene.content(environmentFor(appearance));
    return SnapshotRunner::drawWidget(*view, scene.size, 1);
}

} // namespace

TEST(DesignSnapshots, TwentyOneScenesWithTheirSizesTitlesAndChrome)
{
    const std::vector<SnapshotScene> scenes = DesignSnapshots::scenes();
    // Fatal on a mismatch, because the loop below indexes the table with the scene's position.
    ASSERT_EQ(scenes.size(), table().size());
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const Expected& e = table()[i];
        const SnapshotScene& s = scenes[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(s.name, e.name);
        EXPECT_EQ(s.size, e.size);
        EXPECT_EQ(s.settle, 1.0);
        EXPECT_EQ(s.appearances, (std::vector<SnapshotAppearance>{SnapshotAppearance::light, SnapshotAppearance::dark}));
        if (e.title != nullptr) {
            const auto* chrome = std::get_if<WindowChrome>(&s.chrome);
            // get_if gives null when the scene holds the other kind of chrome, so this has to stop
            // the test before the title is read.
            ASSERT_NE(chrome, nullptr);
            EXPECT_EQ(chrome->title, QString::fromUtf8(e.title));
            EXPECT_EQ(chrome->toolbarStyle, WindowChrome::ToolbarStyle::unified);
        } else {
            const auto* chrome = std::get_if<FloatingChrome>(&s.chrome);
            ASSERT_NE(chrome, nullptr);
            EXPECT_EQ(chrome->cornerRadius, 0);
            EXPECT_EQ(chrome->shadow, e.shadow);
        }
    }
    // The catalogue comes last in the joined list, in its own order.
    const std::vector<SnapshotScene> all = allSnapshotScenes();
    // Keeps the unsigned subtraction below from wrapping round. With 21 catalogue scenes in a list
    // of, say, 200, the loop reads indices 179 to 199.
    ASSERT_GE(all.size(), scenes.size());
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        EXPECT_EQ(all[all.size() - scenes.size() + i].name, scenes[i].name);
    }
}

TEST(DesignSnapshots, FiltersPickInListOrder)
{
    const std::vector<SnapshotScene> scenes = DesignSnapshots::scenes();
    using V = std::vector<std::string>;
    // A filter matches part of a name. The extra parentheses around V{...} keep the macro from
    // splitting its arguments at the commas inside the braces.
    EXPECT_EQ(namesOf(SnapshotRunner::select(scenes, QStringLiteral("chart"))),
              (V{"chart-12h", "chart-24h", "chart-12h-mmol", "chart-idle", "chart-empty", "chart-compact",
                 "chart-sparkline"}));
    // Matching ignores case, and a full scene name still picks longer names that contain it.
    EXPECT_EQ(namesOf(SnapshotRunner::select(scenes, QStringLiteral("CHART-12h"))), (V{"chart-12h", "chart-12h-mmol"}));
    EXPECT_EQ(namesOf(SnapshotRunner::select(scenes, QStringLiteral("lcd"))), V{"lcd"});
}

// Every page in both appearances at its scene size: a window page on the window colour of its
// appearance, a floating page clear where it draws nothing, something drawn on every page,
// something for a screen reader on it, and the same picture when built again.
TEST(DesignSnapshots, EveryPageDrawsInBothAppearances)
{
    const std::vector<SnapshotScene> scenes = DesignSnapshots::scenes();
    for (const SnapshotScene& scene : scenes) {
        for (SnapshotAppearance appearance : allSnapshotAppearances) {
            SCOPED_TRACE(scene.name + "-" + std::string(rawValue(appearance)));
            const std::unique_ptr<QWidget> view = scene.content(environmentFor(appearance));
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(QSizeF(view->size()), scene.size);
            const QImage image = SnapshotRunner::drawWidget(*view, scene.size, 1);
            std::set<QRgb> colours;
            // Every seventh pixel each way is enough to tell a drawn page from a blank one: a page
            // of 1180 by 600 gives 169 by 86 samples, while a blank one would yield a single
            // colour.
            for (int y = 0; y < image.height(); y += 7) {
                for (int x = 0; x < image.width(); x += 7) {
                    colours.insert(image.pixel(x, y));
                }
            }
            EXPECT_GT(colours.size(), 20u);
            const QColor corner = image.pixelColor(image.width() - 1, image.height() - 1);
            // The last pixel lies at width - 1 and height - 1. A floating page must leave it and
            // the first pixel fully transparent; a window page must have painted it in the
            // palette's window colour, alpha included.
            if (scene.isFloating()) {
                EXPECT_EQ(corner.alpha(), 0);
                EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
            } else {
                const auto variant = appearance == SnapshotAppearance::dark ? corla::PaletteVariant::dark
                                                                            : corla::PaletteVariant::light;
                EXPECT_EQ(corner.rgba(), corla::color(corla::CorlaColor::window, variant).rgba());
            }
            const auto spots = view->findChildren<corla::ReadableSpot*>();
            // Without this the loop below would pass on a page that has no spots at all.
            EXPECT_FALSE(spots.empty());
            for (const corla::ReadableSpot* spot : spots) {
                EXPECT_FALSE(spot->text().trimmed().isEmpty());
                EXPECT_TRUE(view->rect().contains(spot->geometry())) << spot->text().toStdString();
            }
        }
    }
    for (const char* name : {"palette", "chart-24h", "lcd", "glass"}) {
        const auto found = std::find_if(scenes.begin(), scenes.end(), [&](const SnapshotScene& s) { return s.name == name; });
        ASSERT_NE(found, scenes.end());
        // Two window pages and two floating ones, each built twice; QImage compares the contents,
        // so one differing pixel fails.
        EXPECT_EQ(draw(*found, SnapshotAppearance::dark), draw(*found, SnapshotAppearance::dark)) << name;
    }
}

// The parts of real pages a screen reader finds: titles as headings, the product's views in
// their own words, the span picker as one part, and nothing twice.
TEST(DesignSnapshots, PagesReadTheirTitlesTextsAndViews)
{
    const std::vector<SnapshotScene> scenes = DesignSnapshots::scenes();
    // The cast is unchecked, so this takes catalogue pages only. The deduced return type is a
    // value, which lets the parts outlive the widget destroyed here.
    const auto partsOf = [&](const char* name) {
        const auto found = std::find_if(scenes.begin(), scenes.end(), [&](const SnapshotScene& s) { return s.name == name; });
        const std::unique_ptr<QWidget> view = found->content(environmentFor(SnapshotAppearance::light));
        return static_cast<corla::CataloguePageView&>(*view).readableParts();
    };
    const auto texts = [](const std::vector<corla::kit::ReadablePart>& parts, corla::kit::ReadingRole role) {
        QStringList list;
        for (const auto& part : parts) {
            if (part.role == role) {
                list << part.text;
            }
        }
        return list;
    };
    using corla::kit::ReadingRole;
    const auto glass = partsOf("glass");
    EXPECT_EQ(texts(glass, ReadingRole::heading), (QStringList{"Liquid Glass", "Reduce Transparency"}));

    const auto chart = partsOf("chart-24h");
    const QStringList chartTexts = texts(chart, ReadingRole::text);
    // contains compares whole entries, so the picker must read as this one sentence and not as
    // four separate spans.
    EXPECT_TRUE(chartTexts.contains(QStringLiteral("Chart span: 3 h, 6 h, 12 h, 24 h, with 24 h selected")))
        << chartTexts.join(" | ").toStdString();
    EXPECT_TRUE(std::any_of(chartTexts.begin(), chartTexts.end(),
                            [](const QString& t) { return t.startsWith(QStringLiteral("Glucose chart")); }))
        << chartTexts.join(" | ").toStdString();

    const auto tokens = partsOf("tokens");
    EXPECT_EQ(texts(tokens, ReadingRole::heading),
              (QStringList{"Tokens", "Spacing", "Concentric radii",
                           "Glucose type · Manrope; proportional digits at display sizes, tabular below", "Elevation",
                           "Motion"}));
    // The key is the text with its top left corner. The same word at x 40 and at x 80 is fine; a
    // second one at the same x and y makes insert return false.
    std::set<std::pair<QString, std::pair<qreal, qreal>>> seen;
    for (const auto& part : tokens) {
        EXPECT_TRUE(seen.insert({part.text, {part.rect.x(), part.rect.y()}}).second)
            << "read twice: " << part.text.toStdString();
    }
}

// Two pages through the real runner: the window page with its frame and the floating page on
// its wallpaper, at their pixel sizes, the 2× pictures at twice the points.
TEST(DesignSnapshots, TheRunnerDrawsPagesAtTheirSizes)
{
    TestSupport::TemporaryFolder folder;
    std::vector<SnapshotScene> two;
    for (SnapshotScene& s : DesignSnapshots::scenes()) {
        if (s.name == "palette" || s.name == "glass") {
            two.push_back(std::move(s));
        }
    }
    // A renamed scene would otherwise just be missing from the run.
    ASSERT_EQ(two.size(), 2u);
    std::ostringstream out;
    std::ostringstream err;
    SnapshotRunner runner(out, err);
    // The first argument takes the place of the program name; the folder and the options follow
    // it.
    ASSERT_EQ(runner.run(two, {"snapshots", folder.path(), "--settle-scale=0.1"}), 0) << err.str();
    // Reads only the size from the file. A missing picture gives an invalid size and so fails the
    // comparison too.
    const auto size = [&](const char* file) { return QImageReader(QDir(folder.path()).filePath(file)).size(); };
    EXPECT_EQ(size("palette-light@2x.png"), QSize(2360, 1200));
    EXPECT_EQ(size("palette-dark@2x.png"), QSize(2360, 1200));
    // The floating page is 880 by 330 points and its picture 112 larger each way: 992 by 442,
    // doubled here to 1984 by 884.
    EXPECT_EQ(size("glass-light@2x.png"), QSize(1984, 884));
    EXPECT_EQ(size("glass-dark.png"), QSize(992, 442));
    // A unified window draws its own header bar above the page: as wide as the page, taller.
    const QImage framed(QDir(folder.path()).filePath("palette-dark.png"));
    ASSERT_FALSE(framed.isNull());
    // Only lower bounds, since the height of the header bar is not fixed here. The 2× picture
    // above is exactly twice the page, without that bar.
    EXPECT_GE(framed.width(), 1180);
    EXPECT_GT(framed.height(), 600);
    // Two scenes in two appearances at two scales make eight files.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 8);
}
