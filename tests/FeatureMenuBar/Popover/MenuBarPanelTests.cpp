#include "FeatureMenuBar/Popover/MenuBarPanel.h"
#include "FeatureMenuBar/Popover/PanelPlacement.h"
#include "TestSupport/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

using namespace FeatureMenuBar;

// Where the panel goes for what the host tells: item geometry, an Activate point (on a panel,
// off it, or (0, 0)), and always the pointer, which wins while it is on a panel; one screen
// with a top panel, one with a bottom panel, one with none, side by side.
TEST(PanelPlacement, AtThePanelEdgeOfTheItem)
{
    using Screen = PanelPlacement::Screen;
    const std::vector<Screen> screens{
        {QRect(0, 0, 1280, 800), QRect(0, 32, 1280, 768)},      // a top panel 32 high
        {QRect(1280, 0, 1920, 1080), QRect(1280, 0, 1920, 1040)}, // a bottom panel 40 high
        {QRect(3200, 0, 1024, 768), QRect(3200, 0, 1024, 768)},   // no panel reserves space
    };
    const QSize panel(320, 500);
    struct Case {
        const char* name;
        std::optional<QRect> item;
        std::optional<QPoint> activate;
        QPoint pointer;
        QPoint expected;
    };
    const QPoint centre(640, 400);
    const std::vector<Case> cases{
        {"under the item", QRect(600, 4, 24, 24), std::nullopt, centre, QPoint(600, 4 + 24 + 5)},
        {"item near the left edge: 8 from it", QRect(3, 4, 24, 24), std::nullopt, centre, QPoint(8, 33)},
        {"item near the right edge: 8 from it", QRect(1260, 4, 20, 24), std::nullopt, centre,
         QPoint(1280 - 8 - 320, 33)},
        {"activate on the top panel", std::nullopt, QPoint(700, 12), centre, QPoint(700, 32 + 5)},
        {"activate in the top-right corner", std::nullopt, QPoint(1279, 0), centre, QPoint(1280 - 8 - 320, 37)},
        {"activate (0, 0): the pointer's panel edge", std::nullopt, QPoint(0, 0), QPoint(500, 300), QPoint(500, 37)},
        {"no activate point: the pointer on the panel", std::nullopt, std::nullopt, QPoint(900, 20), QPoint(900, 37)},
        {"activate in mid-screen: not a panel, the pointer decides", std::nullopt, QPoint(640, 400), QPoint(100, 700),
         QPoint(100, 37)},
        {"activate off every screen", std::nullopt, QPoint(-500, -500), QPoint(200, 10), QPoint(200, 37)},
        {"second screen, bottom panel: above it", std::nullopt, QPoint(2000, 1060), centre,
         QPoint(2000, 1040 - 5 - 500)},
        {"second screen, pointer high up: still the bottom panel", std::nullopt, std::nullopt, QPoint(1500, 100),
         QPoint(1500, 1040 - 5 - 500)},
        {"bottom item: above it, clear of the panel's strip", QRect(2000, 1048, 24, 24), std::nullopt, centre,
         QPoint(2000, 1040 - 500)},
        // 13 from the right edge: taken as the middle of a panel 26 wide; kept 8 inside vertically.
        {"third screen, unreserved panel at the right: beside it", std::nullopt, QPoint(4210, 300), centre,
         QPoint(3200 + 1024 - 2 * 13 - 5 - 320, 768 - 8 - 500)},
        {"third screen, no panel: under the pointer", std::nullopt, std::nullopt, QPoint(3500, 100),
         QPoint(3500, 2 * 48 + 5)},
        // A click: the pointer is on the icon, and the host's point in its own units (here a GTK
        // host scaled 2×, half the pixels) lies elsewhere, on a panel all the same.
        {"click on the top panel: the pointer, not the halved point", std::nullopt, QPoint(450, 6), QPoint(900, 12),
         QPoint(900, 37)},
        {"click on the bottom panel: the pointer, the point on another screen's panel", std::nullopt,
         QPoint(640, 12), QPoint(3000, 1060), QPoint(1280 + 1920 - 8 - 320, 1040 - 5 - 500)},
        {"click near an unreserved edge: the pointer", std::nullopt, QPoint(2105, 20), QPoint(4210, 300),
         QPoint(3200 + 1024 - 2 * 13 - 5 - 320, 768 - 8 - 500)},
        {"pointer at (0, 0), as where the platform cannot tell: the point", std::nullopt, QPoint(640, 12),
         QPoint(0, 0), QPoint(640, 37)},
        {"pointer in mid-screen: the point names the item (keyboard, script)", std::nullopt, QPoint(2000, 1060),
         QPoint(640, 400), QPoint(2000, 1040 - 5 - 500)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PanelPlacement::topLeft(c.item, c.activate, c.pointer, panel, screens), c.expected) << c.name;
    }
    EXPECT_EQ(PanelPlacement::topLeft(QRect(-5, 4, 24, 24), std::nullopt, {}, panel, {}), QPoint(-5, 33))
        << "no screen: unclamped";
}

// A host's point in device pixels to Qt's logical coordinates, by the screen whose device
// pixels hold it: a screen at ratio 2 (its logical geometry keeps its device top-left, so a
// logical gap follows it), one at 1 to its right, one at 1.5 below that.
TEST(PanelPlacement, DevicePointsBecomeLogicalByTheirScreensRatio)
{
    using Screen = PanelPlacement::Screen;
    const std::vector<Screen> screens{
        {QRect(0, 0, 1280, 720), QRect(0, 0, 1280, 720), 2},            // device 0,0 2560x1440
        {QRect(2560, 0, 1920, 1080), QRect(2560, 0, 1920, 1080), 1},    // device 2560,0 1920x1080
        {QRect(2560, 1080, 1280, 720), QRect(2560, 1080, 1280, 720), 1.5}, // device 2560,1080 1920x1080
    };
    struct Case {
        const char* name;
        QPoint device;
        std::optional<QPoint> logical;
    };
    const std::vector<Case> cases{
        {"near the top-right corner at 2", QPoint(2546, 13), QPoint(1273, 6)},
        {"the odd pixel beside it: the same logical one", QPoint(2547, 13), QPoint(1273, 6)},
        {"past the logical width, inside the device width", QPoint(1300, 100), QPoint(650, 50)},
        {"the last device pixel at 2", QPoint(2559, 1439), QPoint(1279, 719)},
        {"on the screen at 1", QPoint(3000, 20), QPoint(3000, 20)},
        {"on the screen at 1.5, from its own top-left", QPoint(2560 + 300, 1080 + 150), QPoint(2560 + 200, 1080 + 100)},
        {"(0, 0): the host names no point", QPoint(0, 0), std::nullopt},
        {"below the first screen: no screen", QPoint(100, 1500), std::nullopt},
        {"off every screen", QPoint(-5, 40), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PanelPlacement::logicalFromDevice(c.device, screens), c.logical) << c.name;
    }
}

// Shown again while its fade-out runs, the panel stays: the old fade's completion is stale.
TEST(PanelPlacement, FadeOutDoesNotHideAPanelShownAgain)
{
    FadeGate gate;
    gate.shown();
    const unsigned firstClose = gate.closed();
    EXPECT_TRUE(gate.shouldHide(firstClose));
    gate.shown();
    EXPECT_FALSE(gate.shouldHide(firstClose)) << "shown again: the earlier fade must not hide it";
    EXPECT_TRUE(gate.isShown());
    const unsigned secondClose = gate.closed();
    EXPECT_FALSE(gate.shouldHide(firstClose));
    EXPECT_TRUE(gate.shouldHide(secondClose));
}

TEST(MenuBarPanel, ShowCloseAndCloseHandler)
{
    auto* content = new QLabel(QStringLiteral("popover"));
    content->setFixedSize(300, 200);
    double clock = 50;
    MenuBarPanel panel(content, [&] { return clock; });
    int closes = 0;
    panel.onClose = [&] { ++closes; };
    panel.setItemGeometry(QRect(100, 0, 24, 24));
    panel.show(QPoint());
    EXPECT_TRUE(panel.isShown());
    EXPECT_TRUE(panel.isVisible());
    panel.show(QPoint()); // already shown: nothing
    panel.close(false);
    EXPECT_FALSE(panel.isShown());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(closes, 1);
    panel.close(false);
    EXPECT_EQ(closes, 1);
}

// Off X11 (here the offscreen platform, as on Wayland) a window has no opacity, and Qt's Wayland
// platform warns at every attempt: the panel asks for none, and opens and goes at once.
TEST(MenuBarPanel, NoOpacityOffX11)
{
    auto* content = new QLabel(QStringLiteral("popover"));
    content->setFixedSize(300, 200);
    MenuBarPanel panel(content);
    panel.setItemGeometry(QRect(100, 0, 24, 24));
    panel.show(QPoint());
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.windowOpacity(), 1.0) << "no fade in";
    panel.close(true);
    EXPECT_FALSE(panel.isVisible()) << "closed at once, with no fade";
    EXPECT_EQ(panel.windowOpacity(), 1.0);
}

// A press outside the content closes the panel with its fade and records when, so the same
// press landing on the tray item does not open it again. Escape closes it too.
TEST(MenuBarPanel, OutsidePressAndEscapeClose)
{
    auto* content = new QLabel(QStringLiteral("popover"));
    content->setFixedSize(300, 200);
    double clock = 50;
    MenuBarPanel panel(content, [&] { return clock; });
    panel.setCompositing(true);
    panel.show(QPoint(400, 10));
    ASSERT_TRUE(panel.isShown());
    QMouseEvent inside(QEvent::MouseButtonPress, QPointF(panel.contentRect().center()), QPointF(), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &inside);
    EXPECT_TRUE(panel.isShown());
    QMouseEvent outside(QEvent::MouseButtonPress, QPointF(-40, -40), QPointF(), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &outside);
    EXPECT_FALSE(panel.isShown());
    EXPECT_EQ(panel.lastDismissedByClick(), 50.0);

    clock = 60;
    panel.show(QPoint(400, 10));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &escape);
    EXPECT_FALSE(panel.isShown());
    EXPECT_EQ(panel.lastDismissedByClick(), 50.0) << "Escape is no click";
}

// With a compositing manager the window is translucent with room for its own shadow; without
// one it is opaque, exactly the content's size and cut to its rounded shape. The content's
// corner lands where the placement says, either way.
TEST(MenuBarPanel, TranslucentOnlyWithACompositor)
{
    auto* content = new QLabel(QStringLiteral("popover"));
    content->setFixedSize(300, 200);
    MenuBarPanel panel(content);
    panel.setContentCornerRadius(24);
    std::optional<bool> opaque;
    panel.onOpaqueChanged = [&](bool o) { opaque = o; };
    for (bool composited : {true, false, true}) {
        panel.setCompositing(composited);
        panel.show(QPoint(0, 0));
        EXPECT_EQ(panel.isTranslucent(), composited);
        EXPECT_EQ(opaque, !composited);
        EXPECT_EQ(panel.testAttribute(Qt::WA_TranslucentBackground), composited);
        const QRect inScreen = panel.contentRect().translated(panel.pos());
        EXPECT_GE(inScreen.left(), PanelPlacement::screenMargin) << "never at (0, 0)";
        EXPECT_GE(inScreen.top(), PanelPlacement::gap);
        if (composited) {
            EXPECT_TRUE(panel.mask().isEmpty());
            EXPECT_EQ(panel.size(), QSize(300, 200).grownBy(MenuBarPanel::shadowMargins));
        } else {
            EXPECT_EQ(panel.size(), QSize(300, 200));
            EXPECT_FALSE(panel.mask().contains(QPoint(0, 0))) << "the rounded corner is cut";
            EXPECT_TRUE(panel.mask().contains(QPoint(150, 100)));
        }
        panel.close(false);
    }
}

namespace {

/// Notes, each time a window hears that it lost the focus, whether its widget was then still
/// the application's active window: Qt's screen-reader bridge reads that as it hears it, and
/// says the window was activated when it was.
class FocusOutWitness final : public QObject {
public:
    explicit FocusOutWitness(QWidget& window) : window_(window) { window.windowHandle()->installEventFilter(this); }
    std::vector<bool> stillActive;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            stillActive.push_back(window_.isActiveWindow());
        }
        return false;
    }

private:
    QWidget& window_;
};

} // namespace

// Opened while another of the application's windows is active (the dashboard), the panel takes
// the activation from it in one move: that window is no longer the active one when it hears it
// lost the focus, and the panel is active once Qt's focus moved. Again at every opening.
TEST(MenuBarPanel, TakesTheActivationFromTheWindowThatHadIt)
{
    QWidget dashboard;
    dashboard.resize(400, 300);
    dashboard.show();
    dashboard.activateWindow();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return dashboard.isActiveWindow(); }));
    FocusOutWitness witness(dashboard);
    auto* content = new QLabel(QStringLiteral("popover"));
    content->setFocusPolicy(Qt::StrongFocus);
    MenuBarPanel panel(content);
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        witness.stillActive.clear();
        panel.show(QPoint(400, 10));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return panel.isActiveWindow(); }));
        EXPECT_EQ(witness.stillActive, std::vector<bool>{false});
        EXPECT_EQ(QApplication::focusWidget(), content);
        panel.close(false);
        dashboard.activateWindow();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return dashboard.isActiveWindow(); }));
    }
}
