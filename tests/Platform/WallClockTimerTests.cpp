#include "Platform/WallClockTimer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
