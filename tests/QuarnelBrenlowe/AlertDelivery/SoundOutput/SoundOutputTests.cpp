#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlarmSynthesis.h"
#include "QuarnelBrenlowe/AlertDelivery/Alarm/LiveAlarmOutput.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifications/InMemoryNotificationCenter.h"
#include "QuarnelBrenlowe/AlertDelivery/SoundOutput/SoundOutputMonitor.h"
#include "QuarnelBrenlowe/AlertNotifier.h"

#include "../Support/FakeAlertStore.h"
#include "../Support/PrivatePulse.h"
#include "../Support/Waiting.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/VirtualClock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace QuarnelBrenlowe {
namespace {

using namespace AlertDeliveryTests;
using Platform::AlarmStreamState;
using Platform::SinkState;

SinkState sinkOf(const char* name, const char* description, const char* driver, const char* deviceClass, int ports,
                 bool unplugged = false)
{
    return SinkState{name, false, 1.0f, description, driver, deviceClass, ports, unplugged};
}

TEST(SoundOutputMonitor, AudibilityRule)
{
    struct Row {
        std::optional<SinkState> sink;
        bool audible;
    };
    const Row rows[] = {
        {std::nullopt, true},
        {SinkState{"a", true, 1.0f}, false},
        {SinkState{"a", false, 0.06f}, true},
        {SinkState{"a", false, 0.059f}, false},
        {SinkState{"a", false, 0.0f}, false},
        {SinkState{"a", false, 1.5f}, true},
        // What plays into nothing: the server's stand-in when it has no sound card, a plain
        // null sink, a sound card whose only output is unplugged (HDMI without a screen).
        {sinkOf("auto_null", "Dummy Output", "module-null-sink.c", "abstract", 0), false},
        {sinkOf("auto_null", "", "PipeWire", "", 0), false},
        {sinkOf("other", "Null Output", "module-null-sink.c", "abstract", 0), false},
        {sinkOf("alsa_output.pci-0000_00_1f.3.hdmi-stereo", "HDMI", "module-alsa-card.c", "sound", 1, true), false},
        // Real outputs, and a null sink that says it stands for a sound card (as the tests' own).
        {sinkOf("alsa_output.pci-0000_00_1f.3.analog-stereo", "Speakers", "module-alsa-card.c", "sound", 2), true},
        {sinkOf("bluez_sink.00_11", "Headphones", "module-bluez5-device.c", "sound", 1), true},
        {sinkOf("alarm", "Null Output", "module-null-sink.c", "sound", 0), true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SoundOutputMonitor::audible(row.sink), row.audible)
            << (row.sink ? row.sink->name.toStdString() : "none") << " " << (row.sink ? row.sink->volume : -1);
    }
    struct StreamRow {
        std::optional<AlarmStreamState> stream;
        bool audible;
    };
    const StreamRow streams[] = {
        {std::nullopt, true},
        {AlarmStreamState{true, 1.0f}, false},
        {AlarmStreamState{false, 0.2f}, true},
        {AlarmStreamState{false, 0.059f}, false},
    };
    for (const StreamRow& row : streams) {
        EXPECT_EQ(SoundOutputMonitor::audible(row.stream), row.audible) << (row.stream ? row.stream->volume : -1);
    }
    SoundOutputMonitor monitor;
    EXPECT_TRUE(monitor.isAudible());
    int told = 0;
    QObject::connect(&monitor, &SoundOutputMonitor::isAudibleChanged, [&] { ++told; });
    monitor.update(SinkState{"a", true, 1});
    monitor.update(SinkState{"a", true, 0.5f}); // still inaudible: nobody is told
    monitor.update(std::nullopt);
    EXPECT_EQ(told, 2);
    // A loud output with a muted alarm stream: the alarm can't be heard until a stream plays
    // aloud again.
    monitor.update(SinkState{"a", false, 1});
    monitor.updateAlarmStream(AlarmStreamState{true, 1});
    EXPECT_FALSE(monitor.isAudible());
    monitor.updateAlarmStream(AlarmStreamState{false, 1});
    EXPECT_TRUE(monitor.isAudible());
    EXPECT_EQ(told, 4);
}

/// The loudest sample the null sink's monitor carries while `act` plays something; it stops
/// listening once `enough` is reached or `limitMs` has passed.
std::int16_t loudestWhile(PrivatePulse& pulse, const std::function<void()>& act, std::int16_t enough = 8'000,
                          int limitMs = 5'000)
{
    QProcess recorder;
    recorder.setProcessEnvironment(pulse.environment());
    recorder.start("parec", {"--device=alarm.monitor", "--raw", "--format=s16le", "--rate=44100", "--channels=1"});
    if (!recorder.waitForStarted(5'000)) {
        return 0;
    }
    QByteArray recorded;
    // Let the recorder attach before the sound starts.
    waitUntil([&] { recorded += recorder.readAllStandardOutput(); return recorded.size() > 4'410; }, 3'000);
    recorded.clear();
    act();
    std::int16_t loudest = 0;
    waitUntil(
        [&] {
            recorded += recorder.readAllStandardOutput();
            for (qsizetype i = 0; i + 1 < recorded.size(); i += 2) {
                std::int16_t s = 0;
                std::memcpy(&s, recorded.constData() + i, 2);
                loudest = std::max<std::int16_t>(loudest, static_cast<std::int16_t>(std::abs(s)));
            }
            recorded.remove(0, recorded.size() & ~qsizetype(1));
            return loudest >= enough;
        },
        limitMs);
    recorder.kill();
    recorder.waitForFinished(5'000);
    return loudest;
}

/// The index of the only stream playing on the server, once one plays.
std::optional<QByteArray> playingStream(PrivatePulse& pulse)
{
    std::optional<QByteArray> index;
    waitUntil([&] {
        const auto listing = pulse.pactlOutput({"list", "short", "sink-inputs"});
        if (listing && !listing->trimmed().isEmpty()) {
            index = listing->split('\t').constFirst().trimmed();
        }
        return index.has_value();
    });
    return index;
}

class PulseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pulse.failure().isEmpty()) << pulse.failure().toStdString(); }
    PrivatePulse pulse;
};

TEST_F(PulseTest, MonitorFollowsMuteVolumeSinkSwitchAndARestartedServer)
{
    Platform::PulseSinkMonitor source;
    SoundOutputMonitor monitor(&source);
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return source.state().has_value(); }));
    EXPECT_EQ(source.state()->name, "alarm");
    EXPECT_TRUE(monitor.isAudible());

    ASSERT_TRUE(pulse.pactl({"set-sink-mute", "alarm", "1"}));
    EXPECT_TRUE(waitUntil([&] { return !monitor.isAudible(); }, 1'000));
    ASSERT_TRUE(pulse.pactl({"set-sink-mute", "alarm", "0"}));
    EXPECT_TRUE(waitUntil([&] { return monitor.isAudible(); }, 1'000));
    ASSERT_TRUE(pulse.pactl({"set-sink-volume", "alarm", "5%"}));
    EXPECT_TRUE(waitUntil([&] { return !monitor.isAudible(); }, 1'000));
    ASSERT_TRUE(pulse.pactl({"set-sink-volume", "alarm", "100%"}));
    EXPECT_TRUE(waitUntil([&] { return monitor.isAudible(); }, 1'000));

    // A muted second sink becomes the default: inaudible; back to the first: audible.
    ASSERT_TRUE(pulse.pactl({"load-module", "module-null-sink", "sink_name=other"}));
    ASSERT_TRUE(pulse.pactl({"set-sink-mute", "other", "1"}));
    ASSERT_TRUE(pulse.pactl({"set-default-sink", "other"}));
    EXPECT_TRUE(waitUntil([&] { return !monitor.isAudible(); }, 1'000));
    ASSERT_TRUE(pulse.pactl({"set-default-sink", "alarm"}));
    EXPECT_TRUE(waitUntil([&] { return monitor.isAudible(); }, 1'000));

    // The server dies: unreadable counts as audible. It returns and is followed again.
    ASSERT_TRUE(pulse.pactl({"set-sink-mute", "alarm", "1"}));
    ASSERT_TRUE(waitUntil([&] { return !monitor.isAudible(); }, 1'000));
    pulse.stop();
    EXPECT_TRUE(waitUntil([&] { return monitor.isAudible(); }, 2'000));
    ASSERT_TRUE(pulse.start());
    ASSERT_TRUE(waitUntil([&] { return source.state().has_value(); }, 5'000));
    ASSERT_TRUE(pulse.pactl({"set-sink-mute", "alarm", "1"}));
    EXPECT_TRUE(waitUntil([&] { return !monitor.isAudible(); }, 1'000));
}

TEST_F(PulseTest, AnOutputThatPlaysIntoNothingIsNotAudible)
{
    Platform::PulseSinkMonitor source;
    SoundOutputMonitor monitor(&source);
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return source.state().has_value(); }));
    EXPECT_TRUE(monitor.isAudible()); // the tests' sink stands for a sound card

    ASSERT_TRUE(pulse.pactl({"load-module", "module-null-sink", "sink_name=plain"}));
    ASSERT_TRUE(pulse.pactl({"set-default-sink", "plain"}));
    EXPECT_TRUE(waitUntil([&] { return !monitor.isAudible(); }, 1'000));
    ASSERT_TRUE(pulse.pactl({"set-default-sink", "alarm"}));
    EXPECT_TRUE(waitUntil([&] { return monitor.isAudible(); }, 1'000));

    // No sink left: the server's "Dummy Output" stands in.
    ASSERT_TRUE(pulse.pactl({"unload-module", "module-null-sink"}));
    ASSERT_TRUE(waitUntil([&] { return source.state() && source.state()->name == "auto_null"; }, 2'000));
    EXPECT_FALSE(monitor.isAudible());
}

// The server's stream restore keys streams by role: an "alarm" stream muted and turned down once
// in a mixer is restored that way for every later alarm. The alarm still sounds, or at the
// least the monitor says it can't be heard.
TEST(PulseStreamRestore, AnAlarmRoleMutedOnceStillRingsAloud)
{
    PrivatePulse pulse(PrivatePulse::Options{.streamRestore = true});
    ASSERT_TRUE(pulse.failure().isEmpty()) << pulse.failure().toStdString();
    QTemporaryDir dir;
    QFile tone(dir.filePath("alarm.wav"));
    ASSERT_TRUE(tone.open(QIODevice::WriteOnly));
    tone.write(AlarmSynthesis::urgentWav());
    tone.close();
    QProcess other;
    other.setProcessEnvironment(pulse.environment());
    other.start("paplay", {"--property=media.role=alarm", tone.fileName()});
    const auto index = playingStream(pulse);
    ASSERT_TRUE(index);
    ASSERT_TRUE(pulse.pactl({"set-sink-input-mute", QString::fromUtf8(*index), "1"}));
    ASSERT_TRUE(pulse.pactl({"set-sink-input-volume", QString::fromUtf8(*index), "20%"}));
    other.kill();
    other.waitForFinished(5'000);

    Platform::PulseSinkMonitor source;
    SoundOutputMonitor monitor(&source);
    monitor.start();
    Platform::PulseSoundPlayer player;
    const AlertAlarm::Output output = liveAlarmOutput(
        player, [](AlertAlarm::Attention) -> std::int64_t { return 0; }, [](std::int64_t) {}, [] {});
    player.start();
    ASSERT_TRUE(waitUntil([&] { return player.isConnected() && source.state().has_value(); }));
    const std::int16_t loudest = loudestWhile(pulse, [&] { output.play(AlertAlarm::Sound::urgent); });
    EXPECT_TRUE(loudest > 8'000 || !monitor.isAudible()) << loudest;
    EXPECT_GT(loudest, 8'000); // it asks for full volume, unmuted
    ASSERT_TRUE(waitUntil([&] { return source.alarmStream().has_value(); }));
    EXPECT_TRUE(monitor.isAudible());
}

// Muted in a mixer while it rings, the alarm can't be heard: the monitor says so (the dashboard
// shows "Alarms Can’t Be Heard") and the unanswered urgent alert bounces and escalates. The next
// ring starts unmuted again.
TEST_F(PulseTest, AnAlarmMutedWhileItRingsIsNotAudibleAndEscalates)
{
    Platform::PulseSinkMonitor source;
    SoundOutputMonitor monitor(&source);
    monitor.start();
    Platform::PulseSoundPlayer player;
    int attention = 0;
    AlertAlarm::Output output = liveAlarmOutput(
        player, [&](AlertAlarm::Attention a) -> std::int64_t { return a == AlertAlarm::Attention::critical ? ++attention : 0; },
        [](std::int64_t) {}, [] {});
    player.start();
    ASSERT_TRUE(waitUntil([&] { return player.isConnected() && source.state().has_value(); }));

    TestSupport::VirtualClock clock;
    const AlertClock alertClock{
        .now = [&] { return clock.continuous(); },
        .sleepUntil = [&](double at, std::stop_token stop) { return clock.sleepUntil(at, std::move(stop)); },
        .wallNow = [&] { return clock.now(); },
    };
    AlertAlarm alarm(output, alertClock);
    AlertDeliveryTests::FakeAlertStore store;
    InMemoryNotificationCenter center; // shown, breaking through: nothing local at first
    AlertNotifier notifier(store, &center, alarm, 30, alertClock);
    int escalations = 0;
    notifier.onEscalate = [&] { ++escalations; };
    notifier.isAlarmAudible = [&] { return monitor.isAudible(); };
    QObject::connect(&monitor, &SoundOutputMonitor::isAudibleChanged, [&] { notifier.alarmAudibilityChanged(); });
    notifier.start();

    const auto start = 1'800'000'000.0;
    store.onAlert(GlucoseAlert(GlucoseAlert::idFor(GlucoseAlertKind::urgentLow, start), GlucoseAlertKind::urgentLow,
                               "Urgent low", "54", std::nullopt, std::nullopt, GlucoseAlert::InterruptionLevel::critical,
                               start, start, false, std::nullopt));
    TestSupport::processEvents();
    ASSERT_EQ(attention, 0);
    const auto index = playingStream(pulse);
    ASSERT_TRUE(index);
    ASSERT_TRUE(pulse.pactl({"set-sink-input-mute", QString::fromUtf8(*index), "1"}));
    ASSERT_TRUE(waitUntil([&] { return !monitor.isAudible(); }, 2'000));
    EXPECT_EQ(attention, 1);
    clock.advance(30);
    TestSupport::processEvents();
    EXPECT_EQ(escalations, 1);

    // The ring after 30 s is a new stream: unmuted, heard, and the monitor says so.
    EXPECT_TRUE(waitUntil([&] { return monitor.isAudible(); }, 3'000));
}

// A muted alarm stream that ended says nothing of the next one, which starts unmuted at full
// volume: the output counts as audible again as soon as it ends, not only at the next sound
// (else the dashboard warns with nothing wrong). Another program's stream ending changes nothing.
TEST_F(PulseTest, AMutedAlarmStreamThatEndedNoLongerCountsAgainstTheOutput)
{
    Platform::PulseSinkMonitor source;
    SoundOutputMonitor monitor(&source);
    monitor.start();
    Platform::PulseSoundPlayer player;
    const AlertAlarm::Output output = liveAlarmOutput(
        player, [](AlertAlarm::Attention) -> std::int64_t { return 0; }, [](std::int64_t) {}, [] {});
    player.start();
    ASSERT_TRUE(waitUntil([&] { return player.isConnected() && source.state().has_value(); }));

    output.play(AlertAlarm::Sound::urgent);
    const auto index = playingStream(pulse);
    ASSERT_TRUE(index);
    ASSERT_TRUE(pulse.pactl({"set-sink-input-mute", QString::fromUtf8(*index), "1"}));
    ASSERT_TRUE(waitUntil([&] { return !monitor.isAudible(); }, 3'000));

    output.stopUrgent();
    EXPECT_TRUE(waitUntil([&] { return monitor.isAudible(); }, 3'000)) << "the ended stream still counts";
    EXPECT_FALSE(source.alarmStream().has_value());
}

TEST_F(PulseTest, TheChimeReachesTheDefaultSinkAndARefusedOrMissingSoundBeeps)
{
    Platform::PulseSoundPlayer player;
    int beeps = 0;
    const AlertAlarm::Output output = liveAlarmOutput(
        player, [](AlertAlarm::Attention) -> std::int64_t { return 0; }, [](std::int64_t) {}, [&] { ++beeps; });
    player.start();
    ASSERT_TRUE(waitUntil([&] { return player.isConnected(); }));

    QProcess recorder;
    recorder.setProcessEnvironment(pulse.environment());
    recorder.start("parec", {"--device=alarm.monitor", "--raw", "--format=s16le", "--rate=44100", "--channels=1"});
    ASSERT_TRUE(recorder.waitForStarted(5'000));
    QByteArray recorded;
    std::int16_t loudest = 0;
    // Let the recorder attach before the chime starts.
    waitUntil([&] { recorded += recorder.readAllStandardOutput(); return recorded.size() > 4'410; }, 3'000);
    output.play(AlertAlarm::Sound::chime);
    waitUntil(
        [&] {
            recorded += recorder.readAllStandardOutput();
            for (qsizetype i = 0; i + 1 < recorded.size(); i += 2) {
                std::int16_t s = 0;
                std::memcpy(&s, recorded.constData() + i, 2);
                loudest = std::max<std::int16_t>(loudest, static_cast<std::int16_t>(std::abs(s)));
            }
            return loudest > 8'000;
        },
        5'000);
    recorder.kill();
    recorder.waitForFinished(5'000);
    EXPECT_GT(loudest, 8'000); // the chime peaks near 0.7 of full scale
    EXPECT_EQ(beeps, 0);

    // A server with no sink left takes the stream and then turns it down.
    ASSERT_TRUE(pulse.pactl({"unload-module", "module-always-sink"}));
    ASSERT_TRUE(pulse.pactl({"unload-module", "module-null-sink"}));
    output.play(AlertAlarm::Sound::urgent);
    EXPECT_TRUE(waitUntil([&] { return beeps == 1; }, 3'000));

    pulse.stop();
    ASSERT_TRUE(waitUntil([&] { return !player.isConnected(); }, 2'000));
    output.play(AlertAlarm::Sound::urgent);
    EXPECT_EQ(beeps, 2);
}

} // namespace
} // namespace QuarnelBrenlowe
