/*
 * Turns two system bus signals into the argument-free woke() and timeSettingsChanged(): the
 * constructor subscribes both slots, and each slot filters what arrives.
 */
#include "Platform/SystemChanges/SystemChangeWatcher.h"

namespace Platform {

SystemChangeWatcher::SystemChangeWatcher(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), bus_(std::move(systemBus))
{
    bus_.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                 QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                 SLOT(prepareForSleep(bool)));
    bus_.connect(QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
                 QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QDBusMessage)));
}

void SystemChangeWatcher::prepareForSleep(bool sleeping)
{
    // logind sends true before sleep and false after it, so only false counts as a wake-up.
    if (!sleeping) {
        emit woke();
    }
}

void SystemChangeWatcher::propertiesChanged(const QDBusMessage& message)
{
    // Argument 0 is the interface whose properties changed; a message without arguments yields an
    // empty string and is ignored.
    if (message.arguments().value(0).toString() == QLatin1String("org.freedesktop.timedate1")) {
        emit timeSettingsChanged();
    }
}

} // namespace Platform
