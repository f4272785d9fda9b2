/*
 * Finds out which program a process runs by reading its link under /proc, and compares that with a
 * given path. Every failure ends as an empty path, which the comparison treats as no match.
 */
#include "QuarnelBrenlowe/Watchdog/ProcessExecutable.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace QuarnelBrenlowe::ProcessExecutable {

namespace {

QString readLink(const QByteArray& link)
{
    char buffer[4096];
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    // readlink cuts a long target short without an error, so a completely filled buffer may hold
    // half a path and is refused.
    if (length < 1 || static_cast<std::size_t>(length) >= sizeof buffer) {
        return {};
    }
    QString path = QFile::decodeName(QByteArray(buffer, static_cast<qsizetype>(length)));
    static const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted)) {
        path.chop(deleted.size());
    }
    return path;
}

QString resolved(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // A path with no file behind it has no canonical form; the raw path then stands in.
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

QString executablePath(pid_t pid)
{
    if (pid <= 0) {
        return {};
    }
    return readLink(QByteArray("/proc/") + QByteArray::number(pid) + "/exe");
}

QString ownExecutablePath()
{
    return readLink(QByteArrayLiteral("/proc/self/exe"));
}

bool runsExecutable(pid_t pid, const QString& executable)
{
    const QString path = executablePath(pid);
    if (path.isEmpty() || executable.isEmpty()) {
        return false;
    }
    return path == executable || resolved(path) == resolved(executable);
}

} // namespace QuarnelBrenlowe::ProcessExecutable
