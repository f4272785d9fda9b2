#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlarmSynthesis.h"
#include "QuarnelBrenlowe/AlertDelivery/Alarm/LiveAlarmOutput.h"
#include "QuarnelBrenlowe/AlertDelivery/SoundOutput/SoundOutputMonitor.h"

#include "../Support/PrivatePulse.h"
#include "../Support/Waiting.h"


#include <gtest/gtest.h>

#include <cstring>

namespace QuarnelBrenlowe {
namespace {

using namespace AlertDeliveryTests;
using Platform::SinkState;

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
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SoundOutputMonitor::audible(row.sink), row.audible) << (row.sink ? row.sink->volume : -1);
    }
    SoundOutputMonitor monitor;
    EXPECT_TRUE(monitor.isAudible());
    int told = 0;
    QObject::connect(&monitor, &SoundOutputMonitor::isAudibleChanged, [&] { ++told; });
    monitor.update(SinkState{"a", true, 1});
    monitor.update(SinkState{"a", true, 0.5f}); // still inaudible: nobody is told
    monitor.update(std::nullopt);
    EXPECT_EQ(told, 2);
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
