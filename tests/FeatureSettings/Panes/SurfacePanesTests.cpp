// The Menu Bar & Dock and Widget panes over a real store: the controls follow the settings,
// one surface always stays, dependent controls are disabled but keep the stored choice, and
// the miniatures redraw from the reading and the choices. With QB_SETTINGS_PNG_DIR set, the
// panes are kept as pictures.
#include "FeatureSettings/support/SettingsRig.h"

#include "FeatureSettings/Panes/GeneralPane.h"
#include "FeatureSettings/Panes/MenuBarDockPane.h"
#include "FeatureSettings/Panes/WidgetPane.h"
#include "FeatureSettings/Panes/WidgetPaneText.h"
#include "TestSupport/WestonSession.h"

using namespace FeatureSettings;
using namespace FeatureSettingsTests;
using CorlaEngine::MenuBarStyle;
using CorlaEngine::MenuBarTint;
using CorlaEngine::WidgetLevel;
using CorlaEngine::WidgetSize;
using CorlaEngine::WidgetSkin;

namespace {

// Renders the widget at two pixels per point, without a screenshot of the screen. A new QImage has
// uninitialised pixels, so it is filled first; otherwise two pictures of the same state could
// differ wherever the widget paints nothing.
QImage grab(QWidget& widget)
{
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

} // namespace

// Turning off the last surface turns the other one on instead of being refused. With the Dock icon
// already off, switching the menu bar item off brings the icon back, and switching the icon off
// then brings the menu bar item back.
TEST(MenuBarDockPane, OneSurfaceAlwaysStays)
{
    SettingsRig rig;
    rig.make();
    rig.view->setSelectedPane(SettingsPane::menuBarAndDock);
    auto& pane = rig.pane<MenuBarDockPane>(SettingsPane::menuBarAndDock);
    rig.settings().setShowsDockIcon(false);
    EXPECT_FALSE(pane.dockSwitch().isChecked());
    pane.menuBarSwitch().click();
    EXPECT_FALSE(pane.menuBarSwitch().isChecked());
    EXPECT_TRUE(pane.dockSwitch().isChecked()) << "the app icon came back";
    pane.dockSwitch().click();
    EXPECT_FALSE(pane.dockSwitch().isChecked());
    EXPECT_TRUE(pane.menuBarSwitch().isChecked());
}

TEST(MenuBarDockPane, HiddenSurfaceDisablesItsChoicesWhichKeepTheStoredOne)
{
    SettingsRig rig;
    rig.make();
    rig.view->setSelectedPane(SettingsPane::menuBarAndDock);
    auto& pane = rig.pane<MenuBarDockPane>(SettingsPane::menuBarAndDock);
    rig.settings().setMenuBarStyle(MenuBarStyle::valueAndDelta);
    rig.settings().setMenuBarTint(MenuBarTint::monochrome);
    // The style and tint are stored before the item is hidden, so the checks below can tell a kept
    // choice from a reset one.
    rig.settings().setShowsMenuBarItem(false);
    EXPECT_FALSE(pane.styleBlock().isEnabled());
    EXPECT_FALSE(pane.colorPicker().isEnabled());
    EXPECT_TRUE(pane.styleOption(MenuBarStyle::valueAndDelta).isSelected());
    EXPECT_FALSE(pane.styleOption(MenuBarStyle::valueAndArrow).isSelected());
    // Index 1 is monochrome, the tint stored above, still shown while the picker is disabled.
    EXPECT_EQ(pane.colorPicker().currentIndex(), 1);
    // The icon choices depend on the Dock icon, which is still shown, so hiding the menu bar item
    // must not disable them.
    EXPECT_TRUE(pane.iconBlock().isEnabled());

    pane.appIconOption().click();
    EXPECT_FALSE(rig.settings().showsValueOnDockIcon());
    EXPECT_TRUE(pane.appIconOption().isSelected());
    EXPECT_FALSE(pane.liveIconOption().isSelected());
    rig.settings().setShowsMenuBarItem(true);
    EXPECT_TRUE(pane.styleBlock().isEnabled());
    // The item is shown again before this click, because a disabled widget doesn't react to mouse
    // clicks.
    pane.styleOption(MenuBarStyle::arrowOnly).click();
    EXPECT_EQ(rig.settings().menuBarStyle(), MenuBarStyle::arrowOnly);
}

TEST(MenuBarDockPane, MiniaturesFollowTheTintAndTheReading)
{
    SettingsRig rig;
    rig.make();
    rig.view->setSelectedPane(SettingsPane::menuBarAndDock);
    rig.settle();
    auto& pane = rig.pane<MenuBarDockPane>(SettingsPane::menuBarAndDock);
    EXPECT_TRUE(pane.menuBarFooter().text().endsWith("Previews show an example reading."));
    QWidget* thumbnail = pane.styleOption(MenuBarStyle::valueAndArrow).thumbnail();
    const QImage colour = grab(*thumbnail);
    // The picker's signal alone has to store the tint and redraw the miniature, since the picture
    // is taken again without a settle().
    emit pane.colorPicker().activated(1);
    EXPECT_EQ(rig.settings().menuBarTint(), MenuBarTint::monochrome);
    const QImage monochrome = grab(*thumbnail);
    EXPECT_NE(colour, monochrome);

    rig.store().applyFeed(StoreTest::feed(StoreTest::t0 - 60, 12, StoreTest::person(), std::nullopt, 250));
    rig.settle();
    EXPECT_TRUE(pane.menuBarFooter().text().endsWith("Previews show the latest reading."));
    EXPECT_TRUE(pane.menuBarFooter().text().startsWith(
        "Status color marks lows and highs; monochrome matches the other menu bar icons. An urgent low always "
        "stands out. "));
    // The tint is still monochrome, so a difference from that picture can only come from the new
    // reading of 250.
    EXPECT_NE(grab(*thumbnail), monochrome);
}

TEST(WidgetPane, ControlsFollowTheSettings)
{
    SettingsRig rig;
    rig.make();
    rig.view->setSelectedPane(SettingsPane::widget);
    rig.settle();
    auto& pane = rig.pane<WidgetPane>(SettingsPane::widget);
    // The choices are changed while the widget is being hidden, and the disabled section must
    // still show them: the LCD skin selected and the switch for staying on top off.
    rig.settings().setWidgetSkin(WidgetSkin::lcd);
    rig.settings().setWidgetLevel(WidgetLevel::desktop);
    rig.settings().setShowsFloatingWidget(false);
    EXPECT_FALSE(pane.optionsSection().isEnabled());
    EXPECT_TRUE(pane.skinOption(WidgetSkin::lcd).isSelected());
    EXPECT_FALSE(pane.keepOnTopSwitch().isChecked());
    EXPECT_EQ(pane.keepOnTopLabel().subtitle(), "The widget sits on the desktop, behind your windows.");

    pane.widgetSwitch().click();
    EXPECT_TRUE(rig.settings().showsFloatingWidget());
    EXPECT_TRUE(pane.optionsSection().isEnabled());
    pane.keepOnTopSwitch().click();
    EXPECT_EQ(rig.settings().widgetLevel(), WidgetLevel::floating);
    // Only the desktop level needs an explanation. Once the widget floats, the subtitle is absent
    // rather than empty.
    EXPECT_EQ(pane.keepOnTopLabel().subtitle(), std::nullopt);
    pane.skinOption(WidgetSkin::glass).click();
    EXPECT_EQ(rig.settings().widgetSkin(), WidgetSkin::glass);

    QWidget* thumbnail = pane.skinOption(WidgetSkin::glass).thumbnail();
    const QImage small = grab(*thumbnail);
    // Index 1 is the medium size. The miniature must redraw the larger widget inside the same 236
    // by 140 points, so the layout of the pane doesn't shift.
    emit pane.sizePicker().activated(1);
    EXPECT_EQ(rig.settings().widgetSize(), WidgetSize::medium);
    EXPECT_EQ(thumbnail->size(), QSize(236, 140)) << "the miniature keeps its size";
    EXPECT_NE(grab(*thumbnail), small);
}

// As a Wayland client the pane speaks of what the compositor decides, at either level.
TEST(WidgetPane, OnWaylandSaysTheDesktopDecides)
{
    // missing() names what isn't installed and is empty when the session can run, so a machine
    // without it skips the test instead of failing.
    if (const QString missing = TestSupport::WestonSession::missing(); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    }
    TestSupport::WestonSession weston;
    ASSERT_TRUE(weston.start()) << qPrintable(weston.why());
    // Qt picks its window system when the application object is created, so this process can't
    // turn into a Wayland client. A child process runs the one test of the other suite, with the
    // variable that test looks for.
    const auto [exitCode, output] =
        weston.runChild(QStringLiteral("WidgetPaneOnWaylandChild.*"), "QB_WIDGET_PANE_WAYLAND_CHILD");
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    // An exit code of 0 isn't enough: GoogleTest also returns it when the test was skipped or the
    // filter matched nothing. The output has to report one passed test.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// Skips itself in an ordinary run, where the variable isn't set and the window system need not be
// Wayland. Its result counts through the parent test, which starts it inside the compositor.
TEST(WidgetPaneOnWaylandChild, Texts)
{
    if (qEnvironmentVariableIsEmpty("QB_WIDGET_PANE_WAYLAND_CHILD")) {
        GTEST_SKIP() << "runs inside WidgetPane.OnWaylandSaysTheDesktopDecides";
    }
    SettingsRig rig;
    rig.make();
    rig.view->setSelectedPane(SettingsPane::widget);
    rig.settle();
    auto& pane = rig.pane<WidgetPane>(SettingsPane::widget);
    // Floating has no subtitle when the application places the widget itself. Under a compositor
    // both levels must have one, so both are tried.
    for (const WidgetLevel level : {WidgetLevel::floating, WidgetLevel::desktop}) {
        rig.settings().setWidgetLevel(level);
        rig.settle();
        EXPECT_EQ(pane.keepOnTopLabel().subtitle(),
                  WidgetPaneText::keepOnTopSubtitle(WidgetPaneText::Placement::byCompositor, level));
    }
}

TEST(SurfacePanes, Pictures)
{
    for (const bool dark : {false, true}) {
        // A fresh rig for each appearance keeps the pane selection and settings of the light round
        // out of the dark one.
        SettingsRig rig;
        rig.make(dark);
        // The reading is fed before a pane is selected, so the panes are pictured with a real
        // value of 132 instead of the example.
        rig.store().applyFeed(StoreTest::feed(StoreTest::t0 - 60, 40, StoreTest::person(), std::nullopt, 132));
        for (const auto& [pane, name] : {std::pair{SettingsPane::general, "general"},
                                         std::pair{SettingsPane::menuBarAndDock, "menubar-dock"},
                                         std::pair{SettingsPane::widget, "widget"}}) {
            rig.view->setSelectedPane(pane);
            const QImage picture = rig.picture();
            EXPECT_FALSE(picture.isNull());
            // The name joins pane and appearance, as in "settings-menubar-dock-dark".
            keepPicture(picture, QStringLiteral("settings-%1-%2").arg(QString::fromLatin1(name),
                                                                     dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
    }
}
