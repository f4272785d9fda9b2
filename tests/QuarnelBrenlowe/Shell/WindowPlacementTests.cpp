#include "QuarnelBrenlowe/Shell/WindowPlacement.h"

#include <gtest/gtest.h>

using QuarnelBrenlowe::WindowPlacement::firstFrame;

TEST(WindowPlacement, ANewWindowIsCentredInTheAvailableAreaAndShrunkToFitIt)
{
    struct Case {
        const char* name;
        QSize wanted;
        QSize minimum;
        QRect available;
        QRect expected;
    };
    const Case cases[] = {
        // The dashboard on a laptop screen 800 px tall with a 32 px panel at the top.
        {"shrunk to the height", {720, 860}, {420, 480}, {0, 32, 1280, 768}, {280, 32, 720, 768}},
        {"fits: centred", {720, 860}, {420, 480}, {0, 0, 1920, 1080}, {600, 110, 720, 860}},
        {"second screen to the right", {720, 860}, {420, 480}, {1920, 0, 1920, 1080}, {2520, 110, 720, 860}},
        // A screen smaller than the minimum: the minimum wins and the title bar stays on screen.
        {"minimum wins", {720, 860}, {420, 480}, {0, 24, 400, 400}, {0, 24, 420, 480}},
        {"no screen", {720, 860}, {0, 0}, {}, {0, 0, 720, 860}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstFrame(c.wanted, c.minimum, c.available), c.expected) << c.name;
    }
}
