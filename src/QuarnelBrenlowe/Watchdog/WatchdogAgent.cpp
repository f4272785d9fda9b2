/*
 * Installs the watchdog as a systemd user unit, removes it again, and starts the application after
 * a crash. Enabling builds the unit text, compares it with the file on disk and reduces the result
 * to one action, so an unchanged setup costs no write. The environment placed in the unit is what
 * the watchdog later hands to the application it reopens.
 */
#include "QuarnelBrenlowe/Watchdog/WatchdogAgent.h"

#include "CorlaEngine/AtomicFile.h"
#include "QuarnelBrenlowe/Shell/LaunchArguments.h"
#include "QuarnelBrenlowe/Watchdog/WatchdogLog.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>

namespace QuarnelBrenlowe::WatchdogAgent {

using State = Platform::UserUnitManager::UnitFileState;

// The shared append at the end of the loop adds the character itself, so the branches add just
// what goes before it: a backslash, or a second % or $. A line feed becomes a backslash and an n,
// and skips that append. For example, /opt/a$b "x" turns into "/opt/a$$b \"x\"".
QString quotedUnitArgument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"')) {
            quoted += QLatin1Char('\\');
        } else if (c == QLatin1Char('%') || c == QLatin1Char('$')) {
            quoted += c;
        } else if (c == QLatin1Char('\n')) {
            quoted += QStringLiteral("\\n");
            continue;
        }
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QStringList graphicalEnvironment(const QProcessEnvironment& from)
{
    // The order matters beyond looks: setEnabled compares the whole unit text byte for byte, so
    // changing it makes existing units count as outdated.
    static const char* const names[] = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                                        "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"};
    QStringList entries;
    for (const char* name : names) {
        const QString key = QString::fromLatin1(name);
        // A variable set to nothing is treated like one that is not set.
        if (from.contains(key) && !from.value(key).isEmpty()) {
            entries << key + QLatin1Char('=') + from.value(key);
        }
    }
    return entries;
}

namespace {
// One Environment= assignment: inside double quotes with \ and " escaped and systemd's
// specifier character doubled ($ is not expanded there); a line break would end the line.
QString quotedAssignment(const QString& entry)
{
    // For example, X=5%$ becomes "X=5%%$".
    QString quoted = QStringLiteral("\"");
    for (QChar c : entry) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"')) {
            quoted += QLatin1Char('\\');
        } else if (c == QLatin1Char('%')) {
            quoted += c;
        } else if (c == QLatin1Char('\n')) {
            quoted += QStringLiteral("\\n");
            continue;
        }
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}
} // namespace

QString unitFileText(const QString& executable, const QStringList& environment)
{
    QString assignments;
    for (const QString& entry : environment) {
        assignments += QStringLiteral("Environment=") + quotedAssignment(entry) + QLatin1Char('\n');
    }
    // The three values go in with a single arg call, so a percent sign and digit inside a path or
    // variable are not taken for another placeholder, as they could be with chained calls. Each
    // assignment brings its own line end, so %3 has none after it and leaves no blank line when
    // the list is empty. With Restart=on-failure, the zero status of a finished watch loop lets
    // the service stay stopped.
    return QStringLiteral("[Unit]\n"
                          "Description=Quarnel Brenlowe crash watchdog\n"
                          "\n"
                          "[Service]\n"
                          "Type=exec\n"
                          "%3"
                          "ExecStart=%1 %2\n"
                          "Restart=on-failure\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=default.target\n")
        .arg(quotedUnitArgument(executable), LaunchArguments::watchdog, assignments);
}

Action action(bool enable, State state)
{
    switch (state) {
    case State::disabled:
        return enable ? Action::enable : Action::none;
    case State::enabled:
        return enable ? Action::none : Action::disable;
    case State::notFound:
        // The unit file is ours to write: not found means not registered yet.
        return enable ? Action::enable : Action::none;
    case State::other:
        return enable ? Action::enable : Action::disable;
    }
    // Reached just for a value outside the listed states.
    return Action::none;
}

void setEnabled(bool enable, Platform::UserUnitManager& units, const QString& unitFolder, const QString& executable,
                const QStringList& environment)
{
    if (!units.isAvailable()) {
        qCInfo(lcWatchdog) << "No user service manager: the watchdog is not" << (enable ? "registered" : "removed");
        return;
    }
    const QString path = unitFolder + QLatin1Char('/') + unitName;
    State state = units.unitFileState(unitName);
    // An enabled unit that starts another executable (the application moved) or in another
    // session's environment is written anew, and the running watchdog restarted.
    const QByteArray text = unitFileText(executable, environment).toUtf8();
    // Disabling needs no comparison, as the file's text has no effect on it. If the application
    // moved from /opt/a to /opt/b, the ExecStart line differs, the state becomes other, and the
    // table below answers with enable. A file that cannot be opened counts as different too.
    if (enable && state == State::enabled) {
        QFile existing(path);
        if (!existing.open(QIODevice::ReadOnly) || existing.readAll() != text) {
            state = State::other;
        }
    }
    switch (action(enable, state)) {
    case Action::none:
        return;
    case Action::enable: {
        // The order is folder, file, manager, because the manager starts what the file on disk
        // says. Each failure returns early, so the manager is not asked to enable a unit whose
        // file could not be written.
        if (auto made = CorlaEngine::AtomicFile::makePrivateFolders(unitFolder); !made) {
            qCWarning(lcWatchdog).noquote() << QStringLiteral("Couldn’t register the watchdog: %1").arg(made.error());
            return;
        }
        if (auto written = CorlaEngine::AtomicFile::write(path, text); !written) {
            qCWarning(lcWatchdog).noquote() << QStringLiteral("Couldn’t register the watchdog: %1").arg(written.error());
            return;
        }
        if (auto enabled = units.enableAndStart(unitName); !enabled) {
            qCWarning(lcWatchdog).noquote() << QStringLiteral("Couldn’t register the watchdog: %1").arg(enabled.error());
        }
        return;
    }
    case Action::disable:
        // No file is deleted here; a later enable writes it anew before asking the manager.
        if (auto disabled = units.disableAndStop(unitName); !disabled) {
            qCWarning(lcWatchdog).noquote() << QStringLiteral("Couldn’t remove the watchdog: %1").arg(disabled.error());
        }
        return;
    }
}

void reopenApplication(Platform::UserUnitManager& units, const QString& executable, const QStringList& environment)
{
    const QStringList argv{executable, LaunchArguments::reopenedAfterCrash};
    if (units.isAvailable()) {
        // The milliseconds keep the name apart from those of earlier reopens, whose units may
        // still be loaded.
        const QString unit = QStringLiteral("app.quarnel.brenlowe.reopened-%1.service")
                                 .arg(QDateTime::currentMSecsSinceEpoch());
        if (auto started = units.startTransient(unit, argv, QStringLiteral("Quarnel Brenlowe"), environment); !started) {
            qCWarning(lcWatchdog).noquote() << QStringLiteral("Couldn’t reopen Quarnel Brenlowe: %1").arg(started.error());
        }
        // A failed start is logged and not tried again as a detached process. The attempt still
        // counts towards the limit, since Watchdog::pass records the time before it calls reopen.
        return;
    }
    // The detached process inherits this process's environment, so the environment parameter plays
    // no part on this path.
    if (!QProcess::startDetached(executable, {LaunchArguments::reopenedAfterCrash})) {
        qCWarning(lcWatchdog).noquote() << QStringLiteral("Couldn’t reopen Quarnel Brenlowe: %1")
                                               .arg(QStringLiteral("the program could not be started"));
    }
}

} // namespace QuarnelBrenlowe::WatchdogAgent
