/*
 * Checks how the notification permission is learnt, requested and turned into a settings program
 * to open. The permission object gets its reading, requesting and opening as functions, so the
 * tests supply their own and watch which status is stored and when the change signal fires.
 * Choosing the settings program is tested as a pure function of the desktop name and a program
 * lookup. The last test needs a private session bus, on which it claims and releases the
 * notification server's name.
 */
#include "FeatureSettings/Notifications/DesktopNotifications.h"

#include "LibreLinkUp/support/PrivateSecretService.h"
#include "TestSupport/RunTask.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include "FeatureSettings/support/TestEvents.h"
#include <gtest/gtest.h>

using namespace FeatureSettings;
using Status = NotificationPermission::Status;

TEST(NotificationPermission, APreviewKeepsItsStatusAndOpensNothing)
{
    auto permission = NotificationPermission::preview(Status::denied);
    FeatureSettingsTests::SignalCounter spy(permission.get(), &NotificationPermission::statusChanged);
    EXPECT_TRUE(TestSupport::runTask(permission->requestAuthorization()));
    EXPECT_TRUE(TestSupport::runTask(permission->refresh()));
    EXPECT_EQ(permission->status(), Status::denied);
    EXPECT_EQ(spy.count(), 0) << "learning the status already stored tells nobody";
    EXPECT_FALSE(permission->canOpenSystemSettings());
    // Nothing is asserted afterwards: with nothing to open, the call just has to return.
    permission->openSystemSettings();
}

TEST(NotificationPermission, RefreshAndRequestStoreWhatTheirFunctionsLearn)
{
    int opened = 0;
    Status next = Status::notDetermined;
    // A coroutine lambda reaches its captures through the closure object, so the closure and
    // `next` must both live until the task has finished. Capturing by reference lets a test change
    // what the next refresh learns.
    auto read = [&next]() -> QCoro::Task<Status> { co_return next; };
    NotificationPermission permission(Status::unknown, read, [&]() -> QCoro::Task<Status> { co_return Status::allowed; },
                                      [&] { ++opened; });
    FeatureSettingsTests::SignalCounter spy(&permission, &NotificationPermission::statusChanged);
    EXPECT_TRUE(TestSupport::runTask(permission.refresh()));
    EXPECT_EQ(permission.status(), Status::notDetermined);
    EXPECT_TRUE(TestSupport::runTask(permission.requestAuthorization()));
    EXPECT_EQ(permission.status(), Status::allowed);
    // One signal for unknown to notDetermined by the refresh, and one for notDetermined to allowed
    // by the request.
    EXPECT_EQ(spy.count(), 2);
    ASSERT_TRUE(permission.canOpenSystemSettings());
    permission.openSystemSettings();
    EXPECT_EQ(opened, 1);
}

TEST(NotificationSettingsCommand, EachDesktopOpensItsOwnSettingsWithFixedArguments)
{
    const auto installed = [](std::initializer_list<const char*> programs) {
        QStringList list;
        for (const char* p : programs) {
            list << QString::fromLatin1(p);
        }
        return [list](const QString& name) { return list.contains(name) ? QStringLiteral("/usr/bin/") + name : QString(); };
    };
    struct Case {
        const char* desktop;
        std::function<QString(const QString&)> find;
        std::optional<NotificationSettingsCommand> expected;
    };
    // The desktop name may be a colon-separated list, as in "ubuntu:GNOME". An entry has to match
    // as a whole, so text that merely begins with GNOME selects nothing. A desktop is also not
    // given another one's program: XFCE with only gnome-control-center installed yields no
    // command.
    const std::vector<Case> cases{
        {"GNOME", installed({"gnome-control-center"}),
         NotificationSettingsCommand{"/usr/bin/gnome-control-center", {"notifications"}}},
        {"ubuntu:GNOME", installed({"gnome-control-center"}),
         NotificationSettingsCommand{"/usr/bin/gnome-control-center", {"notifications"}}},
        {"KDE", installed({"systemsettings5"}),
         NotificationSettingsCommand{"/usr/bin/systemsettings5", {"kcm_notifications"}}},
        {"XFCE", installed({"xfce4-notifyd-config", "gnome-control-center"}),
         NotificationSettingsCommand{"/usr/bin/xfce4-notifyd-config", {}}},
        {"XFCE", installed({"gnome-control-center"}), std::nullopt},
        {"", installed({"gnome-control-center"}), std::nullopt},
        {"GNOME; rm -rf ~", installed({"gnome-control-center"}), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(notificationSettingsCommand(QString::fromLatin1(c.desktop), c.find), c.expected) << c.desktop;
    }
}

// A notification server on the session bus means notifications can be shown.
TEST(NotificationServerStatus, FollowsWhetherAServerOwnsTheNameOnTheBus)
{
    QB_REQUIRE_SECRET_SERVICE(); // its private session bus
    // Read after the macro above, which provides the private bus this address has to point to.
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    // Two separately named connections act as two clients, so the observer sees a name owned by
    // someone else, as the application would.
    QDBusConnection observer = QDBusConnection::connectToBus(address, QStringLiteral("fs-observer"));
    QDBusConnection server = QDBusConnection::connectToBus(address, QStringLiteral("fs-server"));
    ASSERT_TRUE(observer.isConnected() && server.isConnected());

    auto status = TestSupport::runTask(notificationServerStatus(observer));
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, Status::denied) << "no server, none to start";

    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
    status = TestSupport::runTask(notificationServerStatus(observer));
    EXPECT_EQ(status, Status::allowed);
    server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));

    // A connection name that was never opened gives a disconnected object. The bus cannot be asked
    // then, so the answer is unknown and not denied.
    EXPECT_EQ(TestSupport::runTask(notificationServerStatus(QDBusConnection(QStringLiteral("not-connected")))),
              Status::unknown);
    // Named connections are kept for the whole process, and opening one under a name still in use
    // would return the old connection, so both are dropped here.
    QDBusConnection::disconnectFromBus(QStringLiteral("fs-observer"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fs-server"));
}
