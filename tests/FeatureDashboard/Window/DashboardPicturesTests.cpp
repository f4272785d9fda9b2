// The dashboard window in each of its faces and layouts, drawn at 2× in light and dark. The
// checks are coarse (the background fills the window, the face is the expected one); the
// pictures are for people: set QB_DASHBOARD_PNG_DIR to a folder and run
//   QB_DASHBOARD_PNG_DIR=/tmp/dashboard build/debug/tests/FeatureDashboardTests --gtest_filter='DashboardPictures.*'
#include "DashboardRig.h"

#include "FeatureDashboard/Views/DashboardContent.h"

#include <functional>

using namespace DashboardTest;
using FeatureDashboard::DashboardContent;
using Face = DashboardView::Face;

namespace {

struct Scene {
    const char* name;
    std::function<void(Harness&)> arrange;
    Face face;
};

const QSize narrow(900, 1400);
const QSize wide(1280, 1120);

void draw(const Scene& scene, QSize size, const char* layout)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(std::string(scene.name) + " " + layout + (dark ? " dark" : " light"));
        Rig rig;
        scene.arrange(rig.h);
        rig.make({}, dark);
        const QImage image = rig.picture(size);
        EXPECT_EQ(rig.view->face(), scene.face);
        ASSERT_EQ(image.size(), size * 2);
        // The window's own colour fills it, in the scheme asked for.
        const QColor corner(image.pixel(4, image.height() - 4));
        EXPECT_EQ(corner.alpha(), 255);
        EXPECT_EQ(corner.lightness() < 128, dark);
        if (scene.face == Face::content) {
            EXPECT_EQ(rig.view->content()->isWide(), size.width() >= DashboardContent::wideFrom);
        }
        keep(image, QStringLiteral("dashboard-%1-%2-%3")
                        .arg(QString::fromLatin1(scene.name), QString::fromLatin1(layout),
                             dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
}

const std::vector<Scene>& scenes()
{
    static const std::vector<Scene> all{
        {"fresh", [](Harness& h) { live(h, corla::DemoScenario::steady); }, Face::content},
        {"stale", [](Harness& h) { live(h, corla::DemoScenario::steady, 14, 420); }, Face::content},
        {"lost", [](Harness& h) { live(h, corla::DemoScenario::signalLoss, 14, 1500); }, Face::content},
        {"urgent-low", [](Harness& h) { live(h, corla::DemoScenario::urgentLow, 3, 60, 48); }, Face::content},
        {"warming-up",
         [](Harness& h) {
             corla::GlucoseFeed f;
             f.patient = personWithSensor();
             f.patient.sensor->activatedAt = t0 - 1200;
             h.store->applyFeed(f);
         },
         Face::content},
        {"no-readings",
         [](Harness& h) {
             corla::GlucoseFeed f;
             f.patient = personWithSensor();
             h.store->applyFeed(f);
         },
         Face::content},
        // Under an hour of readings: the statistics say why they are not shown yet.
        {"first-hour", [](Harness& h) { live(h, corla::DemoScenario::steady, 0.03); }, Face::content},
        // Sign-ins paused over an old reading: the hero's own connection chip.
        {"paused",
         [](Harness& h) {
             live(h, corla::DemoScenario::steady, 1, 600);
             h.store->recordFailure(CorlaError::rateLimited(1800));
         },
         Face::content},
        {"welcome", [](Harness& h) { h.store->setDataSource(nullptr); }, Face::welcome},
        {"connecting", [](Harness&) {}, Face::connecting},
        {"failure", [](Harness& h) { h.store->recordFailure(CorlaError::invalidCredentials()); }, Face::failure},
        {"demo",
         [](Harness& h) {
             h.store->setDataSource(std::make_shared<corla::DemoDataSource>(
                 corla::DemoScenario::risingHigh, [] { return t0; }, corla::fixedOffsetCalendar(0)));
             h.store->applyFeed(corla::demo::feed(corla::DemoScenario::risingHigh, t0, corla::fixedOffsetCalendar(0)));
         },
         Face::content},
    };
    return all;
}

} // namespace

TEST(DashboardPictures, EveryFaceNarrowAndWide)
{
    for (const Scene& scene : scenes()) {
        draw(scene, narrow, "narrow");
        if (scene.face == Face::content) {
            draw(scene, wide, "wide");
        }
    }
}
