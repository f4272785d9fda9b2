// The alarm as the shipped application sounds it: the loopback stand-in of the service (real
// HTTPS, the keyring's saved sign-in) → the glucose store → the alert engine → the notifier →
// a real PulseAudio daemon (null sink standing for a sound card, module-stream-restore) and a
// notification server on the private session bus, without and with the "sound" capability.
#include "ShippedSandbox.h"

#include "FakeNotificationServer.h"
#include "LibreLinkUp/Credentials/KeychainCredentialStore.h"
#include "LibreLinkUp/peer/TestPeer.h"
#include "PrivatePulse.h"
#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlarmSynthesis.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifier/AlertNotifier.h"
#include "QuarnelBrenlowe/AppModel.h"
#include "QuarnelBrenlowe/Shell/ShippedApplication.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/RunTask.h"

#include <QDateTime>
#include <QDBusConnection>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QThread>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using AlertDeliveryTests::FakeNotificationServer;
using AlertDeliveryTests::PrivatePulse;
using LibreLinkUp::Testing::TestPeer;
using QuarnelBrenlowe::ShippedApplication;
using ShippedTests::ShippedSandbox;
using TestSupport::waitUntil;

namespace {

// Generous: the whole application runs under AddressSanitizer, on a machine busy with other
// tests. The figure that matters (fetch to alarm) is measured and printed, not raced.
constexpr int arrivalLimitMs = 60'000;

// One stream on the sound server as `pactl list sink-inputs` shows it.
struct SinkInput {
    QString name;
    QString role;
    bool muted = false;
    int volumePercent = -1;
};

// pactl's answer, read while the event loop goes on: the notification server of the test
// answers on this thread, and a blocked loop would make the application's calls to it time
// out (and the application react as without a server).
std::optional<QByteArray> pactlServing(PrivatePulse& pulse, const QStringList& arguments)
{
    QProcess p;
    p.setProcessEnvironment(pulse.environment());
    p.start(QStringLiteral("pactl"), arguments);
    if (!waitUntil([&] { return p.state() == QProcess::NotRunning; }, 10'000)) {
        p.kill();
        p.waitForFinished(5'000);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

std::vector<SinkInput> sinkInputs(PrivatePulse& pulse)
{
    std::vector<SinkInput> inputs;
    const auto listing = pactlServing(pulse, {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!listing) {
        return inputs;
    }
    const auto quoted = [](const QString& line) { return line.section(QLatin1Char('"'), 1, 1); };
    for (const QString& raw : QString::fromUtf8(*listing).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("Sink Input #"))) {
            inputs.emplace_back();
        } else if (inputs.empty()) {
            continue;
        } else if (line.startsWith(QLatin1String("Mute:"))) {
            inputs.back().muted = line.endsWith(QLatin1String("yes"));
        } else if (line.startsWith(QLatin1String("Volume:"))) {
            // "Volume: mono: 65536 / 100% / 0.00 dB"
            inputs.back().volumePercent = line.section(QLatin1Char('/'), 1, 1).trimmed().chopped(1).toInt();
        } else if (line.startsWith(QLatin1String("media.name = "))) {
            inputs.back().name = quoted(line);
        } else if (line.startsWith(QLatin1String("media.role = "))) {
            inputs.back().role = quoted(line);
        }
    }
    return inputs;
}

std::optional<SinkInput> streamNamed(PrivatePulse& pulse, const QString& name)
{
    for (const SinkInput& input : sinkInputs(pulse)) {
        if (input.name == name) {
            return input;
        }
    }
    return std::nullopt;
}

// The desktop's stream restore remembers an "alarm" stream muted and turned down (a person
// once silenced another program's alarm in the mixer).
bool muteTheAlarmRoleOnce(PrivatePulse& pulse)
{
    QTemporaryDir dir;
    QFile tone(dir.filePath(QStringLiteral("alarm.wav")));
    if (!tone.open(QIODevice::WriteOnly)) {
        return false;
    }
    tone.write(QuarnelBrenlowe::AlarmSynthesis::urgentWav());
    tone.close();
    QProcess other;
    other.setProcessEnvironment(pulse.environment());
    other.start(QStringLiteral("paplay"), {QStringLiteral("--property=media.role=alarm"), tone.fileName()});
    std::optional<QByteArray> index;
    waitUntil([&] {
        const auto listing = pulse.pactlOutput({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
        if (listing && !listing->trimmed().isEmpty()) {
            index = listing->split('\t').constFirst().trimmed();
        }
        return index.has_value();
    });
    const bool muted = index && pulse.pactl({QStringLiteral("set-sink-input-mute"), QString::fromUtf8(*index), QStringLiteral("1")})
                       && pulse.pactl({QStringLiteral("set-sink-input-volume"), QString::fromUtf8(*index), QStringLiteral("20%")});
    other.kill();
    other.waitForFinished(5'000);
    waitUntil([&] { return sinkInputs(pulse).empty(); });
    return muted;
}

class AlarmEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ShippedSandbox::shared().failure().isEmpty()) << ShippedSandbox::shared().failure().toStdString();
        ASSERT_TRUE(pulse.failure().isEmpty()) << pulse.failure().toStdString();
        // The follower's saved sign-in, in the keyring the application reads at start.
        const auto saved = LibreLinkUp::KeychainCredentialStore().saveCredentials(
            LibreLinkUp::LibreLinkUpCredentials(peer.account.email, peer.account.password));
        ASSERT_TRUE(saved.has_value());
        ShippedSandbox::shared().writeSettings(
            R"({"hasCompletedOnboarding": true, "selectedPatientID": "patient-1"})");
        // The service's host names reach the loopback peer, whose certificate alone is
        // trusted: the product's session is made as ever and finds the peer as the process's
        // proxy.
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.setCaCertificates({TestPeer::certificate()});
        QSslConfiguration::setDefaultConfiguration(trusting);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), peer.port()));
        peer.people.front().latestMgdL = 110;
        peer.handler = [this](const LibreLinkUp::Testing::PeerRequest& request) -> std::optional<LibreLinkUp::Testing::PeerResponse> {
            if (request.path.endsWith("/graph")) {
                // The first fetch of each published value.
                if (peer.people.front().latestMgdL != lastFetchedMgdL) {
                    lastFetchMs = QDateTime::currentMSecsSinceEpoch();
                    lastFetchedMgdL = peer.people.front().latestMgdL;
                }
            }
            return std::nullopt;
        };
    }

    void TearDown() override
    {
        if (application) {
            application->model().finishPendingWork();
            application.reset();
        }
        serverThread.quit();
        serverThread.wait();
        server.reset();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    void launch(const QStringList& capabilities)
    {
        server.emplace(QDBusConnection::connectToBus(QString::fromUtf8(ShippedSandbox::shared().busAddress()),
                                                     QStringLiteral("notification-server")),
                       capabilities);
        // The server answers on a thread of its own, as a desktop's does in its own process:
        // a busy test thread never makes the application's calls to it time out.
        server->moveToThread(&serverThread);
        serverThread.start();
        ASSERT_TRUE(server->claim());
        application.emplace();
        // Each alert the notifier posts reads the delivery once, alongside the post, and adds
        // the local reaction that reading asks for: counted here, on the way to the model.
        QuarnelBrenlowe::AlertNotifier& notifier = application->model().notifier();
        notifier.onDeliveryChange = [this, shown = notifier.onDeliveryChange](const QuarnelBrenlowe::AlertDelivery& d) {
            if (shown) {
                shown(d);
            }
            ++deliveryReads;
        };
        application->launch(true, std::nullopt);
    }

    // The reading the service publishes changes to `mgdL`; the person presses Refresh.
    void publish(double mgdL)
    {
        peer.people.front().latestMgdL = mgdL;
        application->model().refresh();
    }

    std::vector<FakeNotificationServer::Notified> allNotified()
    {
        std::vector<FakeNotificationServer::Notified> notified;
        QMetaObject::invokeMethod(
            &*server, [&] { notified = server->notified; }, Qt::BlockingQueuedConnection);
        return notified;
    }

    std::optional<FakeNotificationServer::Notified> notificationAbout(const QString& word)
    {
        for (const auto& n : allNotified()) {
            if (n.summary.contains(word, Qt::CaseInsensitive)) {
                return n;
            }
        }
        return std::nullopt;
    }

    // The "Alert chime" streams the sound server created from `before` (a count of its log)
    // until the delivery of the alert about `word` has settled: its notification is on the
    // server, the notifier has read the delivery for every alert it posted (the last local
    // reaction follows each read at once), and the sound server has then answered a request
    // of its own, after the application's player had sent every stream it was asked for.
    // Every chime of the window counts, however short or late.
    std::optional<int> chimesUntilSettled(const QString& word, int before)
    {
        const bool settled = waitUntil(
            [&] {
                const auto notified = allNotified();
                const bool arrived = std::any_of(notified.begin(), notified.end(), [&](const auto& n) {
                    return n.summary.contains(word, Qt::CaseInsensitive);
                });
                return arrived && deliveryReads >= static_cast<int>(notified.size());
            },
            arrivalLimitMs);
        const QStringList listing{QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")};
        if (!settled || !pactlServing(pulse, listing)) {
            return std::nullopt;
        }
        return pulse.streamsCreated(QStringLiteral("Alert chime")) - before;
    }

    // An urgent low: the notification goes out and the alarm rings, unmuted at full volume,
    // whatever the stream restore remembers for the role. Prints how long from the fetch.
    void expectTheUrgentLowAlarm()
    {
        publish(50);
        std::optional<SinkInput> alarm;
        ASSERT_TRUE(waitUntil(
            [&] {
                alarm = streamNamed(pulse, QStringLiteral("Urgent alarm"));
                return alarm.has_value() && lastFetchedMgdL == 50;
            },
            arrivalLimitMs))
            << "no alarm stream reached the sound server";
        const qint64 heardMs = QDateTime::currentMSecsSinceEpoch();
        ASSERT_TRUE(lastFetchMs);
        EXPECT_EQ(alarm->role, QStringLiteral("alarm"));
        EXPECT_FALSE(alarm->muted);
        EXPECT_EQ(alarm->volumePercent, 100);
        ASSERT_TRUE(waitUntil([&] { return notificationAbout(QStringLiteral("urgent low")).has_value(); }, arrivalLimitMs));
        std::printf("fetch of the urgent-low reading to its alarm stream on the sound server: %lld ms\n",
                    static_cast<long long>(heardMs - *lastFetchMs));
        RecordProperty("fetchToAlarmMs", static_cast<int>(heardMs - *lastFetchMs));
    }

    PrivatePulse pulse{
        PrivatePulse::Options{.sinkClass = QStringLiteral("sound"), .streamRestore = true, .logStreams = true}};
    TestPeer peer;
    QThread serverThread;
    std::optional<FakeNotificationServer> server;
    std::optional<ShippedApplication> application;
    std::optional<qint64> lastFetchMs;
    double lastFetchedMgdL = 0;
    int deliveryReads = 0;
};

} // namespace

// A server that plays no sounds (xfce4-notifyd, Plasma without the hint): the urgent low rings
// the alarm, and a high chimes in the application itself.
TEST_F(AlarmEndToEnd, OnAServerWithoutSoundTheUrgentLowRingsAndAHighChimes)
{
    ASSERT_TRUE(muteTheAlarmRoleOnce(pulse));
    ASSERT_NO_FATAL_FAILURE(launch({QStringLiteral("actions"), QStringLiteral("body")}));
    ASSERT_NO_FATAL_FAILURE(expectTheUrgentLowAlarm());

    const int chimesBefore = pulse.streamsCreated(QStringLiteral("Alert chime"));
    publish(300);
    std::optional<SinkInput> chime;
    ASSERT_TRUE(waitUntil([&] { return (chime = streamNamed(pulse, QStringLiteral("Alert chime"))).has_value(); },
                          arrivalLimitMs))
        << "no chime for the high";
    EXPECT_EQ(chime->role, QStringLiteral("alarm"));
    EXPECT_FALSE(chime->muted);
    EXPECT_EQ(chimesUntilSettled(QStringLiteral("high glucose"), chimesBefore), 1)
        << "the high chimes once, and only once, in the application";
}

// A server that plays the notification's sound: the urgent low still rings the application's
// own alarm (its notification stays silent so as not to mask it); a high sends the sound hint
// and the application does not chime over it.
TEST_F(AlarmEndToEnd, OnAServerWithSoundTheHighSendsTheSoundHintAndNoLocalChime)
{
    ASSERT_NO_FATAL_FAILURE(
        launch({QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound")}));
    ASSERT_NO_FATAL_FAILURE(expectTheUrgentLowAlarm());
    const auto urgent = notificationAbout(QStringLiteral("urgent low"));
    ASSERT_TRUE(urgent);
    EXPECT_TRUE(urgent->hints.value(QStringLiteral("suppress-sound")).toBool());

    // Every chime stream the sound server creates is counted, however short: one played and
    // ended between two looks at the server's streams counts as well. The count runs from
    // before the high is published until its delivery has settled.
    const int chimesBefore = pulse.streamsCreated(QStringLiteral("Alert chime"));
    publish(300);
    EXPECT_EQ(chimesUntilSettled(QStringLiteral("high glucose"), chimesBefore), 0)
        << "a local chime over the server's sound";
    const auto high = notificationAbout(QStringLiteral("high glucose"));
    ASSERT_TRUE(high);
    EXPECT_EQ(high->hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
}
