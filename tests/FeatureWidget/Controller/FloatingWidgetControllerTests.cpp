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

// Drops the panel (not its window, which may carry a shadow around it) at `topLeft`.
void putPanel(WidgetPanel& panel, QPoint topLeft) { panel.setPanelFrame(QRect(topLeft, panel.panelFrame().size())); }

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
    EXPECT_EQ(rig.controller->panel()->panelFrame(), QRect(1250, 45, 170, 170));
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
    EXPECT_EQ(rig.controller->panel()->panelFrame(), QRect(1056, 45, 364, 170));
    EXPECT_EQ(rig.hints->lastLevel, WidgetLevel::desktop);
}

TEST(FloatingWidgetController, DropsAreFittedAndSaved)
{
    WidgetRig rig;
    WidgetPanel& panel = *rig.controller->panel();
    // Dropped inside: saved where it is, not moved.
    putPanel(panel, QPoint(300, 200));
    rig.controller->dragEnded();
    EXPECT_EQ(saved(*rig.h.settings), QPointF(300, 200));
    EXPECT_EQ(panel.panelFrame().topLeft(), QPoint(300, 200));
    // Dropped half off the right edge: back inside (at once under Reduce Motion), saved there.
    // The panel is fitted, not its shadow, which may reach off the screen.
    putPanel(panel, QPoint(1400, 200));
    rig.controller->dragEnded();
    EXPECT_EQ(panel.panelFrame().topLeft(), QPoint(1270, 200));
    EXPECT_EQ(saved(*rig.h.settings), QPointF(1270, 200));
    EXPECT_GT(panel.geometry().right(), 1439);
}

// Where the compositor places the window (Wayland) and has no window opacity: a drag is handed
// over and ends at once, no place is saved from Qt's geometry, and the panel shows and hides
// without a fade.
TEST(FloatingWidgetController, WhereTheCompositorPlacesNothingIsSavedOrFaded)
{
    WidgetRig rig(false, false);
    const CorlaEngine::AppSettings::Point place{1236, 248};
    rig.h.settings->setWidgetPosition(place);
    rig.placesWindows = false;
    rig.setsOpacity = false;
    rig.make({QRectF(0, 25, 1440, 875)});
    rig.h.settings->setShowsFloatingWidget(true);
    rig.settle();
    WidgetPanel* panel = rig.controller->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_NE(rig.controller->fadeAnimation().state(), QAbstractAnimation::Running);
    EXPECT_EQ(panel->windowOpacity(), 1.0);

    const WidgetFace face = rig.controller->model().face();
    panel->pressAt(QPointF(1300, 100), 1000);
    panel->dragTo(QPointF(1340, 110));
    EXPECT_FALSE(panel->isPressed()) << "the compositor holds the pointer now";
    EXPECT_FALSE(panel->isDragging());
    panel->releaseAt();
    EXPECT_EQ(rig.controller->model().face(), face) << "no click";
    EXPECT_EQ(rig.settingsOpened, 0) << "no click";
    EXPECT_EQ(rig.h.settings->widgetPosition(), place);
    // Qt's geometry after such a move is the screen's origin, or the place before it.
    putPanel(*panel, QPoint(0, 0));
    rig.controller->dragEnded();
    EXPECT_EQ(rig.h.settings->widgetPosition(), place);
    rig.h.settings->setWidgetSize(WidgetSize::medium);
    rig.settle();
    EXPECT_EQ(rig.h.settings->widgetPosition(), place);

    rig.h.settings->setShowsFloatingWidget(false);
    rig.settle();
    EXPECT_FALSE(panel->isVisible());
}

// The saved place survives a restart and a screen that is gone.
TEST(FloatingWidgetController, SavedPlaceAcrossRestartsAndScreens)
{
    WidgetRig rig(true, true, {QRectF(0, 25, 1440, 875), QRectF(1440, 0, 1920, 1080)});
    putPanel(*rig.controller->panel(), QPoint(2000, 300));
    rig.controller->dragEnded();
    EXPECT_EQ(saved(*rig.h.settings), QPointF(2000, 300));

    // A restart with the second screen attached: the same place.
    rig.make({QRectF(0, 25, 1440, 875), QRectF(1440, 0, 1920, 1080)});
    EXPECT_EQ(rig.controller->panel()->panelFrame().topLeft(), QPoint(2000, 300));

    // The screen goes away: the panel moves onto the one left; the saved place stays.
    rig.screens->set({QRectF(0, 25, 1440, 875)});
    EXPECT_EQ(rig.controller->panel()->panelFrame().topLeft(), QPoint(1270, 300));
    EXPECT_EQ(saved(*rig.h.settings), QPointF(2000, 300));
    // It comes back: so does the panel.
    rig.screens->set({QRectF(0, 25, 1440, 875), QRectF(1440, 0, 1920, 1080)});
    EXPECT_EQ(rig.controller->panel()->panelFrame().topLeft(), QPoint(2000, 300));

    // A restart without that screen: shown on a visible screen.
    rig.make({QRectF(0, 25, 1440, 875)});
    EXPECT_EQ(rig.controller->panel()->panelFrame().topLeft(), QPoint(1270, 300));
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
    EXPECT_EQ(rig.controller->panel()->panelFrame(), QRect(636, 45, 364, 170));
}

// With a compositing manager and a window system that can be told where the window takes
// clicks, the panel casts its shadow in a margin of its window, which takes no clicks.
// Otherwise there is no margin (it would be an invisible band taking clicks); without a
// compositing manager the window's shape is cut to the rounded panel. The panel stays where
// it is whichever comes and goes.
TEST(FloatingWidgetController, ShadowOnlyWhereTheMarginLetsClicksThrough)
{
    WidgetRig rig;
    WidgetPanel& panel = *rig.controller->panel();
    const QRect placed = panel.panelFrame();
    EXPECT_EQ(placed, QRect(1250, 45, 170, 170));
    struct Case {
        bool compositing;
        bool inputRegions;
    };
    for (const Case c :
         {Case{true, true}, Case{false, true}, Case{true, false}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(::testing::Message() << "compositing " << c.compositing << ", input regions " << c.inputRegions);
        rig.hints->compositing = c.compositing;
        rig.hints->inputRegions = c.inputRegions;
        rig.screens->set({QRectF(0, 25, 1440, 875)});
        EXPECT_EQ(panel.panelFrame(), placed);
        EXPECT_EQ(panel.geometry(), placed.marginsAdded(panel.shadowMargins()));
        EXPECT_EQ(panel.content()->geometry(), panel.panelRect());
        const QRect inside = panel.panelRect();
        if (c.compositing && c.inputRegions) {
            const QMargins m = panel.shadowMargins();
            EXPECT_GT(m.left(), 0);
            EXPECT_EQ(m.left(), m.right());
            EXPECT_GT(m.bottom(), m.top()) << "the shadow falls downwards";
            EXPECT_TRUE(rig.hints->windowShape.isEmpty());
            EXPECT_EQ(rig.hints->shadowMargins, m) << "the window manager is told";
            const QRegion input = rig.hints->inputRegion;
            EXPECT_EQ(input.boundingRect(), inside);
            EXPECT_TRUE(input.contains(inside.center()));
            EXPECT_FALSE(input.contains(inside.topLeft() + QPoint(1, 1))) << "a rounded corner";
            continue;
        }
        EXPECT_TRUE(panel.shadowMargins().isNull());
        EXPECT_TRUE(rig.hints->shadowMargins.isNull());
        EXPECT_TRUE(rig.hints->inputRegion.isEmpty()) << "the whole window takes clicks";
        if (c.compositing) {
            EXPECT_TRUE(rig.hints->windowShape.isEmpty()) << "see-through corners need no cut";
            continue;
        }
        EXPECT_EQ(rig.hints->windowShape, inside) << "cut to the rounded panel";
        EXPECT_GT(rig.hints->windowShapeRadius, 0);
    }
}

// The shadow darkens what lies around the panel, most below it, and nothing under the panel
// (a translucent skin shows the desktop through it) or beyond the margin.
TEST(FloatingWidgetController, TheShadowFallsAroundThePanelOnly)
{
    WidgetRig rig;
    WidgetPanel& panel = *rig.controller->panel();
    panel.content()->hide();
    QImage onWhite(panel.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    panel.render(&onWhite, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QRect inside = panel.panelRect();
    const auto grey = [&onWhite](QPoint p) { return qGray(onWhite.pixel(p)); };
    const int belowPanel = grey(QPoint(inside.center().x(), inside.bottom() + 6));
    const int abovePanel = grey(QPoint(inside.center().x(), inside.top() - 6));
    EXPECT_LT(belowPanel, 245);
    EXPECT_LT(belowPanel, abovePanel);
    EXPECT_EQ(grey(inside.center()), 255);
    EXPECT_EQ(grey(QPoint(inside.center().x(), 0)), 255);
    EXPECT_EQ(grey(QPoint(0, 0)), 255);
}

// The content repaints its own rectangle (a face change, a new reading), and the window's
// translucent backing is cleared wherever a repaint reaches: the shadow under the panel's
// rounded corners, inside that rectangle, is drawn again as a repaint of the whole window
// draws it.
TEST(FloatingWidgetController, ARepaintOfThePanelRedrawsTheShadowUnderItsCorners)
{
    WidgetRig rig;
    WidgetPanel& panel = *rig.controller->panel();
    panel.content()->hide();
    const auto onWhite = [&panel](const QRegion& repainted) {
        QImage image(panel.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        // The region's top-left goes to the offset given.
        panel.render(&image, repainted.boundingRect().topLeft(), repainted, QWidget::DrawWindowBackground);
        return image;
    };
    const QImage whole = onWhite(QRegion(panel.rect()));
    const QImage content = onWhite(QRegion(panel.panelRect()));
    const QRect inside = panel.panelRect();
    for (const QPoint corner : {inside.topLeft() + QPoint(1, 1), inside.topRight() + QPoint(-1, 1),
                                inside.bottomLeft() + QPoint(1, -1), inside.bottomRight() + QPoint(-1, -1)}) {
        SCOPED_TRACE(::testing::Message() << corner.x() << "," << corner.y());
        EXPECT_LT(qGray(whole.pixel(corner)), 255) << "a shadow under the corner";
        EXPECT_EQ(content.pixel(corner), whole.pixel(corner));
    }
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
