// The panel's clicks and drags, and what a click does for each kind of content.
#include "WidgetRig.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace WidgetTest;

namespace {

enum class Content { reading, signedOut, plainMessage, settingsMessage };

// Works through the store alone, so the controller has to pick the content up from there before a
// click can act on it.
void stage(WidgetRig& rig, Content content)
{
    switch (content) {
    case Content::reading:
        rig.h.store->applyFeed(feed(t0 - 60));
        break;
    case Content::plainMessage: {
        GlucoseFeed empty;
        empty.patient = person();
        rig.h.store->applyFeed(empty); // "No readings yet"
        break;
    }
    case Content::settingsMessage:
        rig.h.store->recordFailure(CorlaError::invalidCredentials(), t0 - 10); // needs attention
        break;
    case Content::signedOut:
        rig.h.store->setDataSource(nullptr);
        break;
    }
}

} // namespace

TEST(WidgetClicks, WhatEachClickDoesByContent)
{
    struct Case {
        const char* name;
        Content content;
        WidgetFace start;
        // The click counts handed to handleClick() in turn. A double click is {1, 2}, not {2},
        // because the panel reports the first click before it can know of a second.
        std::vector<int> clicks;
        WidgetFace face;
        int dashboards;
        int settings;
    };
    // The first row shows a 1 taking value to trend. The triple starts with the same 1 yet must
    // end on value with one dashboard, so the step has to be taken back and the 3 must add
    // nothing. In the signed-out and attention rows the 1 already opens the settings, so the 2
    // must not open them again.
    const std::vector<Case> cases{
        {"single on a reading: next face", Content::reading, WidgetFace::value, {1}, WidgetFace::trend, 0, 0},
        {"three slow singles: round", Content::reading, WidgetFace::value, {1, 1, 1}, WidgetFace::value, 0, 0},
        {"double on the trend face: stays, dashboard", Content::reading, WidgetFace::trend, {1, 2}, WidgetFace::trend,
         1, 0},
        {"triple: nothing beyond the double", Content::reading, WidgetFace::value, {1, 2, 3}, WidgetFace::value, 1, 0},
        {"single signed out: settings", Content::signedOut, WidgetFace::value, {1}, WidgetFace::value, 0, 1},
        {"double signed out: settings once", Content::signedOut, WidgetFace::value, {1, 2}, WidgetFace::value, 0, 1},
        {"single on no readings: nothing", Content::plainMessage, WidgetFace::graph, {1}, WidgetFace::graph, 0, 0},
        {"double on no readings: dashboard", Content::plainMessage, WidgetFace::value, {1, 2}, WidgetFace::value, 1,
         0},
        {"single on attention: settings", Content::settingsMessage, WidgetFace::value, {1}, WidgetFace::value, 0, 1},
        {"double on attention: settings once", Content::settingsMessage, WidgetFace::value, {1, 2}, WidgetFace::value,
         0, 1},
    };
    for (const Case& c : cases) {
        // A new rig for each row, as the store, the face and the counters would carry over into
        // the next.
        WidgetRig rig;
        stage(rig, c.content);
        rig.controller->model().setFace(c.start);
        for (const int count : c.clicks) {
            rig.controller->handleClick(count);
        }
        EXPECT_EQ(rig.controller->model().face(), c.face) << c.name;
        EXPECT_EQ(rig.dashboards, c.dashboards) << c.name;
        EXPECT_EQ(rig.settingsOpened, c.settings) << c.name;
    }
}

TEST(WidgetClicks, ReplacedActionsTakeEffectAtTheNextClick)
{
    WidgetRig rig;
    stage(rig, Content::reading);
    int replaced = 0;
    // Starts from a copy of the present actions, so that only openDashboard changes and the others
    // stay as they are.
    WidgetActions actions = rig.controller->actions();
    actions.openDashboard = [&replaced] { ++replaced; };
    rig.controller->setActions(actions);
    rig.controller->panel()->onClick(1);
    rig.controller->panel()->onClick(2);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(rig.dashboards, 0);
}

// Presses, moves and releases at global positions: a click below 3 points, a drag from 3
// points on that follows the pointer only from there, and click counts by time.
TEST(WidgetPanel, DragThresholdAndClickCount)
{
    WidgetRig rig;
    stage(rig, Content::reading);
    WidgetPanel& panel = *rig.controller->panel();
    const QPoint start = panel.pos();
    std::vector<int> clicks;
    int dragStarts = 0;
    int dragEnds = 0;
    panel.onClick = [&clicks](int n) { clicks.push_back(n); };
    panel.onDragStart = [&dragStarts] { ++dragStarts; };
    panel.onDragEnd = [&dragEnds] { ++dragEnds; };

    panel.pressAt({100, 100}, 1000);
    // 2.9 points from the press, just under the threshold: the release still counts as a click and
    // the panel has not moved.
    panel.dragTo({102.9, 100});
    panel.releaseAt();
    EXPECT_EQ(clicks, std::vector<int>{1});
    EXPECT_EQ(panel.pos(), start);

    // The second press soon after, at the same place: a double click.
    panel.pressAt({100, 100}, 1100);
    panel.releaseAt();
    EXPECT_EQ(clicks, (std::vector<int>{1, 2}));
    // Much later: a new single click.
    panel.pressAt({100, 100}, 9000);
    // This press comes 7900 after the last one, against 100 for the double click, and at the same
    // point: time alone starts the count again.
    panel.releaseAt();
    EXPECT_EQ(clicks, (std::vector<int>{1, 2, 1}));

    // Exactly 3 points: a drag starts there; the panel follows only what comes after.
    panel.pressAt({100, 100}, 20'000);
    panel.dragTo({103, 100});
    EXPECT_EQ(dragStarts, 1);
    EXPECT_EQ(panel.pos(), start);
    // Measured from (103, 100), where the drag began, not from the press: 143 - 103 = 40 and 120 -
    // 100 = 20. Counting from the press would give 43, a jump of 3 points at the start.
    panel.dragTo({143, 120});
    EXPECT_EQ(panel.pos(), start + QPoint(40, 20));
    panel.releaseAt();
    EXPECT_EQ(dragEnds, 1);
    // Still the three from before: the release that ends a drag is no click.
    EXPECT_EQ(clicks.size(), 3u);
}

TEST(WidgetPanel, ControlClickOpensTheMenuAndNeitherClicksNorDrags)
{
    WidgetRig rig;
    WidgetPanel& panel = *rig.controller->panel();
    int clicks = 0;
    std::optional<QPoint> menuAt;
    panel.onClick = [&clicks](int) { ++clicks; };
    panel.onContextMenu = [&menuAt](QPoint p) { menuAt = p; };
    // The local point has to lie on the panel for the press to act; the global one, (510, 310), is
    // where the menu must open.
    const QPointF on = QRectF(panel.panelRect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, on, QPointF(510, 310), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier);
    QApplication::sendEvent(&panel, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, on, QPointF(510, 310), Qt::LeftButton, Qt::NoButton,
                        Qt::ControlModifier);
    QApplication::sendEvent(&panel, &release);
    EXPECT_EQ(menuAt, QPoint(510, 310));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(panel.isPressed());
}

// Where the window system takes no input region (or until it has it), presses reach the
// window on the shadow's margin and beside the rounded corners: they act on nothing there.
TEST(WidgetPanel, PressesOutsideThePanelNeverAct)
{
    WidgetRig rig;
    stage(rig, Content::reading);
    WidgetPanel& panel = *rig.controller->panel();
    // Without a margin, the points beside the panel would lie outside the window and the test
    // would prove nothing about it.
    ASSERT_FALSE(panel.shadowMargins().isNull());
    int clicks = 0;
    int dragStarts = 0;
    int menus = 0;
    panel.onClick = [&clicks](int) { ++clicks; };
    panel.onDragStart = [&dragStarts] { ++dragStarts; };
    panel.onContextMenu = [&menus](QPoint) { ++menus; };
    const QRect inside = panel.panelRect();
    const QPoint start = panel.pos();
    const auto pressMoveRelease = [&panel](QPoint at, Qt::KeyboardModifiers modifiers) {
        // Taken once, before any move: the later events add to it, so the pointer's global path
        // stays the same even if the panel moves under it.
        const QPointF global = panel.mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(&panel, &press);
        // The first move starts a drag, the second moves the panel.
        for (const double dx : {20.0, 40.0}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(at) + QPointF(dx, 0), global + QPointF(dx, 0), Qt::NoButton,
                             Qt::LeftButton, modifiers);
            QApplication::sendEvent(&panel, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at) + QPointF(40, 0), global + QPointF(40, 0),
                            Qt::LeftButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(&panel, &release);
    };
    // Three points in the margin, left, above and below, and one that is within the panel's
    // rectangle but cut off by its rounded corner.
    for (const QPoint outside : {QPoint(inside.left() - 5, inside.center().y()),
                                 QPoint(inside.center().x(), inside.top() - 5),
                                 QPoint(inside.center().x(), inside.bottom() + 10), inside.topLeft() + QPoint(1, 1)}) {
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers{Qt::ControlModifier}}) {
            pressMoveRelease(outside, modifiers);
        }
    }
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(dragStarts, 0);
    EXPECT_EQ(menus, 0);
    EXPECT_EQ(panel.pos(), start);
    EXPECT_FALSE(panel.isPressed());
    // The same on the panel drags it.
    pressMoveRelease(inside.center(), {});
    // Shows that the helper does produce a drag, so the zeros above mean something. The drag
    // starts at 20 and ends at 40, so the panel moves by 20.
    EXPECT_EQ(dragStarts, 1);
    EXPECT_EQ(panel.pos(), start + QPoint(20, 0));
}

// A press while the frame springs to a new size: the spring stops where it is, and the drag
// goes on from the current frame.
TEST(WidgetPanel, DragDuringASpringStartsFromWhereThePanelIs)
{
    WidgetRig rig(false);
    rig.controller->fadeAnimation().setCurrentTime(rig.controller->fadeAnimation().duration());
    WidgetPanel& panel = *rig.controller->panel();
    rig.h.settings->setWidgetSize(CorlaEngine::WidgetSize::medium);
    rig.settle();
    ASSERT_TRUE(rig.controller->frameSpring().isRunning());
    // Moves the spring's clock on by 0.1 and has the spring catch up, so the drag begins while the
    // frame is still on its way.
    rig.springClock += 0.1;
    rig.controller->frameSpring().advance();
    const QRect midway = panel.geometry();
    panel.pressAt({500, 500}, 1);
    // Exactly 3 points, so the drag starts here without moving the panel. The geometry must equal
    // the midway frame: a spring that jumped to its end would change it.
    panel.dragTo({503, 500});
    EXPECT_FALSE(rig.controller->frameSpring().isRunning());
    EXPECT_EQ(panel.geometry(), midway);
    panel.dragTo({513, 500});
    // Only the 10 points from 503 to 513 count, added to the midway corner.
    EXPECT_EQ(panel.pos(), midway.topLeft() + QPoint(10, 0));
}
