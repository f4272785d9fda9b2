#include "FeatureMenuBar/Popover/MenuBarPanel.h"
#include "FeatureMenuBar/Popover/PanelPlacement.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace FeatureMenuBar;

TEST(PanelPlacement, UnderTheItemKeptOnScreen)
{
    const QRect screen(0, 0, 1280, 800);
    const QRect available(0, 32, 1280, 768); // a top panel 32 high
    const QSize panel(320, 500);
    struct Case {
        const char* name;
        std::optional<QRect> item;
        QPoint pointer;
        QRect area;
        QPoint expected;
    };
    const std::vector<Case> cases{
        {"under the item", QRect(600, 4, 24, 24), {}, available, QPoint(600, 4 + 24 + 5)},
        {"near the left edge: 8 from it", QRect(3, 4, 24, 24), {}, available, QPoint(8, 33)},
        {"near the right edge: 8 from it", QRect(1260, 4, 20, 24), {}, available, QPoint(1280 - 8 - 320, 33)},
        {"bottom panel: above the item", QRect(600, 772, 24, 24), {}, QRect(0, 0, 1280, 768),
         QPoint(600, 772 - 5 - 500)},
        {"no geometry: at the pointer", std::nullopt, QPoint(700, 10), available, QPoint(700, 32)},
        {"no screen: unclamped", QRect(-5, 4, 24, 24), {}, QRect(), QPoint(-5, 33)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PanelPlacement::topLeft(c.item, c.pointer, panel, c.area), c.expected) << c.name;
    }
    Q_UNUSED(screen);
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
