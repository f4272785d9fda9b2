// The joined scene lists: names, sizes and chrome, and a smoke run of the real runner over
// a few real scenes of every kind.
#include "SnapshotKit/Branding/BrandingSnapshots.h"
#include "SnapshotKit/Dashboard/DashboardSnapshots.h"
#include "SnapshotKit/MenuBar/LabelGalleries.h"
#include "SnapshotKit/MenuBar/MenuBarFixtures.h"
#include "SnapshotKit/MenuBar/MenuBarSnapshots.h"
#include "SnapshotKit/MenuBar/PopoverGallery.h"
#include "SnapshotKit/Runner/SnapshotRunner.h"
#include "SnapshotKit/SnapshotCatalog.h"
#include "SnapshotKit/Widget/WidgetSnapshots.h"

#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QImageReader>
#include <QProcess>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace SnapshotKit;

namespace {

// Pins the joined scene list and the lists it is made from, then renders a sample of them. The
// shape tests fix counts, positions and chrome, so inserting a scene shifts the indices they name.
// The fixture tests go one level down, to the stores, label cells and chart selection behind the
// menu bar scenes. The smoke tests come at the end: one drives SnapshotRunner inside the test
// process, the other starts the built command in a home folder of its own and lists everything
// left there.
std::vector<std::string> names(const std::vector<SnapshotScene>& scenes)
{
    std::vector<std::string> n;
    for (const SnapshotScene& s : scenes) {
        n.push_back(s.name);
    }
    return n;
}

// Counts by the runner's own filter, which matches anywhere in a name and not just at its start.
std::size_t countMatching(const std::vector<SnapshotScene>& scenes, const char* filter)
{
    return SnapshotRunner::select(scenes, QString::fromLatin1(filter)).size();
}

} // namespace

TEST(SnapshotCatalog, NamesAreUniqueAndPlain)
{
    const std::vector<SnapshotScene> all = allSnapshotScenes();
    std::set<std::string> seen;
    for (const SnapshotScene& scene : all) {
        EXPECT_TRUE(isValidSceneName(scene.name)) << scene.name;
        // The scene name is the stem of the picture's file name, so two scenes sharing one would
        // write to the same files. insert reports a repeat through second.
        EXPECT_TRUE(seen.insert(scene.name).second) << "repeated: " << scene.name;
        EXPECT_GT(scene.size.width(), 0) << scene.name;
        EXPECT_GT(scene.size.height(), 0) << scene.name;
        EXPECT_TRUE(scene.rendersIn(SnapshotAppearance::light) && scene.rendersIn(SnapshotAppearance::dark)) << scene.name;
    }
    // Reading the lists again gives the same names.
    EXPECT_EQ(names(all), names(allSnapshotScenes()));
}

TEST(WidgetSnapshots, ListShape)
{
    const std::vector<SnapshotScene> scenes = WidgetSnapshots::scenes();
    // Fatal, because the positions checked below reach up to index 123.
    ASSERT_EQ(scenes.size(), 124U);
    // 64 and 60 add up to 124, so as long as no name holds both words the two families make up the
    // whole list.
    EXPECT_EQ(countMatching(scenes, "glass-"), 64U);
    EXPECT_EQ(countMatching(scenes, "lcd-"), 60U);
    EXPECT_EQ(countMatching(scenes, "reduceTransparency") + countMatching(scenes, "increaseContrast"), 4U);
    for (const SnapshotScene& s : scenes) {
        // The hyphens on both sides make this the size part of the name:
        // glass-medium-steady-reduceTransparency must be 364 by 170, glass-small-steady 170 by
        // 170.
        const bool medium = s.name.find("-medium-") != std::string::npos;
        EXPECT_EQ(s.size, QSizeF(medium ? 364 : 170, 170)) << s.name;
        const auto* chrome = std::get_if<FloatingChrome>(&s.chrome);
        ASSERT_NE(chrome, nullptr) << s.name;
        EXPECT_EQ(chrome->cornerRadius, 24);
        EXPECT_TRUE(chrome->shadow);
        EXPECT_EQ(s.settle, 1.2);
        EXPECT_EQ(s.name.find("-value"), std::string::npos) << s.name;
    }
    // Spot checks on the order. Index 59 is still a glass scene and 60 the first steady lcd one,
    // so an extra scene further up shows at every later position.
    const auto at = [&](std::size_t i) { return scenes[i].name; };
    EXPECT_EQ(at(0), "glass-small-steady");
    EXPECT_EQ(at(22), "glass-small-demo");
    EXPECT_EQ(at(46), "glass-small-connecting");
    EXPECT_EQ(at(51), "glass-small-firstReading-graph");
    EXPECT_EQ(at(59), "glass-small-signalLoss-mmol");
    EXPECT_EQ(at(60), "lcd-small-steady");
    EXPECT_EQ(at(120), "glass-medium-steady-reduceTransparency");
    EXPECT_EQ(at(123), "glass-medium-urgentLow-increaseContrast");
}

TEST(MenuBarSnapshots, ListShape)
{
    const std::vector<SnapshotScene> scenes = MenuBarSnapshots::scenes();
    // Fatal, so that the fixed indices below stay inside the list.
    ASSERT_EQ(scenes.size(), 41U);
    for (const SnapshotScene& s : scenes) {
        const auto* chrome = std::get_if<FloatingChrome>(&s.chrome);
        ASSERT_NE(chrome, nullptr) << s.name;
        EXPECT_EQ(chrome->cornerRadius, 0);
        EXPECT_FALSE(chrome->shadow);
        EXPECT_EQ(s.settle, 1.0);
    }
    EXPECT_EQ(scenes[0].size, QSizeF(1102, 540));
    EXPECT_EQ(scenes[6].name, "context-steady");
    EXPECT_EQ(scenes[8].name, "popover-steady");
    EXPECT_EQ(scenes[8].size, QSizeF(440, 760));
    // Counts every name containing the filter, including popover-failed-decoding, which has to
    // close the list.
    EXPECT_EQ(countMatching(scenes, "popover-failed"), 8U);
    EXPECT_EQ(countMatching(scenes, "label-mmol"), 2U);
    EXPECT_EQ(scenes.back().name, "popover-failed-decoding");
}

TEST(BrandingAndDashboardSnapshots, ListShape)
{
    const std::vector<SnapshotScene> branding = BrandingSnapshots::scenes();
    EXPECT_EQ(names(branding), (std::vector<std::string>{"icon-1024", "icon-sizes", "dock", "dock-live", "tiles-mgdl",
                                                         "tiles-mmol", "tiles-states", "tiles-extremes",
                                                         "tiles-contrast", "tile-in-app"}));
    const std::vector<SnapshotScene> dashboard = DashboardSnapshots::scenes();
    // 44 scenes put the last one at index 43, the highest position read below.
    ASSERT_EQ(dashboard.size(), 44U);
    EXPECT_EQ(dashboard[0].name, "scenario-steady");
    EXPECT_EQ(dashboard[7].name, "steady-mmol");
    EXPECT_EQ(dashboard[43].name, "failed-server-signal-loss");
    for (const SnapshotScene& s : dashboard) {
        const auto* chrome = std::get_if<WindowChrome>(&s.chrome);
        ASSERT_NE(chrome, nullptr) << s.name;
        EXPECT_EQ(chrome->title, "Quarnel Brenlowe");
        EXPECT_EQ(s.settle, 1.2);
    }
    EXPECT_EQ(dashboard[13].size, QSizeF(720, 1400));
    EXPECT_EQ(dashboard[21].size, QSizeF(600, 540));
}

TEST(MenuBarFixtures, CasesAndTheirSettings)
{
    // Asks for mmol/L so that the loop below can see the chosen unit arrive in the settings of
    // every case.
    const auto cases = MenuBarFixtures::cases(corla::GlucoseUnitPreference::mmolL);
    ASSERT_EQ(cases.size(), 15U);
    const std::vector<std::string> ids{"steady",     "risingHigh", "fallingLow", "urgentLow", "veryHigh",
                                       "stale",      "signalLoss", "warming-up", "sensor-ended", "connecting",
                                       "offline",    "service",    "paused",     "attention", "signed-out"};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].id, ids[i]);
        EXPECT_EQ(cases[i].store->settings().unitPreference(), corla::GlucoseUnitPreference::mmolL) << cases[i].id;
    }
    // The eight states after the scenarios share one settings object; the scenarios do not.
    cases[9].store->settings().setChartSpan(CorlaEngine::ChartSpan::sixHours);
    // Indices 7 to 14 are the eight states. Comparing addresses proves one shared object, where
    // equal values would not.
    for (std::size_t i = 7; i < cases.size(); ++i) {
        EXPECT_EQ(&cases[i].store->settings(), &cases[9].store->settings()) << cases[i].id;
    }
    EXPECT_NE(&cases[0].store->settings(), &cases[1].store->settings());
    // The span written through case 9 must not have reached a scenario. This tells something only
    // while case 0 does not start out at six hours.
    EXPECT_NE(cases[0].store->settings().chartSpan(), CorlaEngine::ChartSpan::sixHours);
}

// A sample naming no fixture case leaves its cell empty; the page still draws.
TEST(LabelPixels, UnknownCaseLeavesAnEmptyCell)
{
    using CorlaEngine::MenuBarStyle;
    using CorlaEngine::MenuBarTint;
    // A new QImage holds undefined pixels, hence the transparent fill. Rendering with DrawChildren
    // alone leaves out the window background, so what remains in the image is what the page itself
    // paints.
    const auto draw = [](std::vector<LabelPixels::Sample> samples) {
        LabelPixels page(std::move(samples), Platform::AppearanceSettings{});
        page.resize(700, 200);
        QImage image(page.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        page.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage unknown = draw({{"no-such-case", MenuBarStyle::valueAndArrow, MenuBarTint::color}});
    const QImage known = draw({{"steady", MenuBarStyle::valueAndArrow, MenuBarTint::color}});
    // Any pixel that is not fully transparent counts, however faint.
    const auto inked = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
            }
        }
        return count;
    };
    // Not even a stray mark is allowed for the unknown case. The known one below shows that the
    // zero does not come from a page that paints nothing at all.
    EXPECT_EQ(inked(unknown), 0);
    EXPECT_GT(inked(known), 100);
}

TEST(PopoverSample, ChartSelection)
{
    const auto store = CorlaEngine::PreviewStores::preview(corla::DemoScenario::risingHigh, 1'793'279'250);
    const corla::Date latest = store->latest()->date;
    using CorlaEngine::ChartSpan;
    // Without a distance there is no selection, even though the store has readings.
    EXPECT_FALSE(PopoverSample::selection(*store, ChartSpan::threeHours, std::nullopt));
    const auto picked = PopoverSample::selection(*store, ChartSpan::threeHours, 3000);
    // Fatal, because the optional is dereferenced from here on.
    ASSERT_TRUE(picked);
    // The distance is in seconds back from the latest reading. Asking for 3000 must give a reading
    // at least 50 and less than 55 minutes old, so the choice falls on the older side, never on a
    // nearer reading.
    EXPECT_GE(latest - *picked, 3000);
    EXPECT_LT(latest - *picked, 3300);
    // Exactly the distance of a reading: that reading.
    EXPECT_EQ(PopoverSample::selection(*store, ChartSpan::threeHours, latest - *picked), picked);
    // Longer than the span: nothing of the span qualifies.
    EXPECT_FALSE(PopoverSample::selection(*store, ChartSpan::threeHours, 4 * 3600));
    const auto signedOut = CorlaEngine::PreviewStores::previewSignedOut(1'793'279'250);
    EXPECT_FALSE(PopoverSample::selection(*signedOut, ChartSpan::threeHours, 600));
}

// A few real scenes of every kind through the real runner, at the Parts' pixel sizes.
TEST(SnapshotSmoke, RealScenesRender)
{
    TestSupport::TemporaryFolder folder;
    const std::vector<SnapshotScene> all = allSnapshotScenes();
    std::vector<SnapshotScene> few;
    for (const SnapshotScene& s : all) {
        if (s.name == "popover-urgentLow" || s.name == "glass-medium-steady-graph" || s.name == "lcd-small-stale"
            || s.name == "label-color" || s.name == "failed-network-with-data" || s.name == "tiles-states"
            || s.name == "settings-account-error-network" || s.name == "onboarding-connect-signing-in") {
            few.push_back(s);
        }
    }
    // Eight names are listed above; a scene that was renamed or dropped fails here and not as a
    // missing file later.
    ASSERT_EQ(few.size(), 8U);
    std::ostringstream out;
    std::ostringstream err;
    SnapshotRunner runner(out, err);
    const int status = runner.run(few, {"snapshots", folder.path(), "", "--settle-scale=0.1"});
    // An empty filter matches nothing: the run needs no filter to take these.
    EXPECT_EQ(status, 1);
    // The same runner and folder serve again after the refused run. err is shared as well, so the
    // text printed on failure can include output from both runs.
    const int drawn = runner.run(few, {"snapshots", folder.path(), "--settle-scale=0.1"});
    ASSERT_EQ(drawn, 0) << err.str();
    const auto size = [&](const char* file) { return QImageReader(QDir(folder.path()).filePath(file)).size(); };
    // A floating scene's picture is 112 pixels larger each way at scale 1: 440 by 760 becomes 552
    // by 872, and the 2× file doubles that.
    EXPECT_EQ(size("popover-urgentLow-dark.png"), QSize(552, 872));
    EXPECT_EQ(size("popover-urgentLow-dark@2x.png"), QSize(1104, 1744));
    EXPECT_EQ(size("glass-medium-steady-graph-light@2x.png"), QSize(952, 564));
    EXPECT_EQ(size("lcd-small-stale-light.png"), QSize(282, 282));
    // Halved this is 1214 by 652, and less 112 each way it is 1102 by 540.
    EXPECT_EQ(size("label-color-light@2x.png"), QSize(2428, 1304));
    // A window's 2× picture holds the content without the frame: 720 by 860 points, doubled.
    EXPECT_EQ(size("failed-network-with-data-dark@2x.png"), QSize(1440, 1720));
    EXPECT_EQ(size("tiles-states-light@2x.png"), QSize(2360, 2100));
    // The settings window takes the pane's width and its own height (the runner's frame adds a
    // title bar and a border); the onboarding draws its own header bar over its 640 by 600.
    EXPECT_EQ(size("settings-account-error-network-light@2x.png").width(), 1120);
    // Two pixels wider than the 560 of the pane: the frame shows in the 1× picture only, and it
    // adds 31 to the height in the same way.
    EXPECT_EQ(size("settings-account-error-network-light.png").width(), 562);
    EXPECT_EQ(size("settings-account-error-network-dark.png").height() - 31,
              size("settings-account-error-network-dark@2x.png").height() / 2);
    // 38 pixels above the 600 of the page are the header bar, which the 2× picture below does not
    // have.
    EXPECT_EQ(size("onboarding-connect-signing-in-dark.png"), QSize(640, 638));
    EXPECT_EQ(size("onboarding-connect-signing-in-dark@2x.png"), QSize(1280, 1200));
    // Optional: with the variable set, the pictures are kept after the temporary folder is gone.
    // The size checks above do not end the test, so pictures of a wrong size are kept for a look
    // as well.
    const QString kept = qEnvironmentVariable("QB_SNAPSHOT_PNG_DIR");
    if (!kept.isEmpty()) {
        QDir().mkpath(kept);
        for (const QString& f : QDir(folder.path()).entryList(QDir::Files)) {
            QFile::copy(QDir(folder.path()).filePath(f), QDir(kept).filePath(f));
        }
    }
}

// The developer command in a bare home, without a session bus: it writes its pictures and
// nothing else anywhere.
TEST(SnapshotSmoke, TheCommandTouchesNothingButItsFolder)
{
    TestSupport::TemporaryFolder home;
    QDir(home.path()).mkpath("config");
    QDir(home.path()).mkpath("data");
    QDir(home.path()).mkpath("cache");
    QDir(home.path()).mkpath("state");
    QDir(home.path()).mkpath("runtime");
    // The XDG base directory rules want the runtime directory open to its owner alone, and Qt
    // checks for that.
    QFile::setPermissions(home.file("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Starts from the real environment so that things like library paths still work, then
    // redirects each place a desktop program may write to.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.file("config"));
    env.insert("XDG_DATA_HOME", home.file("data"));
    env.insert("XDG_CACHE_HOME", home.file("cache"));
    env.insert("XDG_STATE_HOME", home.file("state"));
    env.insert("XDG_RUNTIME_DIR", home.file("runtime"));
    // Names a socket that nobody creates, so the command cannot reach the bus of the session
    // running the tests.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.file("no-bus"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("DISPLAY");
    QProcess process;
    process.setProcessEnvironment(env);
    // The relative folder "out" passed below lands inside the watched home because of this.
    process.setWorkingDirectory(home.path());
    process.start(QStringLiteral(QB_SNAPSHOTS_EXECUTABLE), {"out", "glass-small-steady-trend", "--settle-scale=0.1"});
    // False when the command could not start or is still running after two minutes.
    ASSERT_TRUE(process.waitForFinished(120'000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // One line for each picture is expected: one scene, two appearances, two scales. The newline
    // at the end would otherwise count as an empty fifth entry.
    const QStringList listed = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(listed.size(), 4);
    QStringList everything;
    // Hidden entries are included, since a dot folder in the home is the likeliest stray trace.
    QDirIterator it(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        everything << QDir(home.path()).relativeFilePath(it.next());
    }
    // The iterator promises no order, so the paths are sorted before the comparison; "." sorts
    // before "@", which puts each 1× file ahead of its 2× one.
    everything.sort();
    // The five folders made above must still be there and empty: anything written into one would
    // appear as a further path.
    EXPECT_EQ(everything, (QStringList{"cache", "config", "data", "out", "out/glass-small-steady-trend-dark.png",
                                       "out/glass-small-steady-trend-dark@2x.png", "out/glass-small-steady-trend-light.png",
                                       "out/glass-small-steady-trend-light@2x.png", "runtime", "state"}));
}
