#pragma once

#include "TestSupport/ChildRun.h"
#include "TestSupport/EventLoopWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>

namespace TestSupport {

/// A Wayland compositor for tests of the application as a native Wayland client: weston with
/// its headless backend (no input devices, no screen), or nested in a virtual X server of its
/// own where a test clicks (`startNested`), its socket in a runtime folder of its own so that
/// it meets no other compositor. Like `VirtualDesktop`, it runs the part of a test that shows
/// windows in a child process of the test program, on Qt's Wayland platform.
class WestonSession {
public:
    /// What a session needs that is not installed (empty: nothing missing): weston, and Qt's
    /// Wayland platform plugin (qt6-wayland).
    static QString missing()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty()) {
            return QStringLiteral("weston");
        }
        const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
        if (platforms.entryList({QStringLiteral("libqwayland-generic*")}).isEmpty()) {
            return QStringLiteral("Qt's Wayland platform plugin (qt6-wayland)");
        }
        return {};
    }

    /// What a nested session needs besides `missing()`: a virtual X server, xdotool to click
    /// and ImageMagick's import to look.
    static QString missingForInput()
    {
        for (const char* tool : {"Xvfb", "xdotool", "import"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                return QString::fromLatin1(tool);
            }
        }
        return missing();
    }

    ~WestonSession()
    {
        for (QProcess* p : {&weston_, &xvfb_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(10'000)) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
        }
    }

    /// Starts weston with one output of `size` and waits until its socket takes clients.
    /// False with `why()` when it did not start.
    bool start(QSize size = {1280, 800}) { return startWeston(size, {}); }

    /// Starts weston nested in a virtual X server of its own (its X11 backend), its output a
    /// window of `size` at the server's top-left corner, so that X input (xdotool) reaches the
    /// compositor as a person's would. False with `why()` when either did not start.
    bool startNested(QSize size = {1280, 800})
    {
        xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
        xvfb_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0",
                                             QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                                             "-nolisten", "tcp"});
        if (!xvfb_.waitForStarted(10'000) || !waitUntil([&] { return xvfb_.canReadLine(); }, 60'000)) {
            why_ = QStringLiteral("Xvfb did not start: %1").arg(QString::fromUtf8(xvfb_.readAllStandardError()));
            return false;
        }
        display_ = QStringLiteral(":") + QString::fromUtf8(xvfb_.readLine()).trimmed();
        return startWeston(size, display_);
    }

    const QString& why() const { return why_; }
    QString runtimeFolder() const { return runtime_.path(); }
    const QString& socket() const { return socket_; }
    /// The virtual X server of a nested session.
    const QString& display() const { return display_; }

    /// Runs this test program again as a client of the compositor, on Qt's Wayland platform
    /// and with no X server, with only the tests of `filter`, `marker` set in its environment
    /// and `extra` besides; returns its exit code and its output (both channels, in order).
    std::pair<int, QString> runChild(const QString& filter, const char* marker,
                                     const QProcessEnvironment& extra = {}) const
    {
        QProcess child;
        startChild(child, filter, marker, extra);
        if (!child.waitForFinished(300'000)) {
            child.kill();
            child.waitForFinished(5000);
            return {-1, QStringLiteral("timed out\n") + QString::fromUtf8(child.readAll())};
        }
        return {child.exitCode(), QString::fromUtf8(child.readAll())};
    }

    /// Starts that child and returns at once, for a test that works with it while it runs.
    void startChild(QProcess& child, const QString& filter, const char* marker,
                    const QProcessEnvironment& extra = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("WAYLAND_DISPLAY", socket_);
        env.insert("XDG_SESSION_TYPE", "wayland");
        env.insert("QT_QPA_PLATFORM", "wayland");
        env.remove("DISPLAY");
        // Qt's Wayland platform binds the compositor's globals as it starts and never lets them
        // go: exactly those frames are left out of the child's leak report. They lie below
        // libwayland, which has no frame pointers: the exact unwinder finds them.
        const QString suppressions = runtime_.path() + QStringLiteral("/lsan-qtwayland.supp");
        if (QFile file(suppressions); file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write("leak:QtWaylandClient::QWaylandIntegration::initialize\n"
                       "leak:QtWaylandClient::QWaylandIntegration::QWaylandIntegration\n");
        }
        const auto joined = [&](const char* name, const QString& more) {
            const QString before = env.value(QString::fromLatin1(name));
            env.insert(QString::fromLatin1(name), before.isEmpty() ? more : before + QLatin1Char(':') + more);
        };
        joined("LSAN_OPTIONS", QStringLiteral("suppressions=%1:print_suppressions=0").arg(suppressions));
        joined("ASAN_OPTIONS", QStringLiteral("fast_unwind_on_malloc=0"));
        startChildRun(child, env, filter, marker, extra);
    }

private:
    bool startWeston(QSize size, const QString& display)
    {
        if (!runtime_.isValid()) {
            why_ = QStringLiteral("no temporary folder");
            return false;
        }
        // libwayland refuses a runtime folder others may enter.
        QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.remove("WAYLAND_DISPLAY");
        env.remove("DISPLAY");
        if (!display.isEmpty()) {
            env.insert("DISPLAY", display);
        }
        weston_.setProcessEnvironment(env);
        weston_.setProcessChannelMode(QProcess::MergedChannels);
        weston_.start(QStringLiteral("weston"),
                      {"--no-config", display.isEmpty() ? "--backend=headless-backend.so" : "--backend=x11-backend.so",
                       "--socket=" + socket_, QStringLiteral("--width=%1").arg(size.width()),
                       QStringLiteral("--height=%1").arg(size.height()), "--idle-time=0"});
        if (!weston_.waitForStarted(10'000)) {
            why_ = QStringLiteral("weston did not start: %1").arg(weston_.errorString());
            return false;
        }
        // The socket appears once the compositor listens; on a busy machine that takes a while.
        const QString path = runtime_.path() + QLatin1Char('/') + socket_;
        if (!waitUntil([&] { return QFile::exists(path) || weston_.state() == QProcess::NotRunning; }, 60'000)
            || weston_.state() == QProcess::NotRunning) {
            why_ = QStringLiteral("weston did not open its socket: %1").arg(QString::fromUtf8(weston_.readAll()));
            return false;
        }
        return true;
    }

    QTemporaryDir runtime_;
    QString socket_ = QStringLiteral("wayland-qb-test");
    QProcess weston_;
    QProcess xvfb_;
    QString display_;
    QString why_;
};

} // namespace TestSupport
