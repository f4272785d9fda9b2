/*
 * Reads notification settings from a source chosen by the desktop list: a gsettings process for
 * GNOME, an xfconf call over D-Bus for XFCE. Every reader gives none when the call fails or the
 * answer has an unexpected form, so a caller can tell "unknown" from "off". For the
 * per-application switches, `applicationNotificationSwitches` builds the settings path, runs
 * gsettings on it and hands the output to the parser; path builder and parser do no I/O of their
 * own.
 */
#include "Platform/Notifications/DoNotDisturb.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QProcess>
#include <qcoro/qcorodbuspendingcall.h>
#include <qcoro/qcoroprocess.h>

namespace Platform {

namespace {

// Compares whole entries, ignoring case: "ubuntu:GNOME" names "gnome" through its second entry,
// while "GNOME-Classic" alone does not.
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

/// The output of a gsettings call; none when it can't run or fails. A fixed argument list, no
/// shell: nothing from outside reaches the command.
QCoro::Task<std::optional<QByteArray>> gsettings(QStringList arguments)
{
    // Lives in the coroutine's frame, so it outlasts both waits below.
    QProcess process;
    process.setProgram(QStringLiteral("gsettings"));
    process.setArguments(arguments);
    auto wrapped = qCoro(process);
    auto starting = wrapped.start();
    const bool started = co_await starting;
    if (!started) {
        co_return std::nullopt;
    }
    auto finishing = wrapped.waitForFinished(std::chrono::seconds(3));
    const bool finished = co_await finishing;
    // On a timeout the return destroys `process`, which kills the child still running. The exit
    // status is tested as well because the exit code means nothing after a crash.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        co_return std::nullopt;
    }
    co_return std::optional<QByteArray>(process.readAllStandardOutput());
}

QCoro::Task<std::optional<bool>> gnomeShowBanners()
{
    auto reading = gsettings(
        {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.notifications"), QStringLiteral("show-banners")});
    const std::optional<QByteArray> out = co_await reading;
    // The sense is reversed: banners shown ("true" plus a newline, hence the trim) means do not
    // disturb is off. Output that is neither word gives none.
    if (out && out->trimmed() == "true") {
        co_return std::optional<bool>(false);
    }
    if (out && out->trimmed() == "false") {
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
    // A few seconds, not D-Bus's 25: the delivery of an alert waits for this answer.
    QDBusPendingCall pending = bus.asyncCall(message, 3'000);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        co_return std::nullopt;
    }
    // If the argument is not a variant, the cast yields an invalid value, which the type test
    // below turns into none.
    const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    if (value.metaType() != QMetaType::fromType<bool>()) {
        co_return std::nullopt;
    }
    co_return std::optional<bool>(value.toBool());
}

} // namespace

QCoro::Task<std::optional<bool>> desktopDoNotDisturb(QDBusConnection bus, QString desktop)
{
    // The first match decides: a list naming both desktops asks GNOME only, even if that read
    // gives none.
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

QString gnomeApplicationSettingsPath(const QString& desktopEntry)
{
    // GNOME keeps an application's notification switches under its desktop id made lower case,
    // every character but letters, digits and dashes turned into a dash, runs of dashes folded.
    QString id = desktopEntry.endsWith(QStringLiteral(".desktop")) ? desktopEntry.chopped(8) : desktopEntry;
    // Must come before the loop, which keeps only a to z and digits; a capital would become a
    // dash.
    id = id.toLower();
    QString canonical;
    for (const QChar c : id) {
        const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        const QChar next = kept ? c : QLatin1Char('-');
        // Folds runs as they form. "Org.Example_.App.desktop" loses its 8-character suffix and is
        // lowered to "org.example_.app"; "_" adds a dash, the "." after it is skipped, and the
        // result is "org-example-app". Letters outside ASCII become dashes too.
        if (next == QLatin1Char('-') && canonical.endsWith(QLatin1Char('-'))) {
            continue;
        }
        canonical += next;
    }
    return QStringLiteral("/org/gnome/desktop/notifications/application/%1/").arg(canonical);
}

std::optional<ApplicationNotificationSwitches> parseGnomeApplicationSettings(const QByteArray& listing)
{
    std::optional<bool> enabled;
    std::optional<bool> sounds;
    for (const QByteArray& line : listing.split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        // A useful line has three parts: schema, key and value, as in
        // "org.gnome.desktop.notifications.application enable false". Settings that are not
        // booleans are passed over here. If a key is repeated, the last line wins.
        if (parts.size() != 3 || (parts[2] != "true" && parts[2] != "false")) {
            continue;
        }
        if (parts[1] == "enable") {
            enabled = parts[2] == "true";
        } else if (parts[1] == "enable-sound-alerts") {
            sounds = parts[2] == "true";
        }
    }
    // Tests whether each key was found, not its value: "enable false" sets `enabled` to a present
    // false and passes.
    if (!enabled || !sounds) {
        return std::nullopt;
    }
    return ApplicationNotificationSwitches{*enabled, *sounds};
}

QCoro::Task<std::optional<ApplicationNotificationSwitches>> applicationNotificationSwitches(QString desktop,
                                                                                             QString desktopEntry)
{
    if (!names(desktop, QStringLiteral("GNOME"))) {
        co_return std::nullopt;
    }
    // This schema has no fixed path, so gsettings takes the application's path after a colon.
    auto reading = gsettings({QStringLiteral("list-recursively"),
                              QStringLiteral("org.gnome.desktop.notifications.application:")
                                  + gnomeApplicationSettingsPath(desktopEntry)});
    const std::optional<QByteArray> out = co_await reading;
    if (!out) {
        co_return std::nullopt;
    }
    co_return parseGnomeApplicationSettings(*out);
}

} // namespace Platform
