// The frame spring over a real (offscreen) window and a clock the test moves.
#include "FeatureWidget/Controller/WindowFrameSpring.h"
#include "FeatureWidget/Style/WidgetStyle.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using FeatureWidget::WindowFrameSpring;

namespace {

struct SpringRig {
    double now = 100;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    WindowFrameSpring spring{FeatureWidget::WidgetStyle::frameSpring(), [this] { return now; }};
    int completions = 0;

    SpringRig()
    {
        spring.setTicking(false);
        window->setGeometry(1200, 300, 170, 170);
    }
    void start(const QRect& to) { spring.animate(window.get(), to, [this] { ++completions; }); }
};

} // namespace

// Grows to the left along the spring: overshoots the medium width, every frame on whole
// points, ends exactly on the target with the right and top edges kept, completion once.
TEST(WindowFrameSpring, RunsToItsTargetWithOneOvershoot)
{
    SpringRig rig;
    const QRect target(1006, 300, 364, 170);
    rig.start(target);
    int widest = 0;
    for (int i = 0; i < 200 && rig.spring.isRunning(); ++i) {
        rig.now += 1.0 / 60;
        rig.spring.advance();
        const QRect g = rig.window->geometry();
        widest = std::max(widest, g.width());
        EXPECT_EQ(g.top(), 300);
        EXPECT_LE(std::abs(g.right() - target.right()), 1); // x and width move together
    }
    EXPECT_FALSE(rig.spring.isRunning());
    EXPECT_GT(widest, 364);
    EXPECT_EQ(rig.window->geometry(), target);
    EXPECT_EQ(rig.completions, 1);
}

TEST(WindowFrameSpring, FinishInterruptAndStop)
{
    const QRect target(1006, 300, 364, 170);
    // finish: jumps to the target, completion runs.
    {
        SpringRig rig;
        rig.start(target);
        rig.now += 0.05;
        rig.spring.advance();
        rig.spring.finish();
        EXPECT_EQ(rig.window->geometry(), target);
        EXPECT_EQ(rig.completions, 1);
        rig.spring.finish();
        EXPECT_EQ(rig.completions, 1);
    }
    // interrupt: stays where the last step put it, completion runs.
    {
        SpringRig rig;
        rig.start(target);
        rig.now += 0.1;
        rig.spring.advance();
        const QRect midway = rig.window->geometry();
        EXPECT_NE(midway, target);
        EXPECT_NE(midway, QRect(1200, 300, 170, 170));
        rig.spring.interrupt();
        EXPECT_EQ(rig.window->geometry(), midway);
        EXPECT_EQ(rig.completions, 1);
        EXPECT_FALSE(rig.spring.isRunning());
    }
    // stop: stays, completion dropped; a new move starts from the current frame.
    {
        SpringRig rig;
        rig.start(target);
        rig.now += 0.1;
        rig.spring.advance();
        const QRect midway = rig.window->geometry();
        rig.spring.stop();
        EXPECT_EQ(rig.completions, 0);
        rig.start(QRect(1200, 300, 170, 170));
        rig.now += 0.001;
        rig.spring.advance();
        EXPECT_LE(std::abs(rig.window->geometry().width() - midway.width()), 1);
        rig.spring.finish();
        EXPECT_EQ(rig.completions, 1);
    }
    // The window goes away mid-move: the next step stops without the completion.
    {
        SpringRig rig;
        rig.start(target);
        rig.window.reset();
        rig.now += 0.1;
        rig.spring.advance();
        EXPECT_FALSE(rig.spring.isRunning());
        EXPECT_EQ(rig.completions, 0);
    }
}

TEST(WindowFrameSpring, FramesRoundHalvesAwayFromZero)
{
    EXPECT_EQ(WindowFrameSpring::frameAt(QRect(0, 0, 10, 10), QRect(1, -1, 11, 9), 0.5), QRect(1, -1, 11, 10));
    EXPECT_EQ(WindowFrameSpring::frameAt(QRect(0, 0, 10, 10), QRect(20, 20, 30, 30), 1.0), QRect(20, 20, 30, 30));
}
