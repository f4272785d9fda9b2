#include "QuarnelBrenlowe/Watchdog/WatchdogAgent.h"

#include "CorlaEngine/AtomicFile.h"
#include "QuarnelBrenlowe/Shell/LaunchArguments.h"
#include "QuarnelBrenlowe/Watchdog/WatchdogLog.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>

namespace QuarnelBrenlowe::WatchdogAgent {

using State = Platform::UserUnitManager::UnitFileState;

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

QString unitFileText(const QString& executable)
{
    return QStringLiteral("[Unit]\n"
                          "Description=Quarnel Brenlowe crash watchdog\n"
                          "\n"
                          "[Service]\n"
                          "Type=exec\n"
                          "ExecStart=%1 %2\n"
                          "Restart=on-failure\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=default.target\n")
        .arg(quotedUnitArgument(executable), LaunchArguments::watchdog);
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
    return Action::none;
}

void setEnabled(bool enable, Platform::UserUnitManager& units, const QString& unitFolder, const QString& executable)
{
    if (!units.isAvailable()) {
        qCInfo(lcWatchdog) << "No user service manager: the watchdog is not" << (enable ? "registered" : "removed");
        return;
    }
    const QString path = unitFolder + QLatin1Char('/') + unitName;
    State state = units.unitFileState(unitName);
    // An enabled unit that starts another executable (the application moved) is written anew.
    if (enable && state == State::enabled) {
        QFile existing(path);
        if (!existing.open(QIODevice::ReadOnly) || existing.readAll() != unitFileText(executable).toUtf8()) {
            state = State::other;
        }
    }
    switch (action(enable, state)) {
    case Action::none:
        return;
    case Action::enable: {
        if (auto made = CorlaEngine::AtomicFile::makePrivateFolders(unitFolder); !made) {
            qCWarning(lcWatchdog).noquote() << QStringLiteral("Couldn’t register the watchdog: %1").arg(made.error());
            return;
        }
        if (auto written = CorlaEngine::AtomicFile::write(path, unitFileText(executable).toUtf8()); !written) {
            qCWarning(lcWatchdog).noquote() << QStringLiteral("Couldn’t register the watchdog: %1").arg(written.error());
            return;
        }
        if (auto enabled = units.enableAndStart(unitName); !enabled) {
            qCWarning(lcWatchdog).noquote() << QStringLiteral("Couldn’t register the watchdog: %1").arg(enabled.error());
        }
        return;
    }
    case Action::disable:
        if (auto disabled = units.disableAndStop(unitName); !disabled) {
            qCWarning(lcWatchdog).noquote() << QStringLiteral("Couldn’t remove the watchdog: %1").arg(disabled.error());
        }
        return;
    }
}

void reopenApplication(Platform::UserUnitManager& units, const QString& executable)
{
    const QStringList argv{executable, LaunchArguments::reopenedAfterCrash};
    if (units.isAvailable()) {
        const QString unit = QStringLiteral("app.quarnel.brenlowe.reopened-%1.service")
                                 .arg(QDateTime::currentMSecsSinceEpoch());
        if (auto started = units.startTransient(unit, argv, QStringLiteral("Quarnel Brenlowe")); !started) {
            qCWarning(lcWatchdog).noquote() << QStringLiteral("Couldn’t reopen Quarnel Brenlowe: %1").arg(started.error());
        }
        return;
    }
    if (!QProcess::startDetached(executable, {LaunchArguments::reopenedAfterCrash})) {
        qCWarning(lcWatchdog).noquote() << QStringLiteral("Couldn’t reopen Quarnel Brenlowe: %1")
                                               .arg(QStringLiteral("the program could not be started"));
    }
}

} // namespace QuarnelBrenlowe::WatchdogAgent
