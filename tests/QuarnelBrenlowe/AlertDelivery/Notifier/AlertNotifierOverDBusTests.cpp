// The notifier over the real notification protocol: a fake org.freedesktop.Notifications server
// on a private bus, as GNOME (plays the sound hint), xfce4-notifyd (plays none) or a desktop
// service that hangs.
#include "QuarnelBrenlowe/AlertNotifier.h"

#include "QuarnelBrenlowe/AlertDelivery/Notifications/DesktopNotificationCenter.h"
#include "../Support/FakeAlertStore.h"
#include "../Support/FakeNotificationServer.h"
#include "../Support/PrivateBus.h"
#include "../Support/Waiting.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/VirtualClock.h"

#include <gtest/gtest.h>

namespace QuarnelBrenlowe {
namespace {

using namespace AlertDeliveryTests;
using Level = GlucoseAlert::InterruptionLevel;
using Kind = GlucoseAlertKind;

const QStringList gnomeCaps{"actions", "body", "body-markup", "icon-static", "persistence", "sound"};
const QStringList xfceCaps{"action-icons", "actions", "body", "body-hyperlinks", "body-markup", "icon-static",
                           "x-canonical-private-icon-only"};

GlucoseAlert dbusAlert(Kind kind, Level level, double start)
{
    const std::string id = GlucoseAlert::idFor(kind, start);
    return GlucoseAlert(id, kind, id, "body", std::nullopt, std::nullopt, level, start, start, false, std::nullopt);
}

// The Notify calls a hung server holds unanswered.
std::ptrdiff_t unansweredNotifies(const FakeNotificationServer& server)
{
    return std::count_if(server.unanswered.begin(), server.unanswered.end(),
                         [](const QDBusMessage& m) { return m.member() == "Notify"; });
}

const GlucoseAlert low = dbusAlert(Kind::low, Level::timeSensitive, 1'800'000'000);
const GlucoseAlert urgentLow = dbusAlert(Kind::urgentLow, Level::critical, 1'800'000'000);

class NotifierOverDBusTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.failure().isEmpty()) << bus.failure().toStdString(); }

    void serve(const QStringList& capabilities)
    {
        server = std::make_unique<FakeNotificationServer>(bus.connect("server"), capabilities);
        ASSERT_TRUE(server->claim());
    }

    void build(std::optional<bool> doNotDisturb, int callTimeoutMs = Platform::DesktopNotifications::defaultCallTimeoutMs)
    {
        notifier.reset();
        DesktopNotificationCenter::Options options;
        options.deliveredFile = folder.path() + QStringLiteral("/Delivered Alerts.json");
        options.desktopDoNotDisturb = [doNotDisturb]() -> QCoro::Task<std::optional<bool>> { co_return doNotDisturb; };
        options.applicationSwitches = []() -> QCoro::Task<std::optional<Platform::ApplicationNotificationSwitches>> {
            co_return std::nullopt;
        };
        options.callTimeoutMs = callTimeoutMs;
        center = std::make_unique<DesktopNotificationCenter>(client, options);
        const AlertClock clock{
            .now = [this] { return virtualClock.continuous(); },
            .sleepUntil = [this](double at, std::stop_token stop) { return virtualClock.sleepUntil(at, std::move(stop)); },
            .wallNow = [this] { return virtualClock.now(); },
        };
        alarm = std::make_unique<AlertAlarm>(
            AlertAlarm::Output{
                .play = [this](AlertAlarm::Sound s) { calls.push_back(s == AlertAlarm::Sound::urgent ? "urgent" : "chime"); },
                .stopUrgent = [this] { calls.push_back("stop"); },
                .requestAttention = [this](AlertAlarm::Attention a) -> std::int64_t {
                    calls.push_back(a == AlertAlarm::Attention::critical ? "attention" : "bounce");
                    return 7;
                },
                .cancelAttention = [this](std::int64_t) { calls.push_back("cancelAttention"); },
            },
            clock);
        notifier = std::make_unique<AlertNotifier>(store, center.get(), *alarm, 30, clock);
        notifier->onEscalate = [this] { ++escalations; };
        notifier->start();
        // What the shell does at start-up: read what notifications can do.
        ASSERT_TRUE(TestSupport::runTask(notifier->currentDelivery()));
    }

    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

    PrivateBus bus;
    TestSupport::TemporaryFolder folder;
    TestSupport::VirtualClock virtualClock;
    QDBusConnection client = bus.connect("client");
    std::unique_ptr<FakeNotificationServer> server;
    FakeAlertStore store;
    std::unique_ptr<DesktopNotificationCenter> center;
    std::unique_ptr<AlertAlarm> alarm;
    std::unique_ptr<AlertNotifier> notifier;
    std::vector<std::string> calls;
    int escalations = 0;
};

// A low is heard on every desktop: through the notification where the server plays its sound
// hint and nothing holds it back, through the application's own chime everywhere else. The
// alarm for an urgent low is always the application's own.
TEST_F(NotifierOverDBusTest, AlertsSoundLocallyUnlessTheServerPlaysTheSoundHint)
{
    struct Row {
        const char* desktop;
        QStringList capabilities;
        bool doNotDisturb;
        bool notificationSounds;
    };
    const Row rows[] = {
        {"GNOME", gnomeCaps, false, true},
        {"GNOME, do not disturb", gnomeCaps, true, false},
        {"XFCE", xfceCaps, false, false},
        {"XFCE, do not disturb", xfceCaps, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.desktop);
        serve(row.capabilities);
        calls.clear();
        build(row.doNotDisturb);
        store.onAlert(low);
        store.onAlert(urgentLow);
        ASSERT_TRUE(waitUntil([&] { return server->notified.size() == 2; }));
        TestSupport::processEvents();
        const auto hintsOf = [&](const GlucoseAlert& alert) {
            for (const auto& n : server->notified) {
                if (n.summary == QString::fromStdString(alert.title)) {
                    return n.hints;
                }
            }
            return QVariantMap{};
        };
        // The hint asks for the sound unless do-not-disturb holds it back; only GNOME plays it.
        EXPECT_EQ(hintsOf(low).contains("sound-name"), !row.doNotDisturb);
        EXPECT_EQ(hintsOf(low).value("suppress-sound").toBool(), row.doNotDisturb);
        EXPECT_TRUE(hintsOf(urgentLow).value("suppress-sound").toBool());
        EXPECT_EQ(count("chime"), row.notificationSounds ? 0 : 1);
        EXPECT_EQ(count("bounce"), 0); // the notification is shown
        EXPECT_EQ(count("urgent"), 1);
        store.onResolved(low.id);
        store.onResolved(urgentLow.id);
        server->release();
    }
}

// A notification service that owns its name and never answers: every call gives up after the
// short time-out, and the chime, the alarm, the attention request and the escalation come at
// once, not after it.
TEST_F(NotifierOverDBusTest, AHungNotificationServerDelaysNothingLocal)
{
    serve(gnomeCaps);
    server->hung = true;
    build(false, 200); // without a short time-out this read alone would take 25 s
    const auto known = center->knownDelivery();
    ASSERT_TRUE(known);
    EXPECT_FALSE(known->showsAlertsVisibly());

    store.onAlert(low);
    EXPECT_EQ(calls, (std::vector<std::string>{"chime", "bounce"}));
    store.onAlert(urgentLow);
    EXPECT_EQ(calls, (std::vector<std::string>{"chime", "bounce", "urgent", "attention"}));
    EXPECT_EQ(escalations, 1);

    // The posts give up on their own (each reads the capabilities, then sends Notify); what
    // they add changes nothing already done. A last read, sent after every Notify, times out
    // after them.
    ASSERT_TRUE(waitUntil([&] { return unansweredNotifies(*server) == 2; }));
    ASSERT_TRUE(TestSupport::runTask(notifier->currentDelivery()));
    EXPECT_EQ(count("chime"), 1);
    EXPECT_EQ(count("bounce"), 1);
    EXPECT_EQ(count("attention"), 1);
    EXPECT_EQ(escalations, 1);
    EXPECT_TRUE(server->notified.empty());
}

// A server that said once it plays the sound hint, then hangs: the notification is sent at
// once on what it said (no capabilities asked first), nothing sounds locally while the server
// may still play it, and the moment the server fails to take it the chime plays, so the sound
// is never lost. The next alert chimes at once.
TEST_F(NotifierOverDBusTest, AServerThatHangsAfterSayingItPlaysTheSoundLosesNoChime)
{
    serve(gnomeCaps);
    build(false, 200);
    ASSERT_TRUE(center->knownDelivery() && center->knownDelivery()->notificationPlaysSound());
    server->hung = true;

    store.onAlert(low);
    EXPECT_TRUE(calls.empty()) << "the server was to play the sound";
    ASSERT_TRUE(waitUntil([&] { return !server->unanswered.empty(); }));
    EXPECT_EQ(server->unanswered.front().member(), "Notify") << "the post waited on another call first";
    ASSERT_TRUE(waitUntil([&] { return count("chime") == 1; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"chime", "bounce"}));

    const GlucoseAlert high = dbusAlert(Kind::high, Level::timeSensitive, 1'800'000'060);
    store.onAlert(high);
    EXPECT_EQ(count("chime"), 2) << "the next alert waited for the hung server";
    ASSERT_TRUE(waitUntil([&] { return unansweredNotifies(*server) == 2; }));
    // A last read, sent after the second Notify, times out after it: that post has ended.
    ASSERT_TRUE(TestSupport::runTask(notifier->currentDelivery()));
    EXPECT_EQ(count("chime"), 2);
}

} // namespace
} // namespace QuarnelBrenlowe
