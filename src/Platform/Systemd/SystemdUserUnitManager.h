#pragma once

#include "Platform/Systemd/UserUnitManager.h"

#include <QDBusConnection>

namespace Platform {

/// The user's systemd instance over its D-Bus API (`org.freedesktop.systemd1.Manager` on the
/// session bus). Available only when the manager owns its name: a bus whose activation would
/// start a stub is not taken for a manager.
class SystemdUserUnitManager final : public UserUnitManager {
public:
    explicit SystemdUserUnitManager(QDBusConnection sessionBus);

    bool isAvailable() const override;
    UnitFileState unitFileState(const QString& unit) override;
    std::expected<void, QString> enableAndStart(const QString& unit) override;
    std::expected<void, QString> disableAndStop(const QString& unit) override;
    std::expected<void, QString> startTransient(const QString& unit, const QStringList& argv,
                                                const QString& description, const QStringList& environment = {}) override;

    /// `$XDG_CONFIG_HOME/systemd/user`, where the user's own unit files live.
    static QString userUnitFolder();

private:
    QDBusConnection bus_;
};

} // namespace Platform
