// Showing and hiding with fades, following the settings, placement on screens and the saved
// position, on the offscreen platform with fixed screens.
#include "WidgetRig.h"

#include <QCloseEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

using namespace WidgetTest;
using CorlaEngine::WidgetLevel;
using CorlaEngine::WidgetSize;

namespace {

QPointF saved(const CorlaEngine::AppSettings& settings)
{
    const auto p = settings.widgetPosition();
    return p ? QPointF(p->x, p->y) : QPointF(-1, -1);
}

} // namespace

TEST(FloatingWidgetController, StartsHiddenWithoutAPanelAndShowsAtTheCorner)
{
    WidgetRig rig(false, false);
    EXPECT_EQ(rig.controller->panel(), nullptr);
    EXPECT_FALSE(rig.controller->isVisible());
    rig.h.settings->setShowsFloatingWidget(true);
    rig.settle();
    ASSERT_NE(rig.controller->panel(), nullptr);
    EXPECT_TRUE(rig.controller->panel()->isVisible());
    EXPECT_EQ(rig.controller->panel()->geometry(), QRect(1250, 45, 170, 170));
    // It fades in over 0.22 s.
    EXPECT_EQ(rig.controller->fadeAnimation().duration(), 220);
    EXPECT_EQ(rig.controller->fadeAnimation().endValue().toDouble(), 1.0);
}

TEST(FloatingWidgetController, OffAndOnWithinTheFadeKeepsThePanel)
{
    WidgetRig rig(false);
    WidgetPanel* panel = rig.controller->panel();
    rig.h.settings->setShowsFloatingWidget(false);
    rig.settle();
    EXPECT_FALSE(rig.controller->isVisible());
    rig.h.settings->setShowsFloatingWidget(true);
    rig.settle();
    auto& fade = rig.controller->fadeAnimation();
    fade.setCurrentTime(fade.duration());
    rig.settle();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowOpacity(), 1.0);
    EXPECT_EQ(rig.controller->visibilityGeneration(), 3);

    // A fade-out that completes orders the panel out; the panel is kept for the next show.
    rig.h.settings->setShowsFloatingWidget(false);
    rig.settle();
    fade.setCurrentTime(fade.duration());
    rig.settle();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(rig.controller->panel(), panel);
}

TEST(FloatingWidgetController, ReduceMotionShowsAndHidesAtOnce)
{
    WidgetRig rig(true);
    WidgetPanel* panel = rig.controller->panel();
    EXPECT_EQ(panel->windowOpacity(), 1.0);
    rig.h.settings->setShowsFloatingWidget(false);
    rig.settle();
    EXPECT_FALSE(panel->isVisible());
}

TEST(FloatingWidgetController, LevelAndSizeFollowTheSettingsWhileHidden)
{
    WidgetRig rig;
    rig.h.settings->setShowsFloatingWidget(false);
    rig.h.settings->setWidgetLevel(WidgetLevel::desktop);
    rig.settle();
    EXPECT_EQ(rig.hints->lastLevel, WidgetLevel::desktop);

    // The size changes while hidden: the saved place moves (top-right corner kept), and the
    // next show uses it.
    rig.h.settings->setWidgetSize(WidgetSize::medium);
    rig.settle();
    EXPECT_EQ(saved(*rig.h.settings), QPointF(1056, 45));
    rig.h.settings->setShowsFloatingWidget(true);
    rig.settle();
    EXPECT_EQ(rig.controller->panel()->geometry(), QRect(1056, 45, 364, 170));
    EXPECT_EQ(rig.hints->lastLevel, WidgetLevel::desktop);
}

TEST(FloatingWidgetController, DropsAreFittedAndSaved)
{
    WidgetRig rig;
    WidgetPanel& panel = *rig.controller->panel();
    // Dropped inside: saved where it is, not moved.
    panel.move(300, 200);
    rig.controller->dragEnded();
    EXPECT_EQ(saved(*rig.h.settings), QPointF(300, 200));
    EXPECT_EQ(panel.pos(), QPoint(300, 200));
    // Dropped half off the right edge: back inside (at once under Reduce Motion), saved there.
    panel.move(1400, 200);
    rig.controller->dragEnded();
    EXPECT_EQ(panel.pos(), QPoint(1270, 200));
    EXPECT_EQ(saved(*rig.h.settings), QPointF(1270, 200));
}

// The saved place survives a restart and a screen that is gone.
TEST(FloatingWidgetController, SavedPlaceAcrossRestartsAndScreens)
{
    WidgetRig rig(true, true, {QRectF(0, 25, 1440, 875), QRectF(1440, 0, 1920, 1080)});
    rig.controller->panel()->move(2000, 300);
    rig.controller->dragEnded();
    EXPECT_EQ(saved(*rig.h.settings), QPointF(2000, 300));

    // A restart with the second screen attached: the same place.
    rig.make({QRectF(0, 25, 1440, 875), QRectF(1440, 0, 1920, 1080)});
    EXPECT_EQ(rig.controller->panel()->pos(), QPoint(2000, 300));

    // The screen goes away: the panel moves onto the one left; the saved place stays.
    rig.screens->set({QRectF(0, 25, 1440, 875)});
    EXPECT_EQ(rig.controller->panel()->pos(), QPoint(1270, 300));
    EXPECT_EQ(saved(*rig.h.settings), QPointF(2000, 300));
    // It comes back: so does the panel.
    rig.screens->set({QRectF(0, 25, 1440, 875), QRectF(1440, 0, 1920, 1080)});
    EXPECT_EQ(rig.controller->panel()->pos(), QPoint(2000, 300));

    // A restart without that screen: shown on a visible screen.
    rig.make({QRectF(0, 25, 1440, 875)});
    EXPECT_EQ(rig.controller->panel()->pos(), QPoint(1270, 300));
}

TEST(FloatingWidgetController, ScreenChangeDuringASpringFinishesIt)
{
    WidgetRig rig(false);
    rig.controller->fadeAnimation().setCurrentTime(rig.controller->fadeAnimation().duration());
    rig.h.settings->setWidgetSize(WidgetSize::medium);
    rig.settle();
    ASSERT_TRUE(rig.controller->frameSpring().isRunning());
    rig.screens->set({QRectF(0, 0, 1000, 700)});
    EXPECT_FALSE(rig.controller->frameSpring().isRunning());
    EXPECT_EQ(rig.controller->panel()->geometry(), QRect(636, 45, 364, 170));
}

TEST(FloatingWidgetController, NoCompositorCutsTheCorners)
{
    WidgetRig rig;
    EXPECT_TRUE(rig.controller->panel()->mask().isEmpty());
    rig.hints->compositing = false;
    rig.screens->set({QRectF(0, 25, 1440, 875)});
    const QRegion mask = rig.controller->panel()->mask();
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_FALSE(mask.contains(QPoint(1, 1)));
    EXPECT_TRUE(mask.contains(QPoint(85, 85)));
    EXPECT_TRUE(mask.contains(QPoint(85, 1)));
}

// A close from the window manager hides the widget through its setting, so the setting and
// the screen agree, and switching the widget on brings the same panel back. The application's
// own close (on the way out) leaves the setting alone.
TEST(FloatingWidgetController, AWindowManagerCloseHidesThroughTheSetting)
{
    for (const bool reduceMotion : {true, false}) {
        WidgetRig rig(reduceMotion);
        WidgetPanel* panel = rig.controller->panel();
        ASSERT_NE(panel, nullptr);
        // What the window system delivers for a window manager's close: a spontaneous close
        // event (the X11 test sends a real one).
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        // (Delivered straight: the application's sendEvent would mark it as its own.)
        static_cast<QObject*>(panel)->event(&close);
        EXPECT_FALSE(rig.h.settings->showsFloatingWidget());
        rig.settle();
        rig.controller->fadeAnimation().setCurrentTime(rig.controller->fadeAnimation().duration());
        rig.settle();
        EXPECT_FALSE(rig.controller->isVisible());
        EXPECT_FALSE(panel->isVisible());
        ASSERT_EQ(rig.controller->panel(), panel) << "kept for the next show";

        rig.h.settings->setShowsFloatingWidget(true);
        rig.settle();
        EXPECT_TRUE(rig.controller->isVisible());
        EXPECT_TRUE(panel->isVisible());
        ASSERT_NE(panel->windowHandle(), nullptr);
        EXPECT_TRUE(panel->windowHandle()->isVisible());

        panel->close();
        EXPECT_TRUE(rig.h.settings->showsFloatingWidget());
    }
}

// The locale and time zone handed in reach the view, whether it exists yet or not.
TEST(FloatingWidgetController, LocaleAndTimeZoneReachTheViewBeforeAndAfterItIsMade)
{
    WidgetRig rig(true, false);
    const QLocale german(QLocale::German, QLocale::Germany);
    rig.controller->setLocale(german, QTimeZone("Europe/Berlin"));
    rig.h.settings->setShowsFloatingWidget(true);
    rig.settle();
    ASSERT_NE(rig.controller->view(), nullptr);
    EXPECT_EQ(rig.controller->view()->renderContext().locale, german);
    EXPECT_EQ(rig.controller->view()->renderContext().timeZone.id(), "Europe/Berlin");
    rig.controller->setLocale(german, QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(rig.controller->view()->renderContext().timeZone.id(), "Asia/Tokyo");
}
