#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace AlertDeliveryTests {

/// A dbus-daemon of the test's own (no service activation, nothing of the user's session),
/// a child of the test process that dies with it. Connections to it are named per call.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    /// Empty when the bus runs; otherwise why not.
    const QString& failure() const { return failure_; }
    const QByteArray& address() const { return address_; }
    /// A new, separate connection (its own unique name).
    QDBusConnection connect(const QString& name);

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QByteArray address_;
    QString failure_;
    QStringList names_;
};

} // namespace AlertDeliveryTests
