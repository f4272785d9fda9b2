#include "QuarnelBrenlowe/Shell/WindowPlacement.h"

#include <gtest/gtest.h>

using QuarnelBrenlowe::WindowPlacement::FrameExtents;
using QuarnelBrenlowe::WindowPlacement::firstClientArea;

// The client area a new window gets: its frame (the client with the window manager's extents
// around it) centred in the available area and inside it, the client shrunk to fit but not
// below its minimum.
TEST(WindowPlacement, TheWholeFrameIsCentredInTheAvailableArea)
{
    struct Case {
        const char* name;
        QRect available;
        FrameExtents extents;
        QRect expected;
    };
    const QSize dashboard(720, 860);
    const QSize minimum(600, 565);
    const FrameExtents openbox{1, 26, 1, 1};
    const FrameExtents tallTitle{0, 37, 0, 0};
    const Case cases[] = {
        {"1024×768: shrunk to the height", {0, 0, 1024, 768}, openbox, {152, 26, 720, 741}},
        {"1280×800", {0, 0, 1280, 800}, openbox, {280, 26, 720, 773}},
        {"1920×1080: fits, centred", {0, 0, 1920, 1080}, openbox, {600, 122, 720, 860}},
        {"1024×600: down to above the minimum", {0, 0, 1024, 600}, openbox, {152, 26, 720, 573}},
        {"a 32 px panel at the top", {0, 32, 1280, 768}, openbox, {280, 58, 720, 741}},
        {"a taller title bar under a panel", {0, 32, 1280, 768}, tallTitle, {280, 69, 720, 731}},
        {"panels at the bottom and left", {48, 0, 1232, 752}, openbox, {304, 26, 720, 725}},
        {"second screen to the right", {1920, 0, 1920, 1080}, openbox, {2520, 122, 720, 860}},
        {"no frame (frameless, or none reported)", {0, 0, 1024, 768}, {}, {152, 0, 720, 768}},
    };
    for (const Case& c : cases) {
        const QRect client = firstClientArea(dashboard, minimum, c.available, c.extents);
        EXPECT_EQ(client, c.expected) << c.name;
        const QRect frame = client.adjusted(-c.extents.left, -c.extents.top, c.extents.right, c.extents.bottom);
        EXPECT_TRUE(c.available.contains(frame)) << c.name;
    }
}

// A screen smaller than the window's minimum: the minimum wins and the title bar stays on
// screen; without a screen the window keeps its size.
TEST(WindowPlacement, TheMinimumWinsOverASmallScreen)
{
    const FrameExtents openbox{1, 26, 1, 1};
    EXPECT_EQ(firstClientArea({720, 860}, {420, 480}, {0, 24, 400, 400}, openbox), QRect(1, 50, 420, 480));
    EXPECT_EQ(firstClientArea({720, 860}, {0, 0}, {}, openbox), QRect(1, 26, 720, 860));
}

// A window is first placed with the frame assumed for it, and placed again only when the
// window manager then tells another: centred by its real frame, its frame inside the area.
TEST(WindowPlacement, PlacedAgainOnlyWhenTheToldFrameDiffers)
{
    using QuarnelBrenlowe::WindowPlacement::FirstPlacement;
    using QuarnelBrenlowe::WindowPlacement::placedAgain;
    const FrameExtents usual{2, 36, 2, 2};
    const FrameExtents xfwm4{4, 28, 4, 4};
    const FirstPlacement dashboard{{720, 860}, {600, 565}, {0, 0, 1024, 768}, usual};
    EXPECT_EQ(placedAgain(dashboard, usual), std::nullopt);

    const std::optional<QRect> again = placedAgain(dashboard, xfwm4);
    ASSERT_TRUE(again.has_value());
    // Taller than the first placement (the title bar is 8 px shorter), from the size wanted,
    // not from the one the first placement shrank it to.
    EXPECT_EQ(*again, QRect(152, 28, 720, 736));
    EXPECT_EQ(firstClientArea(dashboard.wanted, dashboard.minimum, dashboard.available, usual).height(), 730);

    // A frame of none told (a window manager that draws none) brings the client to the edge.
    EXPECT_EQ(placedAgain(dashboard, FrameExtents{}), QRect(152, 0, 720, 768));
}
