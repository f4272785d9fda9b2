// Where the panel goes: the screen it belongs to, fitting into it, the first place, and the
// anchored change of size. Coordinates are the desktop's (y grows downwards).
#include "FeatureWidget/Placement/WidgetPlacement.h"

#include <gtest/gtest.h>

using namespace FeatureWidget::WidgetPlacement;
using CorlaEngine::WidgetSize;

namespace {

// A 1440 × 900 screen with a 25-pixel top panel: available area 1440 × 875.
const QRectF mainScreen(0, 25, 1440, 875);
const QRectF rightScreen(1440, 0, 1920, 1080);

} // namespace

TEST(WidgetPlacement, FirstPlaceIsTheTopRightCornerOfThePrimaryScreen)
{
    EXPECT_EQ(frameFor(WidgetSize::small, std::nullopt, {mainScreen, rightScreen}), QRectF(1250, 45, 170, 170));
    EXPECT_EQ(frameFor(WidgetSize::medium, std::nullopt, {mainScreen, rightScreen}), QRectF(1056, 45, 364, 170));
    // No screen at all: a stand-in of the panel's size at the origin puts it there.
    EXPECT_EQ(frameFor(WidgetSize::small, std::nullopt, {}), QRectF(0, 0, 170, 170));
}

TEST(WidgetPlacement, SavedPlaceIsFittedToTheScreensThereAre)
{
    struct Case {
        const char* name;
        QPointF saved;
        std::vector<QRectF> screens;
        QRectF frame;
    };
    const std::vector<Case> cases{
        {"inside: unchanged", {300, 200}, {mainScreen}, {300, 200, 170, 170}},
        {"half off the right edge: flush with it", {1355, 200}, {mainScreen}, {1270, 200, 170, 170}},
        {"above the top panel: below it", {300, 0}, {mainScreen}, {300, 25, 170, 170}},
        {"on a screen that is gone: onto the nearest", {2500, 400}, {mainScreen}, {1270, 400, 170, 170}},
        {"across two screens: the larger overlap", {1400, 300}, {mainScreen, rightScreen}, {1440, 300, 170, 170}},
        {"across two screens, equal overlaps: the first", {1355, 300}, {mainScreen, rightScreen},
         {1270, 300, 170, 170}},
        {"a screen lower than the panel: top edges line up", {10, 50}, {QRectF(0, 0, 800, 100)},
         {10, 0, 170, 170}},
        {"a screen narrower than the panel: left edges line up", {50, 10}, {QRectF(0, 0, 100, 600)},
         {0, 10, 170, 170}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frameFor(WidgetSize::small, c.saved, c.screens), c.frame) << c.name;
    }
    EXPECT_EQ(clampedFrame(QRectF(5000, 5000, 170, 170), {}), QRectF(5000, 5000, 170, 170));
    EXPECT_EQ(bestScreenFrame(QRectF(0, 0, 10, 10), {}), std::nullopt);
}

TEST(WidgetPlacement, ResizeKeepsTheNearEdgeAndTheTop)
{
    // Right half: grows to the left, shrinks back to the same right edge.
    const QRectF right(1200, 300, 170, 170);
    const QRectF grown = resizedFrame(right, WidgetSize::medium, {mainScreen});
    EXPECT_EQ(grown, QRectF(1006, 300, 364, 170));
    EXPECT_EQ(resizedFrame(grown, WidgetSize::small, {mainScreen}), right);
    // Left half: grows to the right.
    EXPECT_EQ(resizedFrame(QRectF(100, 300, 170, 170), WidgetSize::medium, {mainScreen}), QRectF(100, 300, 364, 170));
    // Exactly centred: keeps its left edge.
    EXPECT_EQ(resizedFrame(QRectF(635, 300, 170, 170), WidgetSize::medium, {mainScreen}), QRectF(635, 300, 364, 170));
    // Near the right edge of the left half: grown, it is pushed back inside the screen.
    EXPECT_EQ(resizedFrame(QRectF(1150, 300, 170, 170), WidgetSize::medium, {QRectF(0, 0, 1440, 900)}),
              QRectF(956, 300, 364, 170));
    // No screens: the left edge stays and nothing is fitted.
    EXPECT_EQ(resizedFrame(QRectF(5000, 10, 170, 170), WidgetSize::medium, {}), QRectF(5000, 10, 364, 170));
}
