/*
 * Drives the desktop notification center against a fake server on a private D-Bus, so real
 * messages travel both ways without touching the user's session. A posted alert goes out as a
 * Notify call and is recorded in the delivered-alerts file; the server's action and close signals
 * come back as responses through a callback. The server's ids tie the two directions together, and
 * the tests follow them through replacement, expiry, a relaunch and a change of server. Signals
 * arrive asynchronously, so tests wait for a visible effect before they compare.
 */
#include "QuarnelBrenlowe/AlertDelivery/Notifications/DesktopNotificationCenter.h"

#include "../Support/FakeNotificationServer.h"
#include "../Support/PrivateBus.h"
#include "../Support/Waiting.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDBusConnectionInterface>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace QuarnelBrenlowe {
namespace {

using namespace AlertDeliveryTests;
using Level = GlucoseAlert::InterruptionLevel;

// The id is fixed and only the body varies, so two alerts made here count as the same alert and
// the second is a repeat. The default body holds the characters that markup would misread.
GlucoseAlert urgentLow(const std::string& body = "54 mg/dL & falling <fast>")
{
    return GlucoseAlert("urgentLow.1800000000", GlucoseAlertKind::urgentLow, "Urgent low", body, std::nullopt,
                        std::nullopt, Level::critical, 1'800'000'000, 1'800'000'000, false, std::string("Ann Lee"));
}

// Includes "body-markup", which makes escaping necessary, and "actions", without which no buttons
// are sent.
const QStringList gnomeCaps{"actions", "body", "body-markup", "icon-static", "persistence", "sound"};

class DesktopNotificationCenterTest : public ::testing::Test {
protected:
    // Runs here rather than in a constructor because the fatal assertions need a function that
    // returns nothing. The server must own its name before a test creates a center.
    void SetUp() override
    {
        ASSERT_TRUE(bus.failure().isEmpty()) << bus.failure().toStdString();
        server = std::make_unique<FakeNotificationServer>(bus.connect("server"), gnomeCaps);
        ASSERT_TRUE(server->claim());
    }

    // Builds a center on the fixture's folder and connection. Calling it again gives what a
    // relaunched application would see: the same file and the same server, but no memory of its
    // own.
    std::unique_ptr<DesktopNotificationCenter> makeCenter()
    {
        DesktopNotificationCenter::Options options;
        options.deliveredFile = folder.path() + QStringLiteral("/state/Delivered Alerts.json");
        // Answers "unknown", so do-not-disturb can come only from the server in these tests.
        options.desktopDoNotDisturb = []() -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
        // Reads the fixture member when it is called, so a test can change the switches after the
        // center has been built.
        options.applicationSwitches = [this]() -> QCoro::Task<std::optional<Platform::ApplicationNotificationSwitches>> {
            co_return switches;
        };
        auto center = std::make_unique<DesktopNotificationCenter>(client, options);
        // Only urgent low is registered; its category supplies the title of the snooze button that
        // the posting test expects.
        center->setCategories({AlertNotifications::category(GlucoseAlertKind::urgentLow, AlertConfiguration::standard,
                                                            QLocale(QStringLiteral("en_US")))});
        center->onResponse = [this](const NotificationResponse& r) { responses.push_back(r); };
        return center;
    }

    bool post(DesktopNotificationCenter& center, const GlucoseAlert& alert)
    {
        // Content is made for a server that shows and sounds alerts with do-not-disturb off; a
        // critical alert still asks for silence.
        const auto result = TestSupport::runTask(
            center.add({alert.id, AlertNotifications::content(alert, AlertDelivery::fromServer(true, true, true, true, false))}));
        // Both layers must hold: the task brought back a result, and that result is a value and
        // not an error.
        return result && result->has_value();
    }

    // Declared before the connection made from it, since members are initialized in this order and
    // destroyed in reverse.
    PrivateBus bus;
    TestSupport::TemporaryFolder folder;
    QDBusConnection client = bus.connect("client");
    std::unique_ptr<FakeNotificationServer> server;
    std::vector<NotificationResponse> responses;
    std::optional<Platform::ApplicationNotificationSwitches> switches;
};

TEST_F(DesktopNotificationCenterTest, PostsWithByteUrgencyDesktopEntrySnoozeActionAndEscapedBody)
{
    auto center = makeCenter();
    const auto delivery = TestSupport::runTask(center->delivery());
    ASSERT_TRUE(delivery);
    // The last value stays empty because neither the callback nor a server without "inhibitions"
    // can tell about do-not-disturb.
    EXPECT_EQ(*delivery, AlertDelivery::fromServer(true, true, true, true, std::nullopt));
    EXPECT_TRUE(delivery->showsAlertsVisibly());

    ASSERT_TRUE(post(*center, urgentLow()));
    ASSERT_EQ(server->notified.size(), 1u);
    const auto& n = server->notified[0];
    EXPECT_EQ(n.appName, "Quarnel Brenlowe");
    EXPECT_EQ(n.replacesID, 0u);
    EXPECT_EQ(n.summary, "Urgent low");
    // The person's name becomes the first line of the body, and the three special characters are
    // escaped because this server reads markup.
    EXPECT_EQ(n.body, "Ann Lee\n54 mg/dL &amp; falling &lt;fast&gt;");
    // The protocol sends actions as a flat list of key and label in turn; the keys are what comes
    // back in a response.
    EXPECT_EQ(n.actions, (QStringList{"default", "Open", "snooze", "Snooze for 15 minutes"}));
    ASSERT_TRUE(n.hints.contains("urgency"));
    // The notification specification defines urgency as a byte, and 2 as critical. The type is
    // checked apart from the value because a conversion would hide an int sent in its place.
    EXPECT_EQ(n.hints["urgency"].metaType(), QMetaType::fromType<uchar>());
    EXPECT_EQ(n.hints["urgency"].value<uchar>(), 2);
    EXPECT_EQ(n.hints["desktop-entry"].toString(), "app.quarnel.brenlowe");
    EXPECT_TRUE(n.hints["suppress-sound"].toBool()); // the alarm rings instead

    // The file of delivered alerts is owner-only.
    const QFileInfo file(folder.path() + QStringLiteral("/state/Delivered Alerts.json"));
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions{});
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & (QFileDevice::ExeOther | QFileDevice::ReadOther),
              QFileDevice::Permissions{});
}

TEST_F(DesktopNotificationCenterTest, PlainBodyWhenTheServerDoesNotReadMarkupAndNoActionsWhenItHasNone)
{
    // Changed before the center exists, so it is in place whenever the center asks. Without
    // "body-markup" the "<" must go out as it is, or users would read "&lt;".
    server->capabilities = {"body"};
    auto center = makeCenter();
    ASSERT_TRUE(post(*center, urgentLow("a < b")));
    ASSERT_EQ(server->notified.size(), 1u);
    EXPECT_EQ(server->notified[0].body, "Ann Lee\na < b");
    EXPECT_TRUE(server->notified[0].actions.isEmpty());
}

TEST_F(DesktopNotificationCenterTest, RepeatReplacesInPlaceAndWithdrawalClosesIt)
{
    auto center = makeCenter();
    ASSERT_TRUE(post(*center, urgentLow()));
    ASSERT_TRUE(post(*center, urgentLow("52 mg/dL")));
    ASSERT_EQ(server->notified.size(), 2u);
    // The second post names the first one's id, so the server updates the existing notification
    // and does not stack another.
    EXPECT_EQ(server->notified[1].replacesID, server->notified[0].id);

    center->removeDelivered("urgentLow.1800000000");
    // Withdrawal returns without a result to wait on, so the test watches for the close call to
    // reach the server.
    ASSERT_TRUE(waitUntil([&] { return !server->closedByCall.empty(); }));
    EXPECT_EQ(server->closedByCall, std::vector<quint32>{server->notified[0].id});
    // Our own close is no answer from the user.
    TestSupport::processEvents(10);
    EXPECT_TRUE(responses.empty());
    // The center's own record has to go too, or a later run would find an alert that is no longer
    // shown.
    EXPECT_TRUE(TestSupport::runTask(center->delivered())->empty());
}

TEST_F(DesktopNotificationCenterTest, ActionsAndClosesBecomeResponses)
{
    auto center = makeCenter();
    ASSERT_TRUE(post(*center, urgentLow()));
    const quint32 id = server->notified[0].id;

    // Snooze, then the close that follows an action: one response, no dismissal.
    server->invokeAction(id, "snooze");
    // In the notification specification reason 2 is a dismissal by the user and reason 1 an
    // expiry. Here the close only follows the action, so it must not count as a second answer.
    server->close(id, 2);
    ASSERT_TRUE(waitUntil([&] { return !responses.empty(); }));
    TestSupport::processEvents(10);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].action, "snooze");
    EXPECT_EQ(responses[0].alertID, "urgentLow.1800000000");
    EXPECT_EQ(responses[0].snoozeKind, GlucoseAlertKind::urgentLow);

    // Expiry is no answer; a dismissal is.
    ASSERT_TRUE(post(*center, urgentLow()));
    const quint32 second = server->notified.back().id;
    server->close(second, 1);
    const DeliveredAlertsFile file(folder.path() + QStringLiteral("/state/Delivered Alerts.json"));
    // Expiry sends no response, so the stored file is what can be watched. The server id turns to
    // 0 once the close has been handled, and posting before that could still name the old id.
    ASSERT_TRUE(waitUntil([&] { return file.read().entries["urgentLow.1800000000"].serverID == 0; }));
    ASSERT_TRUE(post(*center, urgentLow()));
    const quint32 third = server->notified.back().id;
    EXPECT_EQ(server->notified.back().replacesID, 0u); // the expired id is not reused
    server->close(third, 2);
    ASSERT_TRUE(waitUntil([&] { return responses.size() == 2; }));
    EXPECT_EQ(responses[1].action, "dismiss");
    EXPECT_EQ(responses[1].alertID, "urgentLow.1800000000");
}

TEST_F(DesktopNotificationCenterTest, IgnoresSignalsFromOtherSendersAndForIdsItWasNotGiven)
{
    auto center = makeCenter();
    ASSERT_TRUE(post(*center, urgentLow()));
    const quint32 id = server->notified[0].id;

    QDBusConnection spoofer = bus.connect("spoofer");
    // Another connection sends the right signal with the right id, so only the sender can give it
    // away.
    emitAs(spoofer, "ActionInvoked", {id, QStringLiteral("snooze")});
    emitAs(spoofer, "NotificationClosed", {id, 2u});
    // A blocking call on the same connection: the bus handles a connection's messages in order, so
    // its reply shows the signals were already passed on.
    spoofer.interface()->isServiceRegistered("org.freedesktop.Notifications"); // the spoof has left
    server->invokeAction(id + 100, "snooze"); // not ours
    server->invokeAction(id, "default");      // the marker that everything before has arrived
    ASSERT_TRUE(waitUntil([&] { return !responses.empty(); }));
    TestSupport::processEvents(10);
    // Had a spoofed or foreign signal been accepted, it would have come first or raised the count.
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].action, "default");
}

TEST_F(DesktopNotificationCenterTest, ARelaunchFindsTheDeliveredAlertAndKeepsReplacingIt)
{
    {
        // This center is gone at the end of the block while the server keeps running, as when only
        // the application restarts.
        auto first = makeCenter();
        ASSERT_TRUE(post(*first, urgentLow()));
    }
    auto center = makeCenter();
    const auto delivered = TestSupport::runTask(center->delivered());
    ASSERT_TRUE(delivered);
    ASSERT_EQ(delivered->size(), 1u);
    // The alert is rebuilt from the JSON in the file; equality shows that no field was lost on the
    // way.
    const auto alert = AlertNotifications::alert((*delivered)[0].alertJSON);
    ASSERT_TRUE(alert);
    EXPECT_EQ(*alert, urgentLow());

    // The same server still shows it: its answers are accepted and a repeat replaces it.
    server->invokeAction(server->notified[0].id, "default");
    ASSERT_TRUE(waitUntil([&] { return !responses.empty(); }));
    ASSERT_TRUE(post(*center, urgentLow()));
    EXPECT_EQ(server->notified.back().replacesID, server->notified[0].id);
}

TEST_F(DesktopNotificationCenterTest, AServerThatVanishesAndReturnsIsANewServer)
{
    auto center = makeCenter();
    int changes = 0;
    center->onServerChange = [&] { ++changes; };
    ASSERT_TRUE(post(*center, urgentLow()));
    const quint32 old = server->notified[0].id;

    server->release();
    ASSERT_TRUE(waitUntil([&] { return changes >= 1; }));
    const auto gone = TestSupport::runTask(center->delivery());
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->permission, AlertDelivery::Permission::denied);
    EXPECT_FALSE(gone->showsAlertsVisibly());
    // With no server the task must still finish and give an error value, so the caller can react
    // to the failure.
    const auto failed = TestSupport::runTask(center->add({"x", AlertNotifications::content(urgentLow(), std::nullopt)}));
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->has_value());

    // A separate connection has its own unique bus name, which sets this server apart although it
    // claims the same well-known name.
    auto returned = std::make_unique<FakeNotificationServer>(bus.connect("server2"), gnomeCaps);
    ASSERT_TRUE(returned->claim());
    ASSERT_TRUE(waitUntil([&] { return changes >= 2; }));
    // Sent before the genuine action below, so if it were accepted the single expected response
    // would not be "default".
    returned->invokeAction(old, "snooze"); // an id of the old server means nothing here
    ASSERT_TRUE(post(*center, urgentLow()));
    // The stored id belongs to the server that left; 0 asks for a new notification.
    EXPECT_EQ(returned->notified.back().replacesID, 0u);
    returned->invokeAction(returned->notified.back().id, "default");
    ASSERT_TRUE(waitUntil([&] { return !responses.empty(); }));
    TestSupport::processEvents(10);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].action, "default");
}

// Notifications or their sounds switched off for this application in the desktop's
// settings: the server still answers, but alerts can't be counted on to show or sound.
TEST_F(DesktopNotificationCenterTest, TheApplicationsOwnSwitchesHideOrSilenceItsAlerts)
{
    auto center = makeCenter();
    // Only showing is switched off. The permission stays allowed, so what changes is the
    // visibility and not the server's state.
    switches = Platform::ApplicationNotificationSwitches{false, true};
    auto off = TestSupport::runTask(center->delivery());
    ASSERT_TRUE(off);
    EXPECT_EQ(off->permission, AlertDelivery::Permission::allowed);
    EXPECT_FALSE(off->showsAlertsVisibly());
    EXPECT_TRUE(off->playsSound);

    // The reverse case: still shown, but with its sound off, which must not count as hidden.
    switches = Platform::ApplicationNotificationSwitches{true, false};
    auto quiet = TestSupport::runTask(center->delivery());
    ASSERT_TRUE(quiet);
    EXPECT_TRUE(quiet->showsAlertsVisibly());
    EXPECT_FALSE(quiet->playsSound);
}

TEST_F(DesktopNotificationCenterTest, InhibitedServerMeansDoNotDisturb)
{
    // The capability announces that the server has an inhibited property, and the next line sets
    // it; the test sets both before the center is made.
    server->capabilities << "inhibitions";
    server->inhibitedValue = true;
    auto center = makeCenter();
    const auto delivery = TestSupport::runTask(center->delivery());
    ASSERT_TRUE(delivery);
    // The value comes from the server, because the fixture's desktop callback gives none.
    EXPECT_EQ(delivery->doNotDisturb, true);
    EXPECT_TRUE(delivery->showsAlertsVisibly());
    EXPECT_FALSE(delivery->breaksThroughFocus);
    EXPECT_TRUE(delivery->playsSound) << "the alert's own chime stands in for the held-back sound";
}

} // namespace
} // namespace QuarnelBrenlowe
