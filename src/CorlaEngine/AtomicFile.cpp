#include "CorlaEngine/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CorlaEngine::AtomicFile {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Qt's error texts can quote the file name; a path may hold a person's id, so it is cut out.
QString withoutPath(QString text, const QString& path)
{
    const QFileInfo info(path);
    for (const QString& part : {info.absoluteFilePath(), path, info.fileName()})
        if (!part.isEmpty())
            text.replace(part, QStringLiteral("…"));
    return text;
}

} // namespace

void syncFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::expected<void, QString> write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(withoutPath(file.errorString(), path));
    if (file.write(bytes) != bytes.size()) {
        QString reason = withoutPath(file.errorString(), path);
        file.cancelWriting();
        return std::unexpected(reason);
    }
    // QSaveFile::commit() does not see a failure of the last flush of its buffer (a disk that
    // fills up, a file size limit): it would put a cut-short file in place of the old one.
    // Flushing first makes such a failure visible while the old file is still there.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        QString reason = withoutPath(file.errorString(), path);
        file.cancelWriting();
        file.commit();
        return std::unexpected(reason);
    }
    if (!file.commit())
        return std::unexpected(withoutPath(file.errorString(), path));
    syncFolder(QFileInfo(path).absolutePath());
    return {};
}

std::expected<void, QString> makePrivateFolders(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        struct stat st {};
        if (::stat(native.constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                continue;
            return std::unexpected(systemError(ENOTDIR));
        }
        if (errno != ENOENT)
            return std::unexpected(systemError(errno));
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return std::unexpected(systemError(errno));
        // Another process may have made it meanwhile; it must be a folder all the same.
        if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return std::unexpected(systemError(ENOTDIR));
    }
    return {};
}

} // namespace CorlaEngine::AtomicFile
