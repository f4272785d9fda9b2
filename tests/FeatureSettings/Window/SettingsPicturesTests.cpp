/*
 * Draws a table of settings scenes, each in light and in dark, and makes a few coarse checks on
 * the pixels before passing the picture on to be kept. Each scene names a pane and a function that
 * prepares the rig's account, store, settings or permission before the view is built. There is no
 * comparison with stored pictures, so a change in layout inside the panes does not fail here.
 */
#include "FeatureSettings/support/SettingsRig.h"

using namespace FeatureSettings;
using namespace FeatureSettingsTests;
using corla::CorlaError;

namespace {

/// Every pane of the settings window drawn at 2× in light and dark. With QB_SETTINGS_PNG_DIR
/// set, the pictures are kept there as "settings-<scene>-<light|dark>@2x.png".
struct Scene {
    const char* name;
    SettingsPane pane;
    // Runs before the view is made, so the panes are built over the finished state and need not
    // react to changes.
    std::function<void(SettingsRig&)> prepare;
};

// Puts the people in the account and gives the store a feed dated 60 seconds before the tests'
// reference time.
void signedIn(SettingsRig& rig, std::vector<corla::Patient> people)
{
    rig.account.setSignedIn("carer@example.org", std::move(people));
    rig.store().applyFeed(StoreTest::feed(StoreTest::t0 - 60));
}

TEST(SettingsPictures, EveryPaneInLightAndDark)
{
    const std::vector<Scene> scenes{
        {"general", SettingsPane::general, [](SettingsRig&) {}},
        {"account-sign-in", SettingsPane::account, [](SettingsRig&) {}},
        {"account-sign-in-servers", SettingsPane::account,
         [](SettingsRig& rig) { rig.account.setServers({{"global", "Worldwide"}, {"russia", "Russia"}, {"china", "China"}}); }},
        {"account-signed-in", SettingsPane::account,
         [](SettingsRig& rig) { signedIn(rig, {person("person-a", "Ada", "Lovelace")}); }},
        {"account-two-people-attention", SettingsPane::account,
         [](SettingsRig& rig) {
             signedIn(rig, {person("person-a", "Ada", "Lovelace"), person("p2", "Juniper", "Marlow")});
             rig.account.suggestion = "Open LibreLinkUp on your phone and accept the new terms.";
             // Recorded after signedIn has applied its feed, so the failure is the store's latest
             // event when the pane is drawn.
             rig.store().recordFailure(CorlaError::termsAcceptanceRequired());
         }},
        {"account-demo", SettingsPane::account, [](SettingsRig& rig) { rig.settings().setDemoModeEnabled(true); }},
        {"alerts", SettingsPane::alerts, [](SettingsRig&) {}},
        {"alerts-notices-mmol", SettingsPane::alerts,
         [](SettingsRig& rig) {
             rig.permission = NotificationPermission::preview(NotificationPermission::Status::denied);
             rig.settings().setDemoModeEnabled(true);
             rig.settings().setUnitPreference(corla::GlucoseUnitPreference::mmolL);
             auto alerts = rig.settings().alerts();
             alerts.urgentLow.isEnabled = false;
             alerts.fallingFast.isEnabled = true;
             rig.settings().setAlerts(alerts);
         }},
        {"menubar-dock", SettingsPane::menuBarAndDock, [](SettingsRig&) {}},
        {"widget", SettingsPane::widget, [](SettingsRig&) {}},
        {"about", SettingsPane::about, [](SettingsRig&) {}},
    };
    for (const Scene& scene : scenes) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(scene.name) + (dark ? " dark" : " light"));
            // A new rig for each picture keeps one scene's settings, such as demo mode or mmol/L,
            // out of the next.
            SettingsRig rig;
            scene.prepare(rig);
            rig.make(dark);
            rig.view->setSelectedPane(scene.pane);
            const QImage image = rig.picture();
            ASSERT_EQ(image.width(), 1120) << "560 points at 2×";
            EXPECT_EQ(qAlpha(image.pixel(2, 2)), 255) << "the window's background fills it";
            // Samples the left edge near the bottom. Lightness runs from 0 to 255 and is split at
            // 128, so a light background in the dark run fails, and so does a dark one in the
            // light run.
            EXPECT_EQ(QColor(image.pixel(2, image.height() - 3)).lightness() < 128, dark);
            keepPicture(image, QStringLiteral("settings-%1-%2").arg(QString::fromLatin1(scene.name),
                                                                     dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
    }
}

} // namespace
