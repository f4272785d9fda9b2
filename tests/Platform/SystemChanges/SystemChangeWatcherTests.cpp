/*
 * Starts a dbus-daemon, plays the system services on one connection and lets a SystemChangeWatcher
 * listen on another. Signals are sent by hand, two that should be reported and two that should
 * not, and counters on the watcher's own signals show which got through. Nothing arrives until the
 * event loop runs, which waitFor takes care of.
 */
#include "Platform/SystemChanges/SystemChangeWatcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>

namespace {

// Handles events until the condition holds, for about five seconds at most. The condition is
// tested first, so one that already holds succeeds at once.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

// A fake logind and timedate1 on a bus of our own: waking and a new time zone are reported;
// going to sleep and other services' property changes are not.
TEST(SystemChangeWatcher, ReportsWakeAndTimeSettings)
{
    QProcess daemon;
    // Without forking the daemon stays our child, so terminate() below reaches it; its address is
    // printed to standard output, where it is read as one line.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(daemon.waitForStarted(5000) && waitFor([&] { return daemon.canReadLine(); }));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    {
        // The inner scope ends the watcher and these connection objects before the named
        // connections are closed.
        QDBusConnection watcherBus = QDBusConnection::connectToBus(address, QStringLiteral("watcher"));
        QDBusConnection services = QDBusConnection::connectToBus(address, QStringLiteral("services"));
        // The sender must own the service names, since a subscription by service name matches the
        // owner's signals.
        ASSERT_TRUE(services.registerService(QStringLiteral("org.freedesktop.login1")));
        ASSERT_TRUE(services.registerService(QStringLiteral("org.freedesktop.timedate1")));

        Platform::SystemChangeWatcher watcher(watcherBus);
        int woke = 0;
        int time = 0;
        QObject::connect(&watcher, &Platform::SystemChangeWatcher::woke, [&] { ++woke; });
        QObject::connect(&watcher, &Platform::SystemChangeWatcher::timeSettingsChanged, [&] { ++time; });
        QCoreApplication::processEvents();

        const auto sleep = [&](bool value) {
            QDBusMessage m = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
            m << value;
            services.send(m);
        };
        // The first argument names the interface whose properties changed, and it is the one thing
        // that differs between the two calls below.
        const auto properties = [&](const QString& interface) {
            QDBusMessage m = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/timedate1"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
            m << interface << QVariantMap{{QStringLiteral("Timezone"), QStringLiteral("Europe/Paris")}} << QStringList{};
            services.send(m);
        };
        sleep(true);
        sleep(false);
        properties(QStringLiteral("org.example.Other"));
        properties(QStringLiteral("org.freedesktop.timedate1"));
        ASSERT_TRUE(waitFor([&] { return woke == 1 && time == 1; }));
        // Gives the signals that should be ignored a chance to show up as a second count.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        EXPECT_EQ(woke, 1);
        EXPECT_EQ(time, 1);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
    QDBusConnection::disconnectFromBus(QStringLiteral("services"));
    daemon.terminate();
    daemon.waitForFinished(5000);
}
