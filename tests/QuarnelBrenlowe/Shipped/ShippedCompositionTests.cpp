#include "ShippedSandbox.h"

#include "Platform/ServiceStart.h"
#include "QuarnelBrenlowe/Shell/ShippedApplication.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/RunTask.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using QuarnelBrenlowe::ShippedApplication;
using ShippedTests::ShippedSandbox;
using testing::Contains;
using TestSupport::waitUntil;

namespace {

// The launch can take a while under AddressSanitizer on a loaded machine.
constexpr int launchLimitMs = 30'000;

} // namespace

// The wiring the process runs, quiet launch and full: every platform service it makes that
// waits for a start is started by the launch (a made and never started service fails
// silently, as the alarm's player once did while every test of it passed).
TEST(ShippedComposition, TheLaunchStartsEveryPlatformServiceTheApplicationMakes)
{
    ASSERT_TRUE(ShippedSandbox::shared().failure().isEmpty()) << ShippedSandbox::shared().failure().toStdString();
    for (const bool quietly : {true, false}) {
        SCOPED_TRACE(quietly ? "quiet launch" : "launch with a window");
        ShippedSandbox::shared().writeSettings(R"({"hasCompletedOnboarding": true})");
        ShippedApplication application;
        // The ledger sees what the composition made: at least the alarm's player, the sound
        // output's monitor and the network watcher wait for the launch.
        const QStringList made = Platform::ServiceStart::neverStarted();
        EXPECT_THAT(made, Contains(QStringLiteral("PulseSoundPlayer")));
        EXPECT_THAT(made, Contains(QStringLiteral("PulseSinkMonitor")));
        EXPECT_THAT(made, Contains(QStringLiteral("QtNetworkReachability")));

        application.launch(quietly, std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return application.model().isLaunched(); }, launchLimitMs));
        TestSupport::processEvents();
        EXPECT_EQ(Platform::ServiceStart::neverStarted().join(QStringLiteral(", ")).toStdString(), "")
            << "made by the shipped wiring and never started";
        application.model().finishPendingWork();
    }
}
