#include "Platform/Session/LogindPowerEvents.h"

#include "TestSupport/PrivateBus.h"

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

using namespace Platform;
using TestSupport::waitUntil;

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");

/// logind's manager on a private bus standing in for the system bus: hands out delay locks
/// as the write end of a pipe and keeps the read end, so the test sees when every copy of
/// the lock is closed.
class FakeLogind final : public QDBusVirtualObject {
public:
    struct Lock {
        QString what;
        QString mode;
        int readEnd = -1;
    };
    std::vector<Lock> locks;

    ~FakeLogind() override
    {
        for (const Lock& lock : locks) {
            ::close(lock.readEnd);
        }
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("Inhibit")) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no")));
            return true;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            return false;
        }
        const QVariantList args = message.arguments();
        locks.push_back({args.value(0).toString(), args.value(3).toString(), fds[0]});
        connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]))));
        ::close(fds[1]);
        return true;
    }

    /// True while someone still holds the lock's write end.
    bool isHeld(std::size_t index) const
    {
        pollfd p{locks.at(index).readEnd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }
};

void emitSignal(QDBusConnection& connection, const QString& name, bool start)
{
    QDBusMessage signal = QDBusMessage::createSignal(managerPath, managerInterface, name);
    signal << start;
    connection.send(signal);
}

struct LogindFixture : ::testing::Test {
    TestSupport::PrivateBus bus;
    FakeLogind logind;
    QDBusConnection owner = bus.connect(QStringLiteral("logind"));
    QDBusConnection app = bus.connect(QStringLiteral("app"));
    QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));

    void SetUp() override
    {
        ASSERT_TRUE(bus.isUp());
        ASSERT_TRUE(owner.registerVirtualObject(managerPath, &logind));
        ASSERT_TRUE(owner.registerService(login1));
    }
};

} // namespace

TEST_F(LogindFixture, SleepWaitsForTheHandlersThenReleasesTheDelayAndTakesItAgainAfterWake)
{
    LogindPowerEvents events(app);
    ASSERT_TRUE(waitUntil([&] { return events.holdsDelay(); }));
    ASSERT_EQ(logind.locks.size(), 1u);
    EXPECT_EQ(logind.locks[0].what, QStringLiteral("sleep:shutdown"));
    EXPECT_EQ(logind.locks[0].mode, QStringLiteral("delay"));
    EXPECT_TRUE(logind.isHeld(0));

    bool heldWhileHandling = false;
    int sleeps = 0;
    int wakes = 0;
    QObject::connect(&events, &PowerEvents::aboutToSleep, [&] {
        ++sleeps;
        heldWhileHandling = logind.isHeld(0);
    });
    QObject::connect(&events, &PowerEvents::resumed, [&] { ++wakes; });

    emitSignal(owner, QStringLiteral("PrepareForSleep"), true);
    ASSERT_TRUE(waitUntil([&] { return sleeps == 1; }));
    EXPECT_TRUE(heldWhileHandling) << "the computer must not sleep before the history is written";
    EXPECT_FALSE(events.holdsDelay());
    EXPECT_TRUE(waitUntil([&] { return !logind.isHeld(0); })) << "the lock must go once the handlers are done";

    emitSignal(owner, QStringLiteral("PrepareForSleep"), false);
    ASSERT_TRUE(waitUntil([&] { return wakes == 1 && events.holdsDelay(); }));
    ASSERT_EQ(logind.locks.size(), 2u);
    EXPECT_TRUE(logind.isHeld(1));
}

TEST_F(LogindFixture, ShutDownIsReportedAndOnlyLogindIsBelieved)
{
    LogindPowerEvents events(app);
    ASSERT_TRUE(waitUntil([&] { return events.holdsDelay(); }));
    int sleeps = 0;
    int shutdowns = 0;
    QObject::connect(&events, &PowerEvents::aboutToSleep, [&] { ++sleeps; });
    QObject::connect(&events, &PowerEvents::aboutToShutDown, [&] { ++shutdowns; });

    // Another program on the bus sends the same signals: ignored.
    emitSignal(stranger, QStringLiteral("PrepareForSleep"), true);
    emitSignal(stranger, QStringLiteral("PrepareForShutdown"), true);
    // Then logind itself: the sleep signal goes after the stranger's on the same bus, so once
    // it has arrived the stranger's would have too.
    emitSignal(owner, QStringLiteral("PrepareForShutdown"), true);
    ASSERT_TRUE(waitUntil([&] { return shutdowns >= 1; }));
    // The shut-down keeps the lock: it goes with the process, after the quit path.
    EXPECT_TRUE(events.holdsDelay());
    EXPECT_TRUE(logind.isHeld(0));
    emitSignal(owner, QStringLiteral("PrepareForSleep"), true);
    ASSERT_TRUE(waitUntil([&] { return sleeps >= 1; }));
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(sleeps, 1);
}

TEST_F(LogindFixture, WithoutLogindNothingIsHeldAndNothingBreaks)
{
    owner.unregisterService(login1);
    LogindPowerEvents events(app);
    bool answered = false;
    QObject::connect(&events, &LogindPowerEvents::delayRequestFinished, [&] { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_FALSE(events.holdsDelay());
}
