#include "Platform/Notifications/DoNotDisturb.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QProcess>
#include <qcoro/qcorodbuspendingcall.h>
#include <qcoro/qcoroprocess.h>

namespace Platform {

namespace {

bool names(const QString& desktop, const QString& name)
{
    const QStringList parts = desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QCoro::Task<std::optional<bool>> gnomeShowBanners()
{
    // A fixed argument list, no shell: nothing from outside reaches the command.
    QProcess process;
    process.setProgram(QStringLiteral("gsettings"));
    process.setArguments(
        {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.notifications"), QStringLiteral("show-banners")});
    auto wrapped = qCoro(process);
    auto starting = wrapped.start();
    const bool started = co_await starting;
    if (!started) {
        co_return std::nullopt;
    }
    auto finishing = wrapped.waitForFinished(std::chrono::seconds(3));
    const bool finished = co_await finishing;
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        co_return std::nullopt;
    }
    const QByteArray out = process.readAllStandardOutput().trimmed();
    if (out == "true") {
        co_return std::optional<bool>(false);
    }
    if (out == "false") {
        co_return std::optional<bool>(true);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> xfceDoNotDisturb(QDBusConnection bus)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"), QStringLiteral("org.xfce.Xfconf"),
        QStringLiteral("GetProperty"));
    message << QStringLiteral("xfce4-notifyd") << QStringLiteral("/do-not-disturb");
    QDBusPendingCall pending = bus.asyncCall(message);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        co_return std::nullopt;
    }
    const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    if (value.metaType() != QMetaType::fromType<bool>()) {
        co_return std::nullopt;
    }
    co_return std::optional<bool>(value.toBool());
}

} // namespace

QCoro::Task<std::optional<bool>> desktopDoNotDisturb(QDBusConnection bus, QString desktop)
{
    if (names(desktop, QStringLiteral("GNOME"))) {
        auto reading = gnomeShowBanners();
        const std::optional<bool> value = co_await reading;
        co_return std::optional<bool>(value);
    }
    if (names(desktop, QStringLiteral("XFCE"))) {
        auto reading = xfceDoNotDisturb(bus);
        const std::optional<bool> value = co_await reading;
        co_return std::optional<bool>(value);
    }
    co_return std::nullopt;
}

} // namespace Platform
