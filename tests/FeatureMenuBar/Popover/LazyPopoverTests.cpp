#include "FeatureMenuBar/Popover/LazyPopover.h"

#include "TestSupport/PrivateBus.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

using namespace FeatureMenuBar;

namespace {

struct Built {
    int count = 0;
    QPointer<MenuBarPanel> last;
    double clock = 50;
};

LazyPopover::Builder builder(Built& built)
{
    return [&built] {
        auto* content = new QLabel(QStringLiteral("popover"));
        content->setFixedSize(300, 200);
        auto panel = std::make_unique<MenuBarPanel>(content, [&built] { return built.clock; });
        panel->setCompositing(true);
        ++built.count;
        built.last = panel.get();
        return panel;
    };
}

void pressOutside(QWidget& panel)
{
    QMouseEvent outside(QEvent::MouseButtonPress, QPointF(-40, -40), QPointF(), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &outside);
}

} // namespace

// No panel exists before the first showing; a closed one is let go after the keeping time and
// built anew for the next showing, and the click that closed it still counts as the same
// gesture after it is gone. Shown again in time, the same panel comes back.
TEST(LazyPopover, BuildsOnFirstShowingAndLetsGoAfterClosing)
{
    Built built;
    LazyPopover lazy(builder(built), 0);
    int closes = 0;
    lazy.setOnClose([&] { ++closes; });
    EXPECT_EQ(built.count, 0);
    EXPECT_EQ(lazy.panel(), nullptr);
    EXPECT_FALSE(lazy.isShown());
    lazy.close(false); // nothing to close: nothing built
    EXPECT_EQ(built.count, 0);

    lazy.show(QPoint(400, 10));
    ASSERT_EQ(built.count, 1);
    EXPECT_TRUE(lazy.isShown());
    EXPECT_EQ(lazy.panel(), built.last.data());

    pressOutside(*lazy.panel());
    EXPECT_FALSE(lazy.isShown());
    EXPECT_EQ(closes, 1) << "the handler hears every close";
    EXPECT_TRUE(lazy.isKeepingPanel());
    lazy.show(QPoint(400, 10));
    EXPECT_EQ(built.count, 1) << "shown again while kept: the same panel";
    EXPECT_FALSE(lazy.isKeepingPanel());
    lazy.close(false);
    EXPECT_EQ(closes, 2);

    const QPointer<MenuBarPanel> first = built.last;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return first.isNull(); })) << "let go after the keeping time";
    EXPECT_EQ(lazy.panel(), nullptr);
    EXPECT_FALSE(lazy.isShown());
    EXPECT_EQ(lazy.lastDismissedByClick(), 50.0) << "the outside click outlives its panel";

    built.clock = 70;
    lazy.show(QPoint(400, 10));
    EXPECT_EQ(built.count, 2);
    EXPECT_TRUE(lazy.isShown());
    pressOutside(*lazy.panel());
    EXPECT_EQ(lazy.lastDismissedByClick(), 70.0);
}
