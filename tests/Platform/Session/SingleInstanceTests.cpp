#include "Platform/Session/SingleInstance.h"

#include "TestSupport/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace Platform;

namespace {
const QString name = QStringLiteral("app.quarnel.brenlowe");
}

TEST(SingleInstance, TheFirstClaimOwnsTheNameAndAnOwnerThatNeverAnswersIsNotHandedTo)
{
    TestSupport::PrivateBus bus;
    ASSERT_TRUE(bus.isUp());
    EXPECT_EQ(objectPathForName(name), QStringLiteral("/app/quarnel/brenlowe"));

    SingleInstance first(bus.connect(QStringLiteral("first")), name, objectPathForName(name));
    EXPECT_EQ(first.claim(), SingleInstance::Outcome::primary);

    // An owner without the application object (not ours, or stuck): the request fails, the
    // claim is tried again for the hand-over time, then given up without running twice.
    QDBusConnection strangerBus = bus.connect(QStringLiteral("stranger"));
    const QString other = QStringLiteral("app.quarnel.other");
    ASSERT_TRUE(strangerBus.registerService(other));
    SingleInstance second(bus.connect(QStringLiteral("second")), other, objectPathForName(other));
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(second.claim(), SingleInstance::Outcome::unanswered);
    EXPECT_GE(std::chrono::steady_clock::now() - began, SingleInstance::handOverLimit);

    SingleInstance noBus(QDBusConnection(QStringLiteral("not connected")), name, objectPathForName(name));
    EXPECT_EQ(noBus.claim(), SingleInstance::Outcome::noBus);
}

TEST(SingleInstance, ALaunchWhileTheOwnerQuitsBecomesTheInstanceOnceTheNameIsFree)
{
    TestSupport::PrivateBus bus;
    ASSERT_TRUE(bus.isUp());
    const QString address = bus.address();

    // The quitting owner: holds the name without answering, and is gone 300 ms later.
    std::promise<void> owned;
    std::thread owner([&] {
        const QString connectionName = QStringLiteral("quitting owner");
        {
            QDBusConnection connection = QDBusConnection::connectToBus(address, connectionName);
            connection.interface()->registerService(name);
            owned.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        QDBusConnection::disconnectFromBus(connectionName);
    });
    owned.get_future().wait();

    SingleInstance launch(bus.connect(QStringLiteral("launch")), name, objectPathForName(name));
    EXPECT_EQ(launch.claim(), SingleInstance::Outcome::primary);
    owner.join();
}

// What another launch (or the desktop's quick action) asks of the owner arrives by name.
TEST(SingleInstance, TheOwnerHearsComeForwardAndActionsByName)
{
    TestSupport::PrivateBus bus;
    ASSERT_TRUE(bus.isUp());
    SingleInstance owner(bus.connect(QStringLiteral("owner")), name, objectPathForName(name));
    ASSERT_EQ(owner.claim(), SingleInstance::Outcome::primary);
    int activations = 0;
    QStringList actions;
    QObject::connect(&owner, &SingleInstance::activateRequested, &owner, [&] { ++activations; });
    QObject::connect(&owner, &SingleInstance::actionRequested, &owner, [&](const QString& a) { actions << a; });

    QDBusConnection other = bus.connect(QStringLiteral("other"));
    const auto send = [&](const QString& method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(name, objectPathForName(name),
                                                           QStringLiteral("org.freedesktop.Application"), method);
        call.setArguments(arguments);
        QDBusPendingCall pending = other.asyncCall(call);
        while (!pending.isFinished()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return pending.isError();
    };
    EXPECT_FALSE(send(QStringLiteral("Activate"), {QVariantMap{}}));
    EXPECT_FALSE(send(QStringLiteral("ActivateAction"), {QStringLiteral("refresh"), QVariantList{}, QVariantMap{}}));
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(actions, QStringList{QStringLiteral("refresh")});
}

// A launch while the owner quits must never hand over to a process about to exit: the
// quitting owner refuses to come forward and lets the name go, and the launch takes it.
TEST(SingleInstance, AnOwnerThatIsQuittingRefusesToComeForwardAndTheLaunchTakesOver)
{
    TestSupport::PrivateBus bus;
    ASSERT_TRUE(bus.isUp());
    QDBusConnection ownerBus = bus.connect(QStringLiteral("owner"));
    SingleInstance owner(ownerBus, name, objectPathForName(name));
    ASSERT_EQ(owner.claim(), SingleInstance::Outcome::primary);
    int activations = 0;
    QObject::connect(&owner, &SingleInstance::activateRequested, &owner, [&] { ++activations; });

    owner.beginQuitting();
    EXPECT_TRUE(owner.isQuitting());

    // A request that still reaches the owner (through its unique name, or queued before the
    // name went) is refused with the quitting error.
    QDBusConnection other = bus.connect(QStringLiteral("other"));
    QDBusMessage call = QDBusMessage::createMethodCall(ownerBus.baseService(), objectPathForName(name),
                                                       QStringLiteral("org.freedesktop.Application"),
                                                       QStringLiteral("Activate"));
    call << QVariantMap{};
    QDBusPendingCall pending = other.asyncCall(call);
    while (!pending.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(pending.isError());
    EXPECT_EQ(pending.error().name(), SingleInstance::quittingError);
    EXPECT_EQ(activations, 0) << "a quitting owner never comes forward";

    SingleInstance launch(bus.connect(QStringLiteral("launch")), name, objectPathForName(name));
    EXPECT_EQ(launch.claim(), SingleInstance::Outcome::primary) << "the name was let go";
}
