#include "QuarnelBrenlowe/Watchdog/Watchdog.h"

#include "QuarnelBrenlowe/Shell/LaunchArguments.h"
#include "QuarnelBrenlowe/Watchdog/ProcessExecutable.h"
#include "QuarnelBrenlowe/Watchdog/SessionFile.h"
#include "QuarnelBrenlowe/Watchdog/WatchdogAgent.h"
#include "QuarnelBrenlowe/Support/AppSandbox.h"
#include "QuarnelBrenlowe/Support/RecordingUnitManager.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <map>

using namespace QuarnelBrenlowe;
using namespace QuarnelBrenloweTests;

namespace {

/// A scripted world: which processes run the application, what the session file says, the
/// continuous clock, and the reopen requests.
struct World {
    bool applicationExists = true;
    std::optional<pid_t> session;
    std::map<pid_t, bool> running;
    double now = 1000;
    int reopens = 0;

    Watchdog makeWatchdog()
    {
        return Watchdog({
            .applicationExists = [this] { return applicationExists; },
            .sessionPID = [this] { return session; },
            .runsApplication = [this](pid_t pid) { return running[pid]; },
            .reopen = [this] { ++reopens; },
            .now = [this] { return now; },
        });
    }

    // The application crashes: its process is gone, its session file stays.
    void crash(pid_t pid) { running[pid] = false; }
    // The application starts (opened by hand or reopened) and writes its session file.
    void launch(pid_t pid)
    {
        running[pid] = true;
        session = pid;
    }
};

} // namespace

TEST(Watchdog, WatchesTheSessionProcessAndTellsACrashFromAQuit)
{
    World world;
    Watchdog dog = world.makeWatchdog();

    dog.pass();
    EXPECT_FALSE(dog.watched()) << "no session file: nothing to watch";

    world.session = 42; // names a process that is not the application (a reused id)
    dog.pass();
    EXPECT_FALSE(dog.watched());

    world.launch(100);
    dog.pass();
    EXPECT_EQ(dog.watched(), 100);

    // A normal quit removes the file before the process ends: let go, no reopen.
    world.session.reset();
    world.running[100] = false;
    dog.pass();
    EXPECT_FALSE(dog.watched());
    EXPECT_EQ(world.reopens, 0);

    // A crash leaves the file naming the dead process: reopened once.
    world.launch(200);
    dog.pass();
    world.crash(200);
    dog.pass();
    EXPECT_EQ(world.reopens, 1);
    EXPECT_FALSE(dog.watched()) << "nothing is watched until the reopened instance writes its file";
    dog.pass();
    EXPECT_EQ(world.reopens, 1) << "a stale file naming the dead process is not a second crash";

    world.launch(300);
    dog.pass();
    EXPECT_EQ(dog.watched(), 300);

    // The watched process goes while the file already names another running instance.
    world.running[300] = false;
    world.launch(400);
    dog.pass();
    EXPECT_EQ(dog.watched(), 400);
    EXPECT_EQ(world.reopens, 1);

    world.applicationExists = false;
    EXPECT_EQ(dog.pass(), Watchdog::Next::stop) << "the executable was removed";
}

TEST(Watchdog, ReopensAtMostThreeTimesInTenMinutesOfTheContinuousClock)
{
    World world;
    Watchdog dog = world.makeWatchdog();
    pid_t pid = 1000;
    const auto crashOnce = [&] {
        world.launch(++pid);
        dog.pass();
        world.crash(pid);
        dog.pass();
        world.now += 30;
    };

    crashOnce();
    crashOnce();
    crashOnce();
    EXPECT_EQ(world.reopens, 3);
    crashOnce();
    EXPECT_EQ(world.reopens, 3) << "the fourth crash within 600 s is not reopened";
    EXPECT_EQ(dog.reopenTimes().size(), 3u);

    // Opened by hand again, it is watched again; a crash still inside the window is not reopened.
    crashOnce();
    EXPECT_EQ(world.reopens, 3);

    // Once the first reopen is 600 s old (suspended time counts: the clock is CLOCK_BOOTTIME),
    // a crash is reopened again.
    world.now = 1000 + 600;
    crashOnce();
    EXPECT_EQ(world.reopens, 4);
}

TEST(Watchdog, RealApplicationKilledIsReopenedQuietlyUntilTheLimitAndAQuitIsLetGo)
{
    // There is no systemd --user here: under dbus-run-session NameHasOwner("org.freedesktop.systemd1")
    // is false and a call would only activate Debian's stub. So the watchdog runs its real rule
    // over the real application, and its reopen request goes through the unit-manager
    // interface to a manager that starts the transient unit's command as a detached process.
    AppSandbox sandbox;
    ASSERT_TRUE(sandbox.isReady());
    sandbox.writeSettings(R"({"isDemoModeEnabled": true, "hasCompletedOnboarding": true})");
    const QString exe = QFileInfo(appExecutable()).canonicalFilePath();

    RecordingUnitManager units;
    units.environment = sandbox.environment();
    double clock = 5000;
    Watchdog dog({
        .applicationExists = [exe] { return QFileInfo::exists(exe); },
        .sessionPID = [&sandbox] { return SessionFile::readPID(sandbox.sessionPath()); },
        .runsApplication = [exe](pid_t pid) { return ProcessExecutable::runsExecutable(pid, exe); },
        .reopen = [&units, exe] { WatchdogAgent::reopenApplication(units, exe); },
        .now = [&clock] { return clock; },
    });

    std::vector<qint64> started;
    const auto openByHand = [&] {
        QProcess process;
        sandbox.prepare(process);
        process.setStandardOutputFile(QProcess::nullDevice());
        qint64 pid = 0;
        EXPECT_TRUE(process.startDetached(&pid));
        started.push_back(pid);
        return static_cast<pid_t>(pid);
    };
    const auto hasWrittenItsSession = [&](pid_t pid) {
        return TestSupport::waitUntil([&] { return SessionFile::readPID(sandbox.sessionPath()) == pid; }, 60000);
    };
    const auto isGone = [&](pid_t pid) {
        return TestSupport::waitUntil([&] { return !ProcessExecutable::runsExecutable(pid, exe); }, 20000);
    };

    pid_t current = openByHand();
    for (int crash = 1; crash <= 4; ++crash) {
        ASSERT_TRUE(hasWrittenItsSession(current)) << "crash " << crash;
        dog.pass();
        ASSERT_EQ(dog.watched(), current);
        ::kill(current, SIGKILL);
        ASSERT_TRUE(isGone(current));
        dog.pass();
        clock += 20;
        if (crash <= 3) {
            ASSERT_EQ(units.transients.size(), static_cast<std::size_t>(crash)) << "crash " << crash << " is reopened";
            EXPECT_EQ(units.transients.back().argv, (QStringList{exe, LaunchArguments::reopenedAfterCrash}));
            current = static_cast<pid_t>(units.transients.back().pid);
            started.push_back(current);
        } else {
            EXPECT_EQ(units.transients.size(), 3u) << "the fourth crash in 600 s is not reopened";
            EXPECT_FALSE(dog.watched());
        }
    }

    // Opened by hand and quit normally: the session file goes first, nothing is reopened.
    current = openByHand();
    ASSERT_TRUE(hasWrittenItsSession(current));
    dog.pass();
    ASSERT_EQ(dog.watched(), current);
    ::kill(current, SIGTERM);
    ASSERT_TRUE(isGone(current));
    EXPECT_FALSE(QFile::exists(sandbox.sessionPath()));
    dog.pass();
    EXPECT_FALSE(dog.watched());
    EXPECT_EQ(units.transients.size(), 3u);

    for (qint64 pid : started) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}
