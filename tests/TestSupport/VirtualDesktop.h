#pragma once

#include "TestSupport/ChildRun.h"
#include "TestSupport/EventLoopWait.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QStringList>

#include <functional>

namespace TestSupport {

/// Waits (on the event loop) until `done` holds, at most `ms` of real time: ample for a busy
/// machine, where the X server, the window manager and the test share a core or two.
inline bool waitOnEventLoop(const std::function<bool()>& done, int ms = 30'000) { return waitUntil(done, ms); }

/// A virtual X server (Xvfb, on a display it picks itself) with a real EWMH window manager
/// managing it, for tests of what a window manager does to the application's windows. Tests
/// run the part that shows windows in a child process on that display (the test programs
/// themselves draw on the offscreen platform): see `runChild`.
class VirtualDesktop {
public:
    enum class WindowManager { openbox, xfwm4 };

    static const char* name(WindowManager wm) { return wm == WindowManager::openbox ? "openbox" : "xfwm4"; }

    /// The programs a desktop with `wm` needs that are not installed (empty: none missing).
    static QString missing(WindowManager wm)
    {
        for (const char* tool : {"Xvfb", name(wm), "xprop", "xwininfo", "xrandr"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                return QString::fromLatin1(tool);
            }
        }
        return {};
    }

    ~VirtualDesktop()
    {
        for (QProcess* p : {&wm_, &xvfb_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                p->waitForFinished(5000);
            }
        }
    }

    /// How the server's screen is shown: as one monitor, or as two side by side, "Left" and
    /// "Right" (RandR monitors, as two outputs of one screen are; Qt makes a screen of each).
    enum class Monitors { one, two };

    /// Starts the server with one screen of `screen` and `wm` on it (xfwm4 with its
    /// compositor on, as XFCE runs it; no vertical blank to wait for, as Xvfb has no display),
    /// and waits until the window manager manages the screen.
    /// False with `why()` when either did not start.
    bool start(WindowManager wm, QSize screen = {1280, 800}, Monitors monitors = Monitors::one)
    {
        // On a loaded machine the window manager may take long to take the screen, and one
        // that gave up is started again. Once, under a full parallel run, a window manager
        // could not open the display the server had just named, twice: each new try starts
        // both anew.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (startServer(screen, monitors) && (monitors == Monitors::one || splitScreen(screen))
                && startWindowManager(wm)) {
                return true;
            }
            stop(wm_);
            if (xvfb_.state() == QProcess::NotRunning) {
                why_ += QStringLiteral("Xvfb on %1 ended: %2\n").arg(display_, QString::fromUtf8(xvfb_.readAllStandardError()));
            }
            stop(xvfb_);
        }
        return false;
    }

    const QString& display() const { return display_; }
    const QString& why() const { return why_; }

    /// What `xprop -root <name>` says on this display.
    QString rootProperty(const char* name) const
    {
        QProcess p;
        p.start(QStringLiteral("xprop"), {"-display", display_, "-root", QString::fromLatin1(name)});
        p.waitForFinished(10'000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    /// Runs this test program again on the display, on the native X11 platform, with only
    /// the tests of `filter`, `marker` set in its environment (so that those tests know they
    /// run in the child) and `extra` besides; returns its exit code and output.
    std::pair<int, QString> runChild(const QString& filter, const char* marker,
                                     const QProcessEnvironment& extra = {}) const
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        startChildRun(child, env, filter, marker, extra);
        if (!child.waitForFinished(300'000)) {
            child.kill();
            child.waitForFinished(5000);
            return {-1, QStringLiteral("timed out\n") + QString::fromUtf8(child.readAll())};
        }
        return {child.exitCode(), QString::fromUtf8(child.readAll())};
    }

    /// The window manager's process (to pause it, for one).
    qint64 windowManagerProcess() const { return wm_.processId(); }

private:
    static void stop(QProcess& p)
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

    bool startServer(QSize screen, Monitors monitors)
    {
        xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
        QStringList arguments{"-displayfd", "1", "-screen", "0",
                              QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), "-nolisten", "tcp"};
        if (monitors == Monitors::two) {
            // The server resets as its last client leaves, which forgets the monitors set by
            // one xrandr call before the next connects.
            arguments << "-noreset";
        }
        xvfb_.start(QStringLiteral("Xvfb"), arguments);
        if (!xvfb_.waitForStarted(5000) || !xvfb_.waitForReadyRead(10'000)) {
            why_ += QStringLiteral("Xvfb did not start: %1\n").arg(QString::fromUtf8(xvfb_.readAllStandardError()));
            stop(xvfb_);
            return false;
        }
        display_ = QStringLiteral(":") + QString::fromUtf8(xvfb_.readLine()).trimmed();
        return true;
    }

    bool xrandr(const QStringList& arguments)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("xrandr"), QStringList{"-display", display_} + arguments);
        p.waitForFinished(30'000);
        const QString out = QString::fromUtf8(p.readAll());
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            why_ += QStringLiteral("xrandr %1: %2\n").arg(arguments.join(u' '), out);
            return false;
        }
        return true;
    }

    // Xvfb has one output the size of the screen, whose monitor cannot be removed or changed:
    // two monitors are set over its halves and the output is switched off (keeping the
    // screen's size), which leaves them alone.
    bool splitScreen(QSize screen)
    {
        const int half = screen.width() / 2;
        const auto geometry = [&](int x) {
            // Millimetres as at 96 dots an inch; they play no part in the tests.
            return QStringLiteral("%1/%2x%3/%4+%5+0")
                .arg(half)
                .arg(half * 254 / 960)
                .arg(screen.height())
                .arg(screen.height() * 254 / 960)
                .arg(x);
        };
        if (!xrandr({"--setmonitor", "Left", geometry(0), "none"})
            || !xrandr({"--setmonitor", "Right", geometry(half), "none"})) {
            return false;
        }
        if (!xrandr({"--fb", QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()), "--output", "screen",
                     "--off"})) {
            return false;
        }
        QProcess p;
        p.start(QStringLiteral("xrandr"), {"-display", display_, "--listmonitors"});
        p.waitForFinished(30'000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        if (!out.startsWith(QLatin1String("Monitors: 2"))) {
            why_ += QStringLiteral("not two monitors: %1\n").arg(out);
            return false;
        }
        return true;
    }

    bool startWindowManager(WindowManager wm)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        // No session bus or session manager: the window manager keeps its built-in settings,
        // not the settings of whoever runs the tests.
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.remove("SESSION_MANAGER");
        wm_.setProcessEnvironment(env);
        // What the window manager says is kept, so that a start that fails can say why.
        wm_.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList arguments = wm == WindowManager::openbox ? QStringList{"--sm-disable"}
                                                                   : QStringList{"--compositor=on", "--vblank=off", "--sm-client-disable"};
        wm_.start(QString::fromLatin1(name(wm)), arguments);
        if (!wm_.waitForStarted(10'000)) {
            why_ += QStringLiteral("%1 did not start\n").arg(QString::fromLatin1(name(wm)));
            return false;
        }
        // Started is not yet managing: a window mapped before the window manager has taken the
        // screen would never be framed. It announces itself on the root window.
        const bool managing = waitOnEventLoop(
            [this] {
                if (wm_.state() == QProcess::NotRunning || xvfb_.state() == QProcess::NotRunning) {
                    return true;
                }
                return rootProperty("_NET_SUPPORTING_WM_CHECK").contains("window id");
            },
            60'000);
        if (managing && wm_.state() != QProcess::NotRunning && xvfb_.state() != QProcess::NotRunning) {
            return true;
        }
        why_ += QStringLiteral("%1 on %2 (%3): %4\n")
                    .arg(QString::fromLatin1(name(wm)), display_,
                         wm_.state() == QProcess::NotRunning ? QStringLiteral("ended") : QStringLiteral("running"),
                         QString::fromUtf8(wm_.readAll()));
        return false;
    }

    QProcess xvfb_;
    QProcess wm_;
    QString display_;
    QString why_;
};

} // namespace TestSupport
