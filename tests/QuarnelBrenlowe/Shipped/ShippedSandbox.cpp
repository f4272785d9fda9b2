/*
 * Points the process's own environment variables at folders under one temporary root and at a
 * private D-Bus. The constructor does it in one pass and returns at the first problem, leaving the
 * reason in `failure_`, so a caller checks that before relying on the rest. Settings written later
 * go under the same folder that XDG_CONFIG_HOME names.
 */
#include "ShippedSandbox.h"

#include "LibreLinkUp/support/PrivateSecretService.h"

#include <QDir>
#include <QFile>

namespace ShippedTests {

ShippedSandbox& ShippedSandbox::shared()
{
    // Built on the first call and destroyed at process exit, so the temporary folder outlasts the
    // tests and is removed with this object.
    static ShippedSandbox sandbox;
    return sandbox;
}

ShippedSandbox::ShippedSandbox()
{
    if (!root_.isValid()) {
        failure_ = QStringLiteral("no temporary folder");
        return;
    }
    for (const char* sub : {"home", "config", "data", "state", "cache", "runtime"}) {
        QDir(root_.path()).mkpath(QString::fromLatin1(sub));
    }
    // The XDG rules want a runtime folder that its owner alone can enter (0700); `mkpath` leaves
    // that to the umask.
    QFile::setPermissions(path("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", path("home").toUtf8());
    qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
    qputenv("XDG_DATA_HOME", path("data").toUtf8());
    qputenv("XDG_STATE_HOME", path("state").toUtf8());
    qputenv("XDG_CACHE_HOME", path("cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", path("runtime").toUtf8());
    // No sound server of the machine's: a test that wants one starts its own.
    qputenv("PULSE_SERVER", QByteArray("unix:") + path("runtime").toUtf8() + "/no-pulse");
    qunsetenv("XDG_CURRENT_DESKTOP");
    // The keyring's private bus becomes the session bus (and stands in for the system bus).
    const auto& keyring = LibreLinkUpTests::PrivateSecretService::shared();
    if (!keyring.failure().isEmpty()) {
        failure_ = QStringLiteral("no private keyring: ") + keyring.failure();
        return;
    }
    // Has to follow the keyring: read earlier, the variable would still hold the session address
    // the process was started with.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
}

QString ShippedSandbox::path(const char* sub) const
{
    return root_.path() + QLatin1Char('/') + QString::fromLatin1(sub);
}

QByteArray ShippedSandbox::busAddress() const
{
    return qgetenv("DBUS_SESSION_BUS_ADDRESS");
}

void ShippedSandbox::writeSettings(const QByteArray& json) const
{
    const QString folder = path("config") + QStringLiteral("/Quarnel Brenlowe");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/settings.json"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(json);
    }
}

} // namespace ShippedTests
