/*
 * Manages start at login by writing, checking and deleting one desktop entry file. Nothing is
 * cached: setEnabled acts on the file, and status parses it afresh with parseEntry. Both rest on
 * execValue, which entryText writes into the Exec line and status compares with the line it finds,
 * still escaped. A change to the quoting can therefore make entries written earlier read as
 * unavailable until they are written again. An empty folder path means there is no place for an
 * entry.
 */
#include "CorlaEngine/Settings/SystemLoginItem.h"

#include "CorlaEngine/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace CorlaEngine {

namespace {

struct EntryKeys {
    bool hasGroup = false;
    std::optional<QString> exec;
    std::optional<QString> hidden;
    std::optional<QString> autostartEnabled;
};

// Reads keys of the [Desktop Entry] group only, so an Exec under another group such as [Desktop
// Action New] is ignored. A repeated key keeps its last value, and values stay escaped as in the
// file.
EntryKeys parseEntry(const QByteArray& bytes)
{
    EntryKeys keys;
    bool inMainGroup = false;
    const QString text = QString::fromUtf8(bytes);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            keys.hasGroup = keys.hasGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup)
            continue;
        const auto eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        const QString value = line.mid(eq + 1).trimmed().toString();
        if (key == QLatin1String("Exec"))
            keys.exec = value;
        else if (key == QLatin1String("Hidden"))
            keys.hidden = value;
        else if (key == QLatin1String("X-GNOME-Autostart-enabled"))
            keys.autostartEnabled = value;
    }
    return keys;
}

} // namespace

SystemLoginItem::SystemLoginItem()
    : SystemLoginItem(defaultAutostartFolder(), QCoreApplication::applicationFilePath())
{
}

SystemLoginItem::SystemLoginItem(QString autostartFolder, QString executable)
    : folder_(std::move(autostartFolder)), executable_(std::move(executable))
{
}

QString SystemLoginItem::defaultAutostartFolder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QString() : config + QStringLiteral("/autostart");
}

QString SystemLoginItem::entryPath() const
{
    return folder_.isEmpty() ? QString() : folder_ + QLatin1Char('/') + entryFileName;
}

QString SystemLoginItem::quotedExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);

    QString quoted;
    if (needsQuotes) {
        quoted += QLatin1Char('"');
        for (QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        quoted += QLatin1Char('"');
    } else {
        quoted = argument;
    }
    // Applies to unquoted text too, as '%' alone doesn't call for quotes: /opt/a%b becomes
    // /opt/a%%b.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));

    // The Exec value is a string value of the file, whose own escapes come last.
    QString value;
    // The path /opt/a$b was quoted to "/opt/a\$b" and becomes "/opt/a\\$b" here. Run before the
    // quoting, this step would miss the backslashes that the quoting adds.
    for (QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QString SystemLoginItem::entryText() const
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quarnel Brenlowe\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execValue());
}

QString SystemLoginItem::execValue() const
{
    const QString login = quotedExecArgument(loginArgument);
    if (!executable_.contains(QLatin1Char('%')))
        return quotedExecArgument(executable_) + QLatin1Char(' ') + login;
    // The shell gets the executable as $0 and the login argument as $@, and exec replaces the
    // shell with the program. All four texts go into one arg call because chained calls would
    // rescan inserted text: for the path /opt/50%1, the %1 within /opt/50%%1 would be taken for a
    // placeholder.
    return QStringLiteral("%1 -c %2 %3 %4")
        .arg(quotedExecArgument(QStringLiteral("/bin/sh")), quotedExecArgument(QStringLiteral("exec \"$0\" \"$@\"")),
             quotedExecArgument(executable_), login);
}

LoginItemStatus SystemLoginItem::status() const
{
    const QString path = entryPath();
    if (path.isEmpty() || executable_.isEmpty())
        return LoginItemStatus::unavailable;
    QFile file(path);
    if (!file.exists())
        return LoginItemStatus::disabled;
    if (!file.open(QIODevice::ReadOnly))
        return LoginItemStatus::unavailable;
    const EntryKeys keys = parseEntry(file.readAll());
    if (!keys.hasGroup || !keys.exec || (*keys.exec != execValue() && *keys.exec != quotedExecArgument(executable_)))
        return LoginItemStatus::unavailable;
    // Missing keys are empty optionals and equal neither text, so an entry without them counts as
    // enabled. Tested after the Exec check, so a switched-off entry of another program is
    // unavailable, not requiresApproval.
    if (keys.hidden == QLatin1String("true") || keys.autostartEnabled == QLatin1String("false"))
        return LoginItemStatus::requiresApproval;
    return LoginItemStatus::enabled;
}

std::expected<void, LoginItemError> SystemLoginItem::setEnabled(bool enabled)
{
    const QString path = entryPath();
    if (path.isEmpty())
        return std::unexpected(LoginItemError{QStringLiteral("There is no autostart folder for this user.")});
    if (enabled) {
        // The folder may not exist yet, so it is made before the entry is written into it; the
        // first failure ends the call.
        if (auto made = AtomicFile::makePrivateFolders(folder_); !made)
            return std::unexpected(LoginItemError{QStringLiteral("Couldn’t create the autostart folder: %1").arg(made.error())});
        if (auto written = AtomicFile::write(path, entryText().toUtf8()); !written)
            return std::unexpected(LoginItemError{QStringLiteral("Couldn’t write the autostart entry: %1").arg(written.error())});
        return {};
    }
    const QByteArray native = QFile::encodeName(path);
    // An entry that is already gone counts as removed, so switching off twice succeeds.
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        return std::unexpected(LoginItemError{
            QStringLiteral("Couldn’t remove the autostart entry: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))});
    // Deleting changes the folder rather than a file's content, so the folder is what gets synced.
    AtomicFile::syncFolder(folder_);
    return {};
}

} // namespace CorlaEngine
