/*
 * Checks how an application's own notification switches are read from GNOME. A desktop id is
 * turned into a settings path, a `gsettings` listing is parsed into two switches, and the
 * asynchronous reader is run against the real tool. An empty optional means that nothing is known,
 * which differs from a switch that is off.
 */
#include "Platform/Notifications/DoNotDisturb.h"
#include "TestSupport/RunTask.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace Platform {
namespace {

TEST(ApplicationNotificationSwitches, GnomeSettingsPathFollowsTheDesktopId)
{
    EXPECT_EQ(gnomeApplicationSettingsPath(QStringLiteral("app.quarnel.brenlowe")),
              "/org/gnome/desktop/notifications/application/app-quarnel-brenlowe/");
    // Letters are lowered, the underscore and the run of two dots each become a single hyphen, and
    // the `.desktop` ending is dropped before the path is built.
    EXPECT_EQ(gnomeApplicationSettingsPath(QStringLiteral("Org.Example_Two..Apps.desktop")),
              "/org/gnome/desktop/notifications/application/org-example-two-apps/");
}

TEST(ApplicationNotificationSwitches, ReadFromTheSettingsListing)
{
    // Only `enable` and `show-banners` count, in that order in the result: false and true here.
    // The id and the sound switch are passed over.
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

/// Whether gsettings runs and knows GNOME's per-application notification schema (it comes with
/// gsettings-desktop-schemas, not with gsettings itself).
bool gnomeApplicationSchemaInstalled()
{
    QProcess process;
    process.start(QStringLiteral("gsettings"), {QStringLiteral("list-relocatable-schemas")});
    // The wait also returns false when the program could not be started, so a machine without
    // `gsettings` ends here too.
    if (!process.waitForFinished(10'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return false;
    }
    // Splitting into lines makes this a whole-line match; a longer schema name that merely
    // contains this one does not count.
    return process.readAllStandardOutput().split('\n').contains("org.gnome.desktop.notifications.application");
}

// Through the real gsettings, on its in-memory backend: the switches are on until changed,
// and only GNOME is asked.
TEST(ApplicationNotificationSwitches, ReadThroughGsettingsOnGnomeOnly)
{
    // The child process inherits this variable, so it must be set before the first read; otherwise
    // the user's stored settings would decide the result.
    qputenv("GSETTINGS_BACKEND", "memory");
    // The result is an optional within an optional: the outer one says that the task finished in
    // time, the inner one whether the switches are known.
    const auto kde = TestSupport::runTask(
        applicationNotificationSwitches(QStringLiteral("KDE"), QStringLiteral("app.quarnel.brenlowe")));
    ASSERT_TRUE(kde);
    EXPECT_EQ(*kde, std::nullopt);

    if (!gnomeApplicationSchemaInstalled()) {
        GTEST_SKIP() << "gsettings or its schema org.gnome.desktop.notifications.application "
                        "(package gsettings-desktop-schemas) is not installed";
    }
    // The desktop name may be a colon-separated list, and GNOME must be found in it even when it
    // is not the first entry.
    const auto gnome = TestSupport::runTask(
        applicationNotificationSwitches(QStringLiteral("ubuntu:GNOME"), QStringLiteral("app.quarnel.brenlowe")));
    ASSERT_TRUE(gnome);
    EXPECT_EQ(*gnome, (ApplicationNotificationSwitches{true, true}));
}

} // namespace
} // namespace Platform
