#include "Platform/WallClockTimer.h"
#include "Platform/WallClockTimerTesting.h"
#include "TestSupport/WallClockSteps.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <sys/timerfd.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <map>

using Platform::WallClockTimer;

namespace {
double wallNow() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

/// Lets the event loop run for a few passes (no sleeping: a timer due now fires in them).
int firesWithin(WallClockTimer& timer, int passes)
{
    int fired = 0;
    auto connection = QObject::connect(&timer, &WallClockTimer::timeout, [&fired] { ++fired; });
    for (int i = 0; i < passes; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QObject::disconnect(connection);
    return fired;
}

/// While it lives, setting the kernel timer answers as the kernel does when the wall clock
/// was set since the timer was last read: the timer is armed, and the call says ECANCELED.
class KernelReportsAClockStep {
public:
    KernelReportsAClockStep() { Platform::setKernelTimerSetterForTesting(&armAndReportTheStep); }
    ~KernelReportsAClockStep() { Platform::setKernelTimerSetterForTesting(nullptr); }
    KernelReportsAClockStep(const KernelReportsAClockStep&) = delete;
    KernelReportsAClockStep& operator=(const KernelReportsAClockStep&) = delete;

private:
    static int armAndReportTheStep(int fd, int flags, const itimerspec* value, itimerspec* old)
    {
        if (::timerfd_settime(fd, flags, value, old) != 0) {
            return -1;
        }
        errno = ECANCELED;
        return -1;
    }
};
} // namespace

TEST(WallClockTimer, APastMomentFiresAtOnceAndOnlyOnce)
{
    for (double moment : {wallNow() - 3600, -5.0, 0.0}) {
        WallClockTimer timer;
        timer.startAt(moment);
        EXPECT_TRUE(timer.isActive());
        EXPECT_EQ(firesWithin(timer, 20), 1) << moment;
        EXPECT_FALSE(timer.isActive());
    }
}

TEST(WallClockTimer, AFutureMomentWaitsAndStopDisarms)
{
    WallClockTimer timer;
    timer.startAt(wallNow() + 3600);
    EXPECT_EQ(firesWithin(timer, 10), 0);
    EXPECT_TRUE(timer.isActive());

    timer.startAt(wallNow() - 1); // re-arming replaces the moment
    timer.stop();
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(firesWithin(timer, 10), 0);
}

TEST(WallClockTimer, MomentsThatCannotBeArmedAreRefused)
{
    for (double moment : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
        WallClockTimer timer;
        timer.startAt(moment);
        EXPECT_FALSE(timer.isActive()) << moment;
    }
}

// The timers of a thread share their wake-ups: one due within a second after another fires
// with it, never before its own moment; one due later keeps its own. A timer stopped by a
// slot of the same wake-up stays quiet.
TEST(WallClockTimer, TimersDueCloseTogetherFireInOneWakeUp)
{
    const TestSupport::WallClockSteps steps;
    const double start = wallNow();
    struct Fired {
        double at = 0;
        int count = 0;
    };
    WallClockTimer first;
    WallClockTimer near;
    WallClockTimer far;
    WallClockTimer stopped;
    std::map<WallClockTimer*, Fired> fired;
    for (WallClockTimer* t : {&first, &near, &far, &stopped}) {
        QObject::connect(t, &WallClockTimer::timeout, [&fired, t] {
            fired[t].at = wallNow();
            ++fired[t].count;
        });
    }
    QObject::connect(&first, &WallClockTimer::timeout, [&stopped] { stopped.stop(); });
    first.startAt(start + 0.2);
    near.startAt(start + 0.7);
    stopped.startAt(start + 0.5);
    far.startAt(start + 1.5);

    QElapsedTimer waited;
    waited.start();
    while (fired[&far].count == 0 && waited.elapsed() < 10'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (steps.seen()) {
        GTEST_SKIP() << "the machine's clock was set during the test: every timer fired at once";
    }
    ASSERT_EQ(fired[&first].count, 1);
    ASSERT_EQ(fired[&near].count, 1);
    ASSERT_EQ(fired[&far].count, 1);
    EXPECT_EQ(fired[&stopped].count, 0) << "stopped by a slot of the same wake-up";
    // The test's clock reads whole milliseconds.
    constexpr double tick = 0.001;
    EXPECT_GE(fired[&first].at + tick, start + 0.2);
    EXPECT_GE(fired[&near].at + tick, start + 0.7) << "never before its moment";
    EXPECT_LT(fired[&near].at - fired[&first].at, 0.05) << "one wake-up for both";
    EXPECT_GE(fired[&far].at + tick, start + 1.5);
    EXPECT_GT(fired[&far].at - fired[&near].at, 0.5) << "beyond the window: a wake-up of its own";
}

// After a step of the wall clock the kernel may report it when the timer is set again, not
// at the next read; the timer is armed all the same. Every timer then fires at once, as after
// a step seen by a read, and the timers its owners plan again fire at their moments.
TEST(WallClockTimer, ASetThatReportsAClockStepStillArmsAndFiresEveryTimerToPlanAgain)
{
    {
        WallClockTimer past;
        {
            KernelReportsAClockStep step;
            past.startAt(wallNow() - 1);
        }
        EXPECT_EQ(firesWithin(past, 20), 1) << "armed, and fired once only";
    }

    WallClockTimer hourAhead;
    WallClockTimer replanned;
    QObject::connect(&hourAhead, &WallClockTimer::timeout, [&replanned] { replanned.startAt(wallNow() - 1); });
    {
        KernelReportsAClockStep step;
        hourAhead.startAt(wallNow() + 3600);
    }
    int replannedFired = 0;
    QObject::connect(&replanned, &WallClockTimer::timeout, [&replannedFired] { ++replannedFired; });
    EXPECT_EQ(firesWithin(hourAhead, 20), 1) << "the owner hears of the step and plans again";
    EXPECT_FALSE(hourAhead.isActive());
    EXPECT_EQ(replannedFired, 1);
}
