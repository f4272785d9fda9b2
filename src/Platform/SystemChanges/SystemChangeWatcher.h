#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

namespace Platform {

/// Tells its owner when what the clock shows may have jumped: the computer woke from sleep
/// (logind's PrepareForSleep(false)) or the time zone or clock settings changed (timedate1's
/// properties). Listens on `systemBus`; a bus without these services simply never reports.
/// (A step of the wall clock itself already wakes a Platform::WallClockTimer.)
class SystemChangeWatcher final : public QObject {
    Q_OBJECT

public:
    explicit SystemChangeWatcher(QDBusConnection systemBus, QObject* parent = nullptr);

signals:
    void woke();
    void timeSettingsChanged();

private slots:
    void prepareForSleep(bool sleeping);
    void propertiesChanged(const QDBusMessage& message);

private:
    QDBusConnection bus_;
};

} // namespace Platform
