#include "QuarnelBrenlowe/Watchdog/SessionFile.h"
#include "QuarnelBrenlowe/Support/AppSandbox.h"
#include "TestSupport/FakeStatusNotifierWatcher.h"
#include "TestSupport/VirtualDesktop.h"
#include "TestSupport/WestonSession.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace QuarnelBrenloweTests;

namespace {

// Generous limits: the application starts, and ends with its leak check, under AddressSanitizer
// on a busy machine.
constexpr int startLimitMs = 60000;
constexpr int quitLimitMs = 60000;

bool isRunning(const QProcess& process)
{
    return process.state() != QProcess::NotRunning;
}

} // namespace

TEST(ApplicationProcess, StartsInDemoModeAsksForOnboardingAndQuitsCleanlyOnSIGTERM)
{
    AppSandbox sandbox;
    ASSERT_TRUE(sandbox.isReady());
    sandbox.writeSettings(R"({"isDemoModeEnabled": true})");
    // A panel on the session bus.
    TestSupport::FakeStatusNotifierWatcher watcher;
    QDBusConnection panel = sandbox.connectToBus(QStringLiteral("panel"));
    ASSERT_TRUE(panel.registerVirtualObject(watcher.path, &watcher));
    ASSERT_TRUE(panel.registerService(watcher.service));

    QProcess app;
    sandbox.prepare(app);
    app.start();
    ASSERT_TRUE(app.waitForStarted(startLimitMs));
    QByteArray log;
    // A first run opens onboarding.
    ASSERT_TRUE(readUntil(app, log, "Opened the onboarding window", startLimitMs)) << log.toStdString();
    // The tray item registers with the panel.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !watcher.registered.isEmpty(); }, startLimitMs)) << log.toStdString();
    // The desktop entry's quick action from a second launch reaches this instance (which shows
    // onboarding, so coming forward alone would not ask for the dashboard).
    QProcess quickAction;
    sandbox.prepare(quickAction, {QStringLiteral("--open-dashboard")});
    quickAction.start();
    ASSERT_TRUE(quickAction.waitForFinished(startLimitMs));
    EXPECT_EQ(quickAction.exitCode(), 0);
    EXPECT_TRUE(readUntil(app, log, "Opened the dashboard window", startLimitMs)) << log.toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QuarnelBrenlowe::SessionFile::readPID(sandbox.sessionPath()).has_value(); }));
    EXPECT_EQ(*QuarnelBrenlowe::SessionFile::readPID(sandbox.sessionPath()), app.processId());

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(quitLimitMs)) << "the quit path must end the process";
    log += app.readAll();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << log.toStdString();
    EXPECT_EQ(app.exitCode(), 0) << log.toStdString();
    EXPECT_TRUE(log.contains("Quitting at the system’s request")) << log.toStdString();
    EXPECT_FALSE(QFile::exists(sandbox.sessionPath())) << "a normal quit removes the session file";
}

TEST(ApplicationProcess, OfTwoLaunchesAtOnceExactlyOneStaysAndTheOtherHandsOver)
{
    AppSandbox sandbox;
    ASSERT_TRUE(sandbox.isReady());
    sandbox.writeSettings(R"({"isDemoModeEnabled": true})");

    QProcess first;
    QProcess second;
    sandbox.prepare(first);
    sandbox.prepare(second);
    first.start();
    second.start();
    ASSERT_TRUE(first.waitForStarted(startLimitMs));
    ASSERT_TRUE(second.waitForStarted(startLimitMs));

    ASSERT_TRUE(TestSupport::waitUntil([&] { return !isRunning(first) || !isRunning(second); }, startLimitMs));
    QProcess& loser = isRunning(first) ? second : first;
    QProcess& winner = isRunning(first) ? first : second;
    const QByteArray loserLog = loser.readAll();
    EXPECT_EQ(loser.exitStatus(), QProcess::NormalExit) << loserLog.toStdString();
    EXPECT_EQ(loser.exitCode(), 0) << loserLog.toStdString();
    // Normally the owner answers; an owner still busy starting up (this machine is loaded,
    // everything runs under AddressSanitizer) may answer after the loser's limit. Either way
    // the loser ends and the request reaches the owner.
    EXPECT_TRUE(loserLog.contains("asked it to come forward") || loserLog.contains("did not answer"))
        << loserLog.toStdString();

    // The hand-over reached the instance that stays, and it is still there.
    QByteArray winnerLog;
    EXPECT_TRUE(readUntil(winner, winnerLog, "Asked to come forward by another launch", startLimitMs))
        << winnerLog.toStdString();
    EXPECT_TRUE(isRunning(winner));
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        return QuarnelBrenlowe::SessionFile::readPID(sandbox.sessionPath()) == std::optional<pid_t>(winner.processId());
    }));

    ::kill(static_cast<pid_t>(winner.processId()), SIGTERM);
    ASSERT_TRUE(winner.waitForFinished(quitLimitMs));
    EXPECT_EQ(winner.exitCode(), 0) << winner.readAll().toStdString();
}

TEST(ApplicationProcess, TheTrayMenusSettingsOpensTheSettingsWindow)
{
    AppSandbox sandbox;
    ASSERT_TRUE(sandbox.isReady());
    sandbox.writeSettings(R"({"isDemoModeEnabled": true, "hasCompletedOnboarding": true})");
    TestSupport::FakeStatusNotifierWatcher watcher;
    QDBusConnection panel = sandbox.connectToBus(QStringLiteral("panel"));
    ASSERT_TRUE(panel.registerVirtualObject(watcher.path, &watcher));
    ASSERT_TRUE(panel.registerService(watcher.service));

    QProcess app;
    sandbox.prepare(app);
    app.start();
    ASSERT_TRUE(app.waitForStarted(startLimitMs));
    QByteArray log;
    ASSERT_TRUE(readUntil(app, log, "Opened the dashboard window", startLimitMs)) << log.toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !watcher.registered.isEmpty(); }, startLimitMs)) << log.toStdString();

    // The panel clicks "Settings…" in the tray item's menu, as a desktop's panel does.
    const QString service = watcher.registered.front().section(QLatin1Char('/'), 0, 0);
    constexpr int settingsItem = 7; // the tray menu's "Settings…"
    QDBusMessage click = QDBusMessage::createMethodCall(service, QStringLiteral("/MenuBar"),
                                                        QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
    click << settingsItem << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    // Twice: the second click brings the one window forward.
    for (int time = 0; time < 2; ++time) {
        const QDBusMessage answer = panel.call(click, QDBus::Block, startLimitMs);
        EXPECT_NE(answer.type(), QDBusMessage::ErrorMessage) << answer.errorMessage().toStdString();
        ASSERT_TRUE(readUntil(app, log, "Opened the settings window", startLimitMs)) << log.toStdString();
        log.clear();
    }
    EXPECT_FALSE(log.contains("not available")) << log.toStdString();

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(quitLimitMs));
    EXPECT_EQ(app.exitCode(), 0);
}

// In a Wayland session that has an X server too, the application runs through X11 unless the
// person named a platform; without an X server it runs on Wayland. Each launch says which and
// why. A test compositor (weston, headless) and a virtual X server stand for the session.
TEST(ApplicationProcess, ChoosesX11InAWaylandSessionWithAnXServer)
{
    if (const QString missing = TestSupport::WestonSession::missing(); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    }
    if (const QString missing = TestSupport::VirtualDesktop::missing(TestSupport::VirtualDesktop::WindowManager::openbox);
        !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    }
    TestSupport::WestonSession weston;
    ASSERT_TRUE(weston.start()) << qPrintable(weston.why());
    TestSupport::VirtualDesktop x11;
    ASSERT_TRUE(x11.start(TestSupport::VirtualDesktop::WindowManager::openbox)) << qPrintable(x11.why());

    struct Case {
        const char* what;
        bool xServer;
        const char* platform; // QT_QPA_PLATFORM; empty: unset
        const char* said;
    };
    const Case cases[] = {
        {"XWayland there", true, "", "Platform xcb - Wayland session with an X server (XWayland)"},
        {"Wayland chosen", true, "wayland", "Platform wayland - platform \"wayland\" chosen with QT_QPA_PLATFORM"},
        {"no X server", false, "", "Platform wayland - Wayland session without an X server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppSandbox sandbox;
        ASSERT_TRUE(sandbox.isReady());
        sandbox.writeSettings(R"({"isDemoModeEnabled": true, "hasCompletedOnboarding": true})");
        QProcess app;
        sandbox.prepare(app);
        QProcessEnvironment env = app.processEnvironment();
        env.insert("XDG_SESSION_TYPE", "wayland");
        // A path: the sandbox has a runtime folder of its own.
        env.insert("WAYLAND_DISPLAY", weston.runtimeFolder() + QLatin1Char('/') + weston.socket());
        if (c.xServer) {
            env.insert("DISPLAY", x11.display());
        }
        if (*c.platform != 0) {
            env.insert("QT_QPA_PLATFORM", QString::fromLatin1(c.platform));
        } else {
            env.remove("QT_QPA_PLATFORM");
        }
        app.setProcessEnvironment(env);
        app.start();
        ASSERT_TRUE(app.waitForStarted(startLimitMs));
        QByteArray log;
        EXPECT_TRUE(readUntil(app, log, c.said, startLimitMs)) << log.toStdString();
        ASSERT_TRUE(readUntil(app, log, "Opened the dashboard window", startLimitMs)) << log.toStdString();
        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        ASSERT_TRUE(app.waitForFinished(quitLimitMs));
        log += app.readAll();
        EXPECT_EQ(app.exitCode(), 0) << log.toStdString();
    }
}
