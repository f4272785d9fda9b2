#include "Platform/Notifications/DoNotDisturb.h"
#include "TestSupport/RunTask.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

namespace Platform {
namespace {

TEST(ApplicationNotificationSwitches, GnomeSettingsPathFollowsTheDesktopId)
{
    EXPECT_EQ(gnomeApplicationSettingsPath(QStringLiteral("app.quarnel.brenlowe")),
              "/org/gnome/desktop/notifications/application/app-quarnel-brenlowe/");
    EXPECT_EQ(gnomeApplicationSettingsPath(QStringLiteral("Org.Example_Two..Apps.desktop")),
              "/org/gnome/desktop/notifications/application/org-example-two-apps/");
}

TEST(ApplicationNotificationSwitches, ReadFromTheSettingsListing)
{
    const QByteArray listing = "org.gnome.desktop.notifications.application application-id ''\n"
                               "org.gnome.desktop.notifications.application enable false\n"
                               "org.gnome.desktop.notifications.application enable-sound-alerts true\n"
                               "org.gnome.desktop.notifications.application show-banners true\n";
    EXPECT_EQ(parseGnomeApplicationSettings(listing), (ApplicationNotificationSwitches{false, true}));
    EXPECT_EQ(parseGnomeApplicationSettings("org.gnome.desktop.notifications.application enable true\n"), std::nullopt)
        << "a switch missing: nothing is known";
    EXPECT_EQ(parseGnomeApplicationSettings("No such schema “org.gnome.desktop.notifications.application”\n"),
              std::nullopt);
}

// Through the real gsettings, on its in-memory backend: the switches are on until changed,
// and only GNOME is asked.
TEST(ApplicationNotificationSwitches, ReadThroughGsettingsOnGnomeOnly)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty()) {
        GTEST_SKIP() << "gsettings is not installed";
    }
    qputenv("GSETTINGS_BACKEND", "memory");
    const auto gnome = TestSupport::runTask(
        applicationNotificationSwitches(QStringLiteral("ubuntu:GNOME"), QStringLiteral("app.quarnel.brenlowe")));
    ASSERT_TRUE(gnome);
    EXPECT_EQ(*gnome, (ApplicationNotificationSwitches{true, true}));
    const auto kde = TestSupport::runTask(
        applicationNotificationSwitches(QStringLiteral("KDE"), QStringLiteral("app.quarnel.brenlowe")));
    ASSERT_TRUE(kde);
    EXPECT_EQ(*kde, std::nullopt);
}

} // namespace
} // namespace Platform
