/*
 * Runs a PulseAudio daemon whose socket, runtime folder and home all sit in one temporary folder.
 * The constructor prepares the folders, points this process at the socket and calls start(), which
 * returns once pactl gets an answer or records why not in failure_. The socket path never changes,
 * so clients can find the daemon again after stop() and start(). The pactl helpers and the daemon
 * share environment(), which keeps both away from the user's own sound server.
 */
#include "PrivatePulse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/prctl.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace AlertDeliveryTests {

PrivatePulse::PrivatePulse(Options options)
    : options_(std::move(options))
{
    QDir(dir_.path()).mkpath(QStringLiteral("rt/pulse"));
    QDir(dir_.path()).mkpath(QStringLiteral("home"));
    // Owner-only access, as a runtime directory is expected to have.
    QFile::setPermissions(dir_.path() + QStringLiteral("/rt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PULSE_SERVER", server().toUtf8());
    if (!start()) {
        return;
    }
}

PrivatePulse::~PrivatePulse()
{
    stop();
}

QString PrivatePulse::server() const
{
    return QStringLiteral("unix:") + dir_.path() + QStringLiteral("/native");
}

QProcessEnvironment PrivatePulse::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_PRELOAD"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path() + QStringLiteral("/rt"));
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir_.path() + QStringLiteral("/rt/pulse"));
    env.insert(QStringLiteral("HOME"), dir_.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("PULSE_SERVER"), server());
    return env;
}

bool PrivatePulse::start()
{
    // A restart begins clean; an earlier failure must not outlive a successful start.
    failure_.clear();
    daemon_.setProcessEnvironment(environment());
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    daemon_.setStandardOutputFile(QProcess::nullDevice());
    // Appending keeps the lines from before a restart, which lets streamsCreated count across
    // daemon runs.
    daemon_.setStandardErrorFile(options_.logStreams ? logPath() : QProcess::nullDevice(), QIODevice::Append);
    QString sink = QStringLiteral("module-null-sink sink_name=alarm");
    if (!options_.sinkClass.isEmpty()) {
        // With the default options the argument becomes "module-null-sink sink_name=alarm
        // sink_properties=device.class=sound".
        sink += QStringLiteral(" sink_properties=device.class=") + options_.sinkClass;
    }
    // -n skips the default start-up script, so only the modules given with -L are loaded. The
    // negative idle time keeps the daemon running while no client is connected, and --daemonize=no
    // keeps it as the direct child that stop() can kill.
    QStringList arguments{QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("--use-pid-file=no"), QStringLiteral("-n"), QStringLiteral("-L"),
                          QStringLiteral("module-native-protocol-unix socket=%1/native auth-anonymous=1").arg(dir_.path()),
                          QStringLiteral("-L"), sink, QStringLiteral("-L"), QStringLiteral("module-always-sink")};
    if (options_.streamRestore) {
        arguments << QStringLiteral("-L") << QStringLiteral("module-stream-restore");
    }
    if (options_.logStreams) {
        // At "info" the daemon logs each stream it creates with its media name.
        arguments << QStringLiteral("--log-target=stderr") << QStringLiteral("--log-level=info");
    }
    daemon_.start(QStringLiteral("pulseaudio"), arguments);
    if (!daemon_.waitForStarted(10'000)) {
        failure_ = QStringLiteral("pulseaudio did not start");
        return false;
    }
    // Ready once pactl gets an answer (a start-up check, not a timing of the code under test).
    for (int i = 0; i < 100; ++i) {
        if (pactl({QStringLiteral("info")})) {
            return true;
        }
        // A hundred tries with 50 ms between them allow about 5 s, plus the time the pactl runs
        // take.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    failure_ = QStringLiteral("pulseaudio did not answer");
    return false;
}

void PrivatePulse::stop()
{
    if (daemon_.state() == QProcess::NotRunning) {
        return;
    }
    daemon_.kill();
    daemon_.waitForFinished(5'000);
    // A killed daemon cannot remove its socket file, so it is deleted here and the next start
    // finds the path free.
    QFile::remove(dir_.path() + QStringLiteral("/native"));
}

QString PrivatePulse::logPath() const
{
    return dir_.path() + QStringLiteral("/pulseaudio.log");
}

int PrivatePulse::streamsCreated(const QString& name) const
{
    QFile log(logPath());
    if (!log.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // "sink-input.c: Created input 3 "Alert chime" on alarm with sample spec …"
    const QByteArray created = "Created input ";
    // The quotes make the match exact: looking for "Alert" does not count a stream called "Alert
    // chime". Searching from the "Created input" position ignores a name that appears earlier in
    // the line.
    const QByteArray named = " \"" + name.toUtf8() + "\" on ";
    int count = 0;
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (const qsizetype at = line.indexOf(created); at >= 0 && line.indexOf(named, at) >= 0) {
            ++count;
        }
    }
    return count;
}

bool PrivatePulse::pactl(const QStringList& arguments)
{
    // Success with nothing printed still counts, because an empty byte array is a value.
    return pactlOutput(arguments).has_value();
}

std::optional<QByteArray> PrivatePulse::pactlOutput(const QStringList& arguments)
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral("pactl"), arguments);
    // waitForFinished is false both when pactl could not start and when it ran past 5 s, so a
    // missing program and a silent daemon look alike to the caller.
    if (!p.waitForFinished(5'000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

} // namespace AlertDeliveryTests
