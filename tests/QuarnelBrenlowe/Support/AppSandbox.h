#pragma once

#include "TestSupport/PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

namespace QuarnelBrenloweTests {

inline QString appExecutable()
{
    return QStringLiteral(QB_APP_EXECUTABLE);
}

/// A home of its own for the real application: HOME and the XDG folders in a temporary
/// folder, and one private bus that stands in for both the session and the system bus (no
/// logind, no systemd, no keyring on it), so nothing of the machine is touched.
class AppSandbox {
public:
    AppSandbox()
    {
        for (const char* sub : {"home", "config", "data", "runtime"}) {
            QDir(root_.path()).mkpath(QString::fromLatin1(sub));
        }
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool isReady() const { return root_.isValid() && bus_.isUp(); }
    /// A connection of the test's own to the sandbox's bus (a panel, a second party).
    QDBusConnection connectToBus(const QString& name) { return bus_.connect(name); }
    QString path(const char* sub) const { return root_.path() + QLatin1Char('/') + QString::fromLatin1(sub); }
    QString sessionPath() const { return path("data") + QStringLiteral("/Quarnel Brenlowe/Session"); }
    QString settingsPath() const { return path("config") + QStringLiteral("/Quarnel Brenlowe/settings.json"); }

    void writeSettings(const QByteArray& json) const
    {
        QDir().mkpath(path("config") + QStringLiteral("/Quarnel Brenlowe"));
        QFile file(settingsPath());
        if (file.open(QIODevice::WriteOnly)) {
            file.write(json);
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path("home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus_.address());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("app.quarnel.brenlowe.*.info=true"));
        // The suppression names a frame deep in the stack: full stacks for allocations.
        env.insert(QStringLiteral("LSAN_OPTIONS"),
                   QStringLiteral("suppressions=" QB_TEST_DATA_DIR "/lsan.supp:print_suppressions=0"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("fast_unwind_on_malloc=0"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    /// A process of the application in this sandbox, its output kept for reading.
    void prepare(QProcess& process, const QStringList& arguments = {}) const
    {
        process.setProgram(appExecutable());
        process.setArguments(arguments);
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::MergedChannels);
    }

private:
    QTemporaryDir root_;
    TestSupport::PrivateBus bus_;
};

/// Reads what a running process has written so far into `log`; true once `text` is in it.
inline bool readUntil(QProcess& process, QByteArray& log, const QByteArray& text, int limitMs = 30000)
{
    return TestSupport::waitUntil(
        [&] {
            log += process.readAll();
            return log.contains(text);
        },
        limitMs);
}

} // namespace QuarnelBrenloweTests
