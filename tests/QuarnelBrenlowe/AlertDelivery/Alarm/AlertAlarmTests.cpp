#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlertAlarm.h"

#include "Platform/ContinuousClock.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/VirtualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QuarnelBrenlowe {
namespace {

struct RecordingOutput {
    std::vector<std::string> calls;
    AlertAlarm::Output output()
    {
        return {
            .play = [this](AlertAlarm::Sound s) { calls.push_back(s == AlertAlarm::Sound::urgent ? "urgent" : "chime"); },
            .stopUrgent = [this] { calls.push_back("stop"); },
            .requestAttention = [this](AlertAlarm::Attention) -> std::int64_t {
                calls.push_back("attention");
                return 7;
            },
            .cancelAttention = [this](std::int64_t) { calls.push_back("cancel"); },
        };
    }
};

AlertClock clockOf(TestSupport::VirtualClock& clock)
{
    return {.now = [&clock] { return clock.continuous(); },
            .sleepUntil = [&clock](double at, std::stop_token stop) { return clock.sleepUntil(at, std::move(stop)); },
            .wallNow = [&clock] { return clock.now(); }};
}

// The live clock's sleep, counting the sleeps that ended.
QCoro::Task<bool> countedLiveSleep(double at, std::stop_token stop, int* ended)
{
    auto sleeping = Platform::sleepUntilContinuous(at, std::move(stop));
    const bool came = co_await sleeping;
    ++*ended;
    co_return came;
}

class AlertAlarmTest : public ::testing::Test {
protected:
    void advance(double seconds)
    {
        clock.advance(seconds);
        TestSupport::processEvents();
    }
    TestSupport::VirtualClock clock;
    RecordingOutput out;
    AlertAlarm alarm{out.output(), clockOf(clock)};
    using Calls = std::vector<std::string>;
};

TEST_F(AlertAlarmTest, RingsAtOnceAndEveryThirtySecondsUntilStopped)
{
    alarm.ring("urgentLow.1", false);
    EXPECT_EQ(out.calls, Calls{"urgent"});
    EXPECT_EQ(alarm.ringingFor(), "urgentLow.1");
    advance(29.9);
    EXPECT_EQ(out.calls.size(), 1u);
    advance(0.1);
    advance(30);
    EXPECT_EQ(out.calls, (Calls{"urgent", "urgent", "urgent"}));
    alarm.stop();
    EXPECT_EQ(out.calls.back(), "stop");
    EXPECT_FALSE(alarm.isRinging());
    EXPECT_FALSE(alarm.ringingFor());
    advance(120);
    EXPECT_EQ(out.calls.size(), 4u);
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST_F(AlertAlarmTest, MovingWithoutRestartKeepsTheRhythmAndRestartBeginsANewCycle)
{
    alarm.ring("a", false);
    advance(10);
    alarm.ring("b", false);
    EXPECT_EQ(out.calls, Calls{"urgent"});
    EXPECT_EQ(alarm.ringingFor(), "b");
    advance(20); // 30 s after the first play
    EXPECT_EQ(out.calls, (Calls{"urgent", "urgent"}));

    advance(10);
    alarm.ring("c", true);
    EXPECT_EQ(out.calls, (Calls{"urgent", "urgent", "stop", "urgent"}));
    advance(20); // the old cycle would have played here
    EXPECT_EQ(out.calls.size(), 4u);
    advance(10);
    EXPECT_EQ(out.calls.size(), 5u);
    EXPECT_EQ(clock.sleeperCount(), 1u);
}

TEST_F(AlertAlarmTest, StopWhileIdleTouchesNothing)
{
    alarm.stop();
    alarm.ring("a", true); // restart on an idle alarm only starts it
    EXPECT_EQ(out.calls, Calls{"urgent"});
}

TEST(AlertAlarm, AReleasedAlarmNeverPlaysAgain)
{
    TestSupport::VirtualClock clock;
    RecordingOutput out;
    {
        AlertAlarm alarm{out.output(), clockOf(clock)};
        alarm.ring("a", false);
    }
    clock.advance(60);
    TestSupport::processEvents();
    EXPECT_EQ(out.calls, std::vector<std::string>{"urgent"});
}

// A quit during an alarm: the alarm goes while its repeat waits on the live continuous clock,
// and no event loop runs after that. The wait and the repeat end with the alarm; a coroutine
// left suspended would be reported by LeakSanitizer when this program exits.
TEST(AlertAlarm, ReleasedMidRingOnTheLiveClockItsWaitEndsWithIt)
{
    int waitsEnded = 0;
    AlertClock clock = AlertClock::live();
    clock.sleepUntil = [&waitsEnded](double at, std::stop_token stop) {
        return countedLiveSleep(at, std::move(stop), &waitsEnded);
    };
    RecordingOutput out;
    {
        AlertAlarm alarm{out.output(), clock};
        alarm.ring("urgentLow.1", false);
        ASSERT_EQ(waitsEnded, 0);
    }
    EXPECT_EQ(waitsEnded, 1) << "the repeat's wait outlived the alarm";
    EXPECT_EQ(out.calls, std::vector<std::string>{"urgent"});
}

} // namespace
} // namespace QuarnelBrenlowe
