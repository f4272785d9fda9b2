#include "QuarnelBrenlowe/Shell/SystemMonitor.h"

#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

using namespace QuarnelBrenlowe;

TEST(SystemMonitor, SleepPersistsAtOnceAndWakeOrAUsableNetworkReplansPolling)
{
    Platform::InMemoryPowerEvents power;
    Platform::InMemoryNetworkReachability network;
    std::vector<std::string> calls;
    SystemMonitor monitor({.persistNow = [&] { calls.push_back("persist"); }, .wake = [&] { calls.push_back("wake"); }},
                          &power, &network);

    power.sleep();
    network.report();
    EXPECT_TRUE(calls.empty()) << "nothing is followed before the start";

    monitor.start();
    monitor.start();
    EXPECT_TRUE(network.started);

    // The handler must have written the history when the sleep signal returns: the delay
    // lock is released right after it.
    power.sleep();
    EXPECT_EQ(calls, (std::vector<std::string>{"persist"}));

    power.wake();
    network.report(); // the first report after start wakes too
    network.report();
    TestSupport::processEvents();
    EXPECT_EQ(calls, (std::vector<std::string>{"persist", "wake", "wake", "wake"}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "persist"), 1) << "started twice, still one handler";
}
