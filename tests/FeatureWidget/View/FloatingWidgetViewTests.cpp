// The widget view: its redraw schedule, when it repaints, what it lets assistive technology
// do, the lagging layout, and pictures of every face and state.
#include "../Controller/WidgetRig.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "FeatureWidget/View/PlainWidgetFace.h"
#include "FeatureWidget/View/WidgetRedrawSchedule.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace WidgetTest;
using CorlaEngine::WidgetSize;

TEST(WidgetRedrawSchedule, MinutesOfTheReadingsAgeAndDisplayChanges)
{
    struct Case {
        const char* name;
        std::optional<Date> readingDate;
        std::vector<Date> changes;
        Date after;
        Date entry;
    };
    const std::vector<Case> cases{
        {"next whole minute of age", t0 - 90, {}, t0, t0 + 30},
        {"exactly on a minute: the next one", t0 - 120, {}, t0, t0 + 60},
        {"reading dated ahead: its date", t0 + 40, {}, t0, t0 + 40},
        {"no reading: a minute on", std::nullopt, {}, t0, t0 + 60},
        {"a change comes first", t0 - 90, {t0 + 10, t0 + 20}, t0, t0 + 10},
        {"past changes are skipped", t0 - 90, {t0 - 5, t0 + 50}, t0, t0 + 30},
        {"only changes later than the entry", std::nullopt, {t0 + 10}, t0 + 10, t0 + 70},
    };
    for (const Case& c : cases) {
        const WidgetRedrawSchedule s{c.readingDate, c.changes};
        EXPECT_DOUBLE_EQ(s.entryAfter(c.after), c.entry) << c.name;
    }
}

// A steady reading over five idle minutes: a redraw at each minute of its age and at the
// change to "stale" (which falls on one of them) — at most six.
TEST(WidgetRedrawSchedule, FiveIdleMinutesNeedAtMostSixRedraws)
{
    Harness h;
    h.store->applyFeed(feed(t0 - 60, 12));
    const WidgetRedrawSchedule schedule = WidgetRedrawSchedule::make(*h.store);
    EXPECT_LE(schedule.changes.size(), WidgetRedrawSchedule::changeLimit);
    int redraws = 0;
    for (Date d = schedule.entryAfter(t0); d <= t0 + 300; d = schedule.entryAfter(d)) {
        ++redraws;
    }
    EXPECT_GE(redraws, 5);
    EXPECT_LE(redraws, 6);
}

TEST(FloatingWidgetView, RepaintsOnlyWhenWhatItShowsChanges)
{
    WidgetRig rig;
    rig.h.store->applyFeed(feed(t0 - 60, 12));
    FloatingWidgetView& view = *rig.controller->view();
    rig.settle();
    const int before = view.paintCount();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(view.nextRedraw());
    EXPECT_DOUBLE_EQ(*view.nextRedraw(), t0 + 60);
    // The same answer again: the store speaks, the picture stays.
    rig.h.store->applyFeed(feed(t0 - 60, 12));
    rig.settle();
    EXPECT_EQ(view.paintCount(), before);
    // A new reading: drawn.
    rig.h.store->applyFeed(feed(t0 - 10, 12, person(), std::nullopt, 150));
    rig.settle();
    EXPECT_GT(view.paintCount(), before);
    // Hidden: nothing scheduled.
    rig.h.settings->setShowsFloatingWidget(false);
    rig.settle();
    EXPECT_EQ(view.nextRedraw(), std::nullopt);
}

TEST(FloatingWidgetView, AccessibilityActionsByContent)
{
    WidgetRig rig;
    FloatingWidgetView& view = *rig.controller->view();
    rig.h.store->applyFeed(feed(t0 - 60));
    EXPECT_EQ(view.actionNames(),
              (QStringList{"Show Trend", "Open Dashboard", "Open Settings", "Hide Widget"}));
    view.activate();
    EXPECT_EQ(rig.controller->model().face(), WidgetFace::trend);
    view.performAction("Show Graph");
    EXPECT_EQ(rig.controller->model().face(), WidgetFace::graph);
    view.performAction("Open Dashboard");
    EXPECT_EQ(rig.dashboards, 1);

    // Signed out: the face stays for the next reading, the skin shows the value face, and
    // activating opens Settings.
    rig.h.store->setDataSource(nullptr);
    EXPECT_EQ(view.faceOnShow(), WidgetFace::value);
    EXPECT_EQ(rig.controller->model().face(), WidgetFace::graph);
    EXPECT_FALSE(view.actionNames().front().startsWith("Show "));
    view.activate();
    EXPECT_EQ(rig.settingsOpened, 1);
    view.performAction("Hide Widget");
    EXPECT_EQ(rig.hides, 1);
}

TEST(FloatingWidgetView, GrowingKeepsTheSmallLayoutUntilTheWindowHasGrown)
{
    {
        WidgetRig rig(false);
        FloatingWidgetView& view = *rig.controller->view();
        rig.h.settings->setWidgetSize(WidgetSize::medium);
        EXPECT_EQ(view.layout(), WidgetSize::small);
        // Back to small within the delay: the pending change is dropped.
        rig.h.settings->setWidgetSize(WidgetSize::small);
        EXPECT_EQ(view.layout(), WidgetSize::small);
    }
    {
        WidgetRig rig(true);
        rig.h.settings->setWidgetSize(WidgetSize::medium);
        EXPECT_EQ(rig.controller->view()->layout(), WidgetSize::medium);
        rig.h.settings->setWidgetSize(WidgetSize::small);
        EXPECT_EQ(rig.controller->view()->layout(), WidgetSize::small);
    }
}

// Every face and state at 1× and 2×, light and dark (written to QB_WIDGET_PNG_DIR when set).
TEST(WidgetPictures, EveryFaceAndState)
{
    const QString folder = qEnvironmentVariable("QB_WIDGET_PNG_DIR");
    struct Scene {
        QString name;
        std::function<void(Harness&)> stage;
    };
    const std::vector<Scene> scenes{
        {"reading", [](Harness& h) { h.store->applyFeed(feed(t0 - 60, 40, person(), std::nullopt, 112)); }},
        {"urgent-low", [](Harness& h) { h.store->applyFeed(feed(t0 - 60, 40, person(), std::nullopt, 50)); }},
        {"stale", [](Harness& h) { h.store->applyFeed(feed(t0 - 420, 40)); }},
        {"signal-loss", [](Harness& h) { h.store->applyFeed(feed(t0 - 1800, 40)); }},
        {"no-readings",
         [](Harness& h) {
             GlucoseFeed f;
             f.patient = person();
             h.store->applyFeed(f);
         }},
        {"connecting", [](Harness&) {}},
        {"attention", [](Harness& h) { h.store->recordFailure(CorlaError::invalidCredentials(), t0 - 10); }},
        {"signed-out", [](Harness& h) { h.store->setDataSource(nullptr); }},
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    int drawn = 0;
    for (const Scene& scene : scenes) {
        Harness h;
        scene.stage(h);
        const WidgetState state = WidgetState::make(*h.store, t0, english, QTimeZone::utc());
        for (const WidgetFace face : allWidgetFaces) {
            if (!state.reading() && face != WidgetFace::value) {
                continue;
            }
            for (const WidgetSize size : {WidgetSize::small, WidgetSize::medium}) {
                for (const auto scheme : {Platform::ColorScheme::light, Platform::ColorScheme::dark}) {
                    corla::RenderContext c;
                    c.colorScheme = scheme;
                    c.locale = english;
                    c.timeZone = QTimeZone::utc();
                    c.now = t0;
                    c.isSnapshotRendering = true;
                    const PlainWidgetFace view{state, face, size};
                    for (const double scale : {1.0, 2.0}) {
                        const QImage image = corla::OffscreenRenderer::render(view, c, scale);
                        ASSERT_EQ(image.size(), (view.sizeThatFits(c) * scale).toSize());
                        ++drawn;
                        if (!folder.isEmpty()) {
                            const QString name = QStringLiteral("%1-%2-%3-%4@%5x.png")
                                                     .arg(scene.name, title(face).toLower(),
                                                          size == WidgetSize::small ? "small" : "medium",
                                                          scheme == Platform::ColorScheme::dark ? "dark" : "light")
                                                     .arg(scale);
                            ASSERT_TRUE(corla::OffscreenRenderer::writePng(image, QDir(folder).filePath(name)));
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(drawn, 100);
}
