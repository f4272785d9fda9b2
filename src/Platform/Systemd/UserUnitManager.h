#pragma once

#include <QString>
#include <QStringList>

#include <expected>

namespace Platform {

/// The user's service manager (systemd --user), reduced to what the application needs:
/// enable or disable one unit file of its own, and start a program in a transient unit of
/// its own. Every call blocks until the manager has answered. Errors are short public
/// texts (the D-Bus error name), never paths.
class UserUnitManager {
public:
    enum class UnitFileState { enabled, disabled, notFound, other };

    virtual ~UserUnitManager() = default;

    /// False when no user service manager runs in this session.
    virtual bool isAvailable() const = 0;
    virtual UnitFileState unitFileState(const QString& unit) = 0;
    /// Reloads the unit files, enables `unit` and (re)starts it, so that a running unit
    /// picks up a rewritten unit file.
    virtual std::expected<void, QString> enableAndStart(const QString& unit) = 0;
    /// Disables `unit` and stops it.
    virtual std::expected<void, QString> disableAndStop(const QString& unit) = 0;
    /// Starts `argv` (the program first) in a new transient service `unit`, outside the
    /// caller's own unit, so that stopping either never stops the other. `environment`
    /// ("NAME=value" entries) is set for that unit alone.
    virtual std::expected<void, QString> startTransient(const QString& unit, const QStringList& argv,
                                                        const QString& description,
                                                        const QStringList& environment = {}) = 0;
};

} // namespace Platform
