// The installer art (files, sizes, resolution, layout and every failure), the mock dock's
// measures and the branding cases.
#include "SnapshotKit/Branding/BrandingGallery.h"
#include "SnapshotKit/Branding/DiskImageArt.h"
#include "SnapshotKit/Branding/DockMock.h"

#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

#include <set>

using namespace SnapshotKit;

namespace {

// A file that cannot be opened gives an empty array, so comparing it with real content fails the
// expectation instead of ending the test.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden files are listed too, so a leftover temporary file would show, and sorting by name allows
// comparison with a fixed list.
QStringList files(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

} // namespace

TEST(DiskImageArt, WritesThePicturesAndTheLayout)
{
    TestSupport::TemporaryFolder temp;
    // Neither a nor a/b exists yet, so write has to create the parents as well.
    const QString folder = temp.file("a/b/art");
    ASSERT_TRUE(DiskImageArt::write(folder, "Quarnel Brenlowe"));
    EXPECT_EQ(files(folder), (QStringList{"background.png", "background@2x.png", "layout.json"}));
    // The second picture doubles both pixels and resolution, so the two have the same physical
    // size: 660 / 72 and 1320 / 144 are both about 9.17 inches.
    for (const auto& [name, size, dpi] : {std::tuple{"background.png", QSize(660, 420), 72},
                                          std::tuple{"background@2x.png", QSize(1320, 840), 144}}) {
        const QImage image(QDir(folder).filePath(name));
        EXPECT_EQ(image.size(), size) << name;
        // PNG stores whole pixels per metre, so the resolution comes back slightly off and needs
        // rounding: 72 dpi is kept as 2835, and 2835 * 0.0254 is 72.009.
        EXPECT_EQ(qRound(image.dotsPerMeterX() * 0.0254), dpi) << name;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255) << name;
    }
    const QByteArray json = contents(QDir(folder).filePath("layout.json"));
    EXPECT_EQ(DiskImageArt::Layout::fromJson(json), DiskImageArt::layout());
    // The keys are in code order, where the capital C of appCenter comes before the small l of
    // applicationsCenter.
    EXPECT_LT(json.indexOf("appCenter"), json.indexOf("applicationsCenter"));
    EXPECT_LT(json.indexOf("textSize"), json.indexOf("windowHeight"));
    // The arrow's shaft runs between the icons, at their height.
    const QImage picture(QDir(folder).filePath("background.png"));
    // x = 330 is the middle of the shaft, which runs from 268 to 392 at y = 206. The second point
    // lies 24 pixels lower, clear of the arrowhead too, which ends at y = 219, and so shows the
    // darker background.
    EXPECT_GT(qRed(picture.pixel(330, 206)), 200);
    EXPECT_LT(qRed(picture.pixel(330, 230)), 160);

    // A second run replaces the files with the same content and leaves nothing beside them;
    // what stood beside them before (a folder named like a backup) is not its to remove.
    ASSERT_TRUE(QDir().mkpath(temp.file("a/b/art.old")));
    QFile keepsake(temp.file("a/b/art.old/notes.txt"));
    ASSERT_TRUE(keepsake.open(QIODevice::WriteOnly));
    keepsake.write("mine");
    keepsake.close();
    const QByteArray before = contents(QDir(folder).filePath("background@2x.png"));
    ASSERT_TRUE(DiskImageArt::write(folder, "Quarnel Brenlowe"));
    EXPECT_EQ(contents(QDir(folder).filePath("background@2x.png")), before);
    // Lists the parent folder, hidden entries included, so a staging or backup folder left behind
    // by write would appear here.
    EXPECT_EQ(QDir(temp.file("a/b")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
              (QStringList{"art", "art.old"}));
    EXPECT_EQ(contents(temp.file("a/b/art.old/notes.txt")), "mine");
}

TEST(DiskImageArt, AFailureAtAnyStepLeavesTheOldFolderAlone)
{
    TestSupport::TemporaryFolder temp;
    const QString folder = temp.file("art");
    ASSERT_TRUE(DiskImageArt::write(folder, "Old Name"));
    const QByteArray old = contents(QDir(folder).filePath("background.png"));
    for (const QString step : {"background.png", "background@2x.png", "layout.json"}) {
        // The callback is asked with each file's name, and false makes that step fail. In the last
        // round both pictures have already passed when layout.json fails, and the old folder must
        // still be whole.
        const auto result = DiskImageArt::write(folder, "New Name", [&](const QString& name) { return name != step; });
        ASSERT_FALSE(result) << step.toStdString();
        EXPECT_TRUE(result.error().description.contains(step)) << result.error().description.toStdString();
        EXPECT_EQ(files(folder), (QStringList{"background.png", "background@2x.png", "layout.json"}));
        EXPECT_EQ(contents(QDir(folder).filePath("background.png")), old);
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"art"});
    }
    // A file where the folder's parent should be.
    QFile blocker(temp.file("file"));
    // An ordinary file cannot hold a folder, so creating file/art fails before any picture
    // matters.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(DiskImageArt::write(temp.file("file/art"), "X"));
}

TEST(DiskImageArt, ArrowGeometry)
{
    const QPainterPath arrow = DiskImageArt::arrowPath(DiskImageArt::layout());
    // Two points make the shaft and three the head, which passes through the tip. The tip (392,
    // 206) therefore appears twice, and the head's ends lie 13 back and 13 above or below it: 392
    // - 13 = 379, 206 - 13 = 193, 206 + 13 = 219.
    ASSERT_EQ(arrow.elementCount(), 5);
    const auto at = [&](int i) { return QPointF(arrow.elementAt(i)); };
    EXPECT_EQ(at(0), QPointF(268, 206));
    EXPECT_EQ(at(1), QPointF(392, 206));
    EXPECT_EQ(at(2), QPointF(379, 193));
    EXPECT_EQ(at(3), QPointF(392, 206));
    EXPECT_EQ(at(4), QPointF(379, 219));
    EXPECT_EQ(DiskImageArt::instruction("Quarnel Brenlowe"), "Drag Quarnel Brenlowe to Applications to install it.");
}

TEST(DockMock, MeasuresFollowTheTile)
{
    struct Case {
        double tile, padding, spacing, bottom, radius, indicator, offset, divider, dividerPadding;
    };
    // Most measures scale with the tile: spacing is 0.05 of it, so 2.2 for 44 and 3.2 for 64. The
    // indicator does not shrink in step: 0.06 of 64 is 3.84, but the same share of 44 would be
    // 2.64 and 3 is expected.
    for (const Case& c : {Case{44, 4, 2.2, 6.64, 22.48, 3, 4.4, 31.68, 3.52},
                         Case{64, 6, 3.2, 9.84, 32.88, 3.84, 6.4, 46.08, 5.12}}) {
        const DockMock dock{c.tile, {}};
        EXPECT_DOUBLE_EQ(dock.padding(), c.padding) << c.tile;
        EXPECT_DOUBLE_EQ(dock.spacing(), c.spacing) << c.tile;
        EXPECT_DOUBLE_EQ(dock.bottomPadding(), c.bottom) << c.tile;
        EXPECT_DOUBLE_EQ(dock.cornerRadius(), c.radius) << c.tile;
        EXPECT_DOUBLE_EQ(dock.indicatorDiameter(), c.indicator) << c.tile;
        EXPECT_DOUBLE_EQ(dock.indicatorOffset(), c.offset) << c.tile;
        EXPECT_DOUBLE_EQ(dock.dividerHeight(), c.divider) << c.tile;
        EXPECT_DOUBLE_EQ(dock.dividerPadding(), c.dividerPadding) << c.tile;
    }
    std::vector<std::string> running;
    for (const MockNeighbour& n : DockMock::leadingNeighbours()) {
        if (n.isRunning) {
            running.push_back(n.id);
        }
    }
    // Compared in order, so moving a running neighbour in the dock changes the result as much as
    // adding one.
    EXPECT_EQ(running, (std::vector<std::string>{"browser", "mail", "terminal", "calendar"}));
    EXPECT_EQ(DockMock::trailingNeighbours().size(), 3U);
}

TEST(BrandingGallery, CaseLists)
{
    namespace G = BrandingGallery;
    EXPECT_TRUE(G::scenarioCases(false, {}).empty());
    const std::vector<corla::DemoScenario> all{corla::allDemoScenarios.begin(), corla::allDemoScenarios.end()};
    const auto mg = G::scenarioCases(false, all);
    const auto mmol = G::scenarioCases(true, all);
    ASSERT_EQ(mg.size(), 7U);
    ASSERT_EQ(mmol.size(), 7U);
    // The same scenario stands at the same index in both lists. The unit may change only the
    // content, never title or detail, which is why those are compared across the lists.
    for (std::size_t i = 0; i < mg.size(); ++i) {
        EXPECT_EQ(mg[i].title, mmol[i].title);
        EXPECT_EQ(mg[i].detail, mmol[i].detail);
        // Checked before the dereferences below, since a case may come without content, as the
        // first two states do.
        ASSERT_TRUE(mg[i].content && mmol[i].content);
        EXPECT_EQ(mg[i].content->unit, corla::GlucoseUnit::mgdL);
        EXPECT_EQ(mmol[i].content->unit, corla::GlucoseUnit::mmolL);
    }
    EXPECT_EQ(mg[0].detail, "Live \u00B7 In range");

    const auto states = G::stateCases();
    ASSERT_EQ(states.size(), 14U);
    // The states are checked by position, so inserting one ahead of these shifts the indexes used
    // here.
    EXPECT_FALSE(states[0].content);
    EXPECT_EQ(states[0].detail, "Plain icon");
    EXPECT_FALSE(states[1].content);
    EXPECT_EQ(states[1].detail, "Plain icon until data");
    EXPECT_EQ(states[9].detail, "Paused \u00B7 needs you");
    EXPECT_EQ(G::contrastCases().size(), 9U);
    for (const auto& list : {states, G::contrastCases(), G::extremeCases(), mg}) {
        // A new set for each list: ids must be unique within a list, but two lists may share one.
        // The insert reports false for an id already present.
        std::set<QString> ids;
        for (const auto& c : list) {
            EXPECT_TRUE(ids.insert(c.id()).second) << c.id().toStdString();
        }
    }
    EXPECT_EQ(G::iconImage(16).size(), QSize(16, 16));
}
