/*
 * Checks how windows are opened by scene id, and the About panel. A scene is registered with a
 * function that builds its window; opening an unregistered one reports it as missing and keeps the
 * request until the scene arrives. The router follows each window until it is destroyed and can
 * float the dashboard above others during an alarm. Ending the alarm has to cope with a window
 * that closed in the meantime.
 */
#include "FeatureBranding/AppIcon/AppIconRenderer.h"
#include "QuarnelBrenlowe/Shell/SceneRouter.h"

#include "QuarnelBrenlowe/Shell/AboutPanel.h"
#include "TestSupport/RunTask.h"

#include <QDialog>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace QuarnelBrenlowe;

TEST(SceneRouter, AWindowAskedForBeforeItsSceneOpensWhenTheSceneArrivesOnlyTheLatest)
{
    SceneRouter router;
    std::vector<QString> missing;
    router.onMissingScene = [&](const QString& id) { missing.push_back(id); };
    std::vector<QString> opened;
    QObject::connect(&router, &SceneRouter::windowOpened, [&](const QString& id) { opened.push_back(id); });

    router.open(SceneRouter::dashboard);
    router.open(SceneRouter::onboarding);
    // There is room for one waiting request, so the second replaces the first, yet both were
    // reported as missing.
    EXPECT_EQ(router.pendingWindow(), std::optional(SceneRouter::onboarding));
    EXPECT_EQ(missing, (std::vector<QString>{SceneRouter::dashboard, SceneRouter::onboarding}));

    int built = 0;
    // Registering a scene that isn't the waiting one only stores its function; no window is built
    // yet.
    router.registerScene(SceneRouter::dashboard, [&] {
        ++built;
        return new QWidget;
    });
    EXPECT_TRUE(opened.empty()) << "the earlier request was replaced";
    // This is the waiting scene, so registering it opens the window at once and clears the
    // request.
    router.registerScene(SceneRouter::onboarding, [] { return new QWidget; });
    EXPECT_EQ(opened, (std::vector<QString>{SceneRouter::onboarding}));
    EXPECT_FALSE(router.pendingWindow());
    ASSERT_NE(router.window(SceneRouter::onboarding), nullptr);
    EXPECT_TRUE(router.window(SceneRouter::onboarding)->isVisible());

    router.open(SceneRouter::dashboard);
    router.open(SceneRouter::dashboard);
    EXPECT_EQ(built, 1) << "an open window is brought forward, not built again";
}

TEST(SceneRouter, SettingsWithoutItsWindowSaysSo)
{
    SceneRouter router;
    int told = 0;
    // Settings have a callback of their own for a missing window, apart from the one for other
    // scenes.
    router.onMissingSettings = [&] { ++told; };
    router.openSettings();
    EXPECT_EQ(told, 1);
    router.registerScene(SceneRouter::settings, [] { return new QWidget; });
    router.openSettings();
    EXPECT_EQ(told, 1);
    EXPECT_NE(router.window(SceneRouter::settings), nullptr);
}

// Those who kept something for a window's drawing hear of its closing once it is gone.
TEST(SceneRouter, AClosedWindowIsReportedAfterItIsDestroyed)
{
    SceneRouter router;
    router.registerScene(SceneRouter::settings, [] {
        auto* window = new QWidget;
        // Without this attribute close() would only hide the window, and it would never be
        // destroyed.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    router.openSettings();
    // A QPointer turns null when its window is destroyed, so the handler below can test for that
    // without touching freed memory.
    const QPointer<QWidget> window = router.window(SceneRouter::settings);
    ASSERT_NE(window, nullptr);
    std::vector<QString> closed;
    bool goneWhenTold = false;
    QObject::connect(&router, &SceneRouter::windowClosed, [&](const QString& id) {
        closed.push_back(id);
        // Evaluated inside the handler, as it must hold at the moment of the report and not just
        // by the end of the test.
        goneWhenTold = window.isNull() && router.window(SceneRouter::settings) == nullptr;
    });
    window->close();
    // Deletion on close is deferred, and processEvents alone doesn't carry it out when no event
    // loop is running, so those events are sent explicitly. The limit of three rounds makes a
    // missing report fail the test instead of hanging it.
    for (int i = 0; i < 3 && closed.empty(); ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(closed, (std::vector<QString>{SceneRouter::settings}));
    EXPECT_TRUE(goneWhenTold);
}

TEST(SceneRouter, TheAlarmFloatsTheDashboardAndEndingItRestoresTheWindow)
{
    SceneRouter router;
    router.registerScene(SceneRouter::dashboard, [] { return new QWidget; });
    router.open(SceneRouter::dashboard);
    QWidget* dashboard = router.window(SceneRouter::dashboard);
    ASSERT_NE(dashboard, nullptr);
    ASSERT_FALSE(dashboard->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Already on screen, the dashboard is only raised: no focus is asked for, so no
    // activation of the alarm's own follows.
    EXPECT_FALSE(router.presentAlarm());
    // The second call finds the window already on top. It must not save that as the state to
    // restore, or the window would stay on top after the alarm.
    EXPECT_FALSE(router.presentAlarm());
    EXPECT_TRUE(dashboard->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing the flags of a Qt window hides it, so the router has to show it again, both here
    // and after the alarm ends.
    EXPECT_TRUE(dashboard->isVisible());
    router.endAlarmPresentation();
    EXPECT_FALSE(dashboard->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        << "the state from before the first raise comes back";
    EXPECT_TRUE(dashboard->isVisible());

    router.presentAlarm();
    // The window goes away in the middle of an alarm, so the router must not keep using its old
    // pointer.
    delete dashboard;
    router.endAlarmPresentation(); // the window is gone: nothing to restore
    EXPECT_FALSE(router.isPresentingAlarm());
    QCoreApplication::processEvents();
    EXPECT_TRUE(router.presentAlarm()) << "a closed dashboard is opened, which activates it";
}

TEST(AboutPanel, CreditsCarryTheSafetyNotesAndEndWithTheAcknowledgement)
{
    const QString credits = aboutCredits();
    for (const char* heading : {"Not a medical device", "Readings can be late or missing", "Unofficial"}) {
        EXPECT_TRUE(credits.contains(QStringLiteral("<b>%1</b>").arg(QString::fromUtf8(heading)))) << heading;
    }
    EXPECT_TRUE(credits.contains(QStringLiteral("Don’t make treatment decisions with Quarnel Brenlowe.")));
    EXPECT_TRUE(credits.contains(QStringLiteral("this computer sleeps")));
    const qsizetype acknowledgement = credits.indexOf(QStringLiteral("Reads LibreLinkUp the way"));
    // indexOf gives -1 for a missing text. "Unofficial" was found above, so its position is at
    // least 0, and this also proves that the acknowledgement is there.
    ASSERT_GT(acknowledgement, credits.indexOf(QStringLiteral("Unofficial")));
    EXPECT_TRUE(credits.endsWith(QStringLiteral("explain it.</p></div>"))) << "no line break after it";
    EXPECT_FALSE(credits.contains(QStringLiteral("href"))) << "it links to no other project";
}

TEST(AboutPanel, OnePanelAtATime)
{
    const QIcon icon = FeatureBranding::AppIconRenderer::icon();
    QDialog* panel = showAboutPanel(icon);
    ASSERT_NE(panel, nullptr);
    // The same pointer must come back while the panel is open; a second panel would have another
    // address.
    EXPECT_EQ(showAboutPanel(icon), panel) << "asking again brings the open panel forward";
    // Developer look: QB_VIEW_PNG_DIR=/tmp/pngs keeps a picture of the panel.
    if (const QString dir = qEnvironmentVariable("QB_VIEW_PNG_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        panel->adjustSize();
        panel->grab().save(dir + QStringLiteral("/about-panel.png"));
    }
    // Closed here so that no open panel is left for a later test to be handed.
    panel->close();
    TestSupport::processEvents();
}
