#pragma once

#include "Platform/Systemd/UserUnitManager.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <optional>
#include <vector>

namespace QuarnelBrenloweTests {

/// The user service manager as the tests see it: it records every request and keeps unit
/// file states in memory. A transient unit is started as a detached process of its own (in
/// the given environment), which is what systemd does for it, minus the cgroup.
class RecordingUnitManager final : public Platform::UserUnitManager {
public:
    struct Transient {
        QString unit;
        QStringList argv;
        QStringList environment;
        qint64 pid = 0;
    };

    bool available = true;
    std::map<QString, UnitFileState> states;
    std::vector<QString> calls;
    std::vector<Transient> transients;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::optional<QString> failWith;

    bool isAvailable() const override { return available; }

    UnitFileState unitFileState(const QString& unit) override
    {
        const auto it = states.find(unit);
        return it == states.end() ? UnitFileState::notFound : it->second;
    }

    std::expected<void, QString> enableAndStart(const QString& unit) override
    {
        calls.push_back(QStringLiteral("enable ") + unit);
        if (failWith) {
            return std::unexpected(*failWith);
        }
        states[unit] = UnitFileState::enabled;
        return {};
    }

    std::expected<void, QString> disableAndStop(const QString& unit) override
    {
        calls.push_back(QStringLiteral("disable ") + unit);
        if (failWith) {
            return std::unexpected(*failWith);
        }
        states[unit] = UnitFileState::disabled;
        return {};
    }

    std::expected<void, QString> startTransient(const QString& unit, const QStringList& argv, const QString&,
                                                const QStringList& unitEnvironment) override
    {
        calls.push_back(QStringLiteral("transient ") + unit);
        if (failWith) {
            return std::unexpected(*failWith);
        }
        QProcess process;
        process.setProgram(argv.value(0));
        process.setArguments(argv.mid(1));
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!process.startDetached(&pid)) {
            return std::unexpected(QStringLiteral("spawn failed"));
        }
        transients.push_back({unit, argv, unitEnvironment, pid});
        return {};
    }
};

} // namespace QuarnelBrenloweTests
