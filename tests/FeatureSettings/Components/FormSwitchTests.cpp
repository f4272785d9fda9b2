#include "FeatureSettings/support/SettingsRig.h"

#include "CorlaDesign/Foundation/ColorMath.h"
#include "FeatureSettings/Components/SettingsForm.h"
#include "FeatureSettings/Panes/AccountPane.h"
#include "FeatureSettings/Panes/AlertsPane.h"
#include "FeatureSettings/Panes/GeneralPane.h"
#include "FeatureSettings/Panes/MenuBarDockPane.h"
#include "FeatureSettings/Panes/WidgetPane.h"

#include <QAccessible>
#include <QPainter>

#include <functional>

using namespace FeatureSettings;
using namespace FeatureSettingsTests;

namespace {

// The keyboard focus ring of a switch shows on the accent fill of a switch that is on as well
// as on the grey of one that is off: across the middle of the drawing, the ring, the gap of
// window colour and the capsule each stand out from the next (3:1, what a focus indicator
// needs), in light and dark.
TEST(FormSwitch, TheFocusRingStandsOutOnAndOff)
{
    for (const bool dark : {false, true}) {
        SettingsRig rig;
        SettingsView& view = rig.make(dark);
        rig.activate();
        GeneralPane& general = rig.pane<GeneralPane>(SettingsPane::general);
        FormSwitch& toggle = general.loginSwitch();
        for (const bool on : {true, false}) {
            SCOPED_TRACE(std::string(dark ? "dark, " : "light, ") + (on ? "on" : "off"));
            toggle.setChecked(on);
            toggle.setFocus(Qt::TabFocusReason);
            rig.settle();
            ASSERT_TRUE(toggle.showsFocusRing());
            QImage image(toggle.size() * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(view.theme().chrome(corla::CorlaColor::window));
            toggle.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            keepPicture(image, QStringLiteral("switch-focus-%1-%2").arg(on ? "on" : "off", dark ? "dark" : "light"));
            const int y = image.height() / 2;
            const auto at = [&](double x) { return image.pixel(static_cast<int>(x * 2), y) & 0xFFFFFF; };
            const double ring = FormSwitch::ringWidth / 2.0;
            const double gap = FormSwitch::ringWidth + FormSwitch::ringGap / 2.0;
            const double capsule = FormSwitch::ringMargin + 2;
            EXPECT_GE(corla::WCAG::contrast(at(ring), at(gap)), 3.0) << std::hex << at(ring) << " " << at(gap);
            if (on) {
                EXPECT_GE(corla::WCAG::contrast(at(gap), at(capsule)), 3.0) << std::hex << at(gap) << " " << at(capsule);
            }
            toggle.clearFocus();
        }
    }
}

} // namespace

namespace {

// What a switch's accessible object does for an assistive technology (voice control, switch
// access, a screen reader's own command) is what a click does: the setting behind it changes,
// the switch shows it, and the same action again changes it back. Qt's own object for a
// checkable button would only flip the drawn state.
TEST(FormSwitch, ItsAccessibleActionsChangeTheSettingAsAClickDoes)
{
    struct Case {
        const char* what;
        SettingsPane pane;
        std::function<FormSwitch&(SettingsView&)> find;
        std::function<bool(SettingsRig&)> setting;
    };
    const std::vector<Case> cases {
        { "Show in menu bar", SettingsPane::menuBarAndDock,
            [](SettingsView& v) -> FormSwitch& {
                return v.pane<MenuBarDockPane>(SettingsPane::menuBarAndDock)->menuBarSwitch();
            },
            [](SettingsRig& r) { return r.settings().showsMenuBarItem(); } },
        { "Show app icon", SettingsPane::menuBarAndDock,
            [](SettingsView& v) -> FormSwitch& {
                return v.pane<MenuBarDockPane>(SettingsPane::menuBarAndDock)->dockSwitch();
            },
            [](SettingsRig& r) { return r.settings().showsDockIcon(); } },
        { "Show desktop widget", SettingsPane::widget,
            [](SettingsView& v) -> FormSwitch& { return v.pane<WidgetPane>(SettingsPane::widget)->widgetSwitch(); },
            [](SettingsRig& r) { return r.settings().showsFloatingWidget(); } },
        { "Use demo data", SettingsPane::account,
            [](SettingsView& v) -> FormSwitch& { return v.pane<AccountPane>(SettingsPane::account)->demo().toggle(); },
            [](SettingsRig& r) { return r.settings().isDemoModeEnabled(); } },
        { "High alert", SettingsPane::alerts,
            [](SettingsView& v) -> FormSwitch& {
                return v.pane<AlertsPane>(SettingsPane::alerts)->rows().high->toggle();
            },
            [](SettingsRig& r) { return r.settings().alerts().isEnabled(CorlaEngine::GlucoseAlertKind::high); } },
    };
    for (const char* action : { "toggle", "press" }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + action);
            SettingsRig rig;
            rig.account.setSignedIn("ada@example.com", {});
            SettingsView& view = rig.make();
            view.setSelectedPane(c.pane);
            rig.settle();
            FormSwitch& toggle = c.find(view);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&toggle);
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
            QAccessibleActionInterface* actions = accessible->actionInterface();
            ASSERT_NE(actions, nullptr);
            const QString name = std::string_view(action) == "toggle" ? QAccessibleActionInterface::toggleAction()
                                                                      : QAccessibleActionInterface::pressAction();
            ASSERT_TRUE(actions->actionNames().contains(name)) << actions->actionNames().join(u',').toStdString();
            const bool before = c.setting(rig);
            for (const bool expected : { !before, before }) {
                actions->doAction(name);
                rig.settle();
                EXPECT_EQ(c.setting(rig), expected);
                EXPECT_EQ(toggle.isChecked(), expected);
                EXPECT_EQ(accessible->state().checked, expected);
            }
        }
    }
}

} // namespace
