/*
 * Keeps one process id on disk as plain decimal text and reads it back strictly. Writing makes the
 * folder first and then replaces the file; reading passes a bounded piece of the file to the
 * parser. Trouble on the reading side, from a missing file to stray characters, ends as no id, so
 * callers need to handle one case.
 */
#include "QuarnelBrenlowe/Watchdog/SessionFile.h"

#include "CorlaEngine/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <unistd.h>

namespace QuarnelBrenlowe::SessionFile {

QString defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Quarnel Brenlowe/Session");
}

std::expected<void, QString> write(const QString& path, pid_t pid)
{
    if (auto made = CorlaEngine::AtomicFile::makePrivateFolders(QFileInfo(path).path()); !made) {
        return std::unexpected(made.error());
    }
    return CorlaEngine::AtomicFile::write(path, QByteArray::number(static_cast<qint64>(pid)));
}

void remove(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::unlink(native.constData()) == 0) {
        // A failed unlink changed nothing in the folder, so there is nothing to sync then.
        CorlaEngine::AtomicFile::syncFolder(QFileInfo(path).path());
    }
}

std::optional<pid_t> parsePID(QByteArrayView text)
{
    const QByteArrayView trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    qsizetype i = 0;
    bool negative = false;
    if (trimmed[0] == '+' || trimmed[0] == '-') {
        negative = trimmed[0] == '-';
        i = 1;
    }
    if (i == trimmed.size()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (; i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Checking after each digit keeps the 64-bit sum from overflowing however long the text
        // is. The extra 1 lets 2147483648 through here, as the size of the lowest negative value;
        // without a minus sign the range check below refuses it.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    // 0 and negative ids name process groups or every process to kill(); never a process.
    if (value <= 0) {
        return std::nullopt;
    }
    return static_cast<pid_t>(value);
}

std::optional<pid_t> readPID(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // The file is a dozen bytes; more is not ours.
    return parsePID(file.read(64));
}

} // namespace QuarnelBrenlowe::SessionFile
