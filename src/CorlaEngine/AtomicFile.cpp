/*
 * Replaces, reads and tidies files through POSIX calls, so that an interrupted write leaves at
 * worst a stray hidden file. write fills a uniquely named sibling of the target, syncs and closes
 * it, renames it over the target and then syncs the folder; TemporaryFile undoes the work on every
 * early return. isTemporaryName checks the name pattern that write builds, so the two must change
 * together, and removeLeftoverTemporaries relies on it to pick its files. No state is kept between
 * calls, and failures come back as values.
 */
#include "CorlaEngine/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CorlaEngine::AtomicFile {

namespace {

// Callers pass errno in directly, so the text is fixed before a destructor's close or unlink can
// change it.
QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Closes a descriptor and removes a temporary file unless the write went through.
class TemporaryFile {
public:
    // Takes over the descriptor and the name; from here on each early return of the caller cleans
    // up both.
    TemporaryFile(int fd, QByteArray path) : fd_(fd), path_(std::move(path)) {}
    ~TemporaryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.isEmpty())
            ::unlink(path_.constData());
    }
    // A copy would close the same descriptor twice and remove the file under its twin.
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    const QByteArray& path() const { return path_; }
    // Closes the descriptor; a failure here can be the first sign of a full disk.
    bool close()
    {
        const int fd = fd_;
        // Cleared before closing, so the destructor makes no second close, which could hit an
        // unrelated file that was given the same number.
        fd_ = -1;
        return ::close(fd) == 0;
    }
    // For use after the rename, when the temporary name is gone: an empty path makes the
    // destructor skip its unlink.
    void keep() { path_.clear(); }

private:
    int fd_;
    QByteArray path_;
};

// write() may take fewer bytes than asked, so the rest is offered again: if 4096 of 10000 bytes go
// through, the next call starts at byte 4096 with 5904 left. On false, errno still holds the
// cause.
bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<std::size_t>(size));
        if (n < 0) {
            // A signal came before any byte was written; the same range is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

// Best effort: neither a failed open nor a failed fsync is reported, so callers can't learn
// whether the entries reached the disk.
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
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());

    // A file that is replaced keeps its permissions; a new one gets the default mode.
    struct stat existing {};
    // lstat looks at the entry itself, so a link at the target does not pass on a mode.
    const bool keepsMode = ::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode);

    int fd = -1;
    QByteArray temporaryPath;
    // Only a name that is already taken leads to another attempt with new random digits; any other
    // error ends the write at once.
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporaryPath = QFile::encodeName(QStringLiteral("%1/.%2.%3.tmp")
                                              .arg(folder, info.fileName())
                                              .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        // O_EXCL guarantees a file made by this call. The umask narrows 0666 to the default mode.
        fd = ::open(temporaryPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return std::unexpected(systemError(errno));
    }
    if (fd < 0)
        return std::unexpected(systemError(EEXIST));
    TemporaryFile file(fd, temporaryPath);

    // Set explicitly, as the umask applied at open could have dropped bits. The mask strips the
    // file type: 0100600 becomes 0600.
    if (keepsMode && ::fchmod(file.fd(), existing.st_mode & 07777) != 0)
        return std::unexpected(systemError(errno));
    if (!writeAll(file.fd(), bytes.constData(), bytes.size()))
        return std::unexpected(systemError(errno));
    // Must come before the rename, or a power cut could leave the target's name on a file whose
    // bytes never reached the disk.
    if (::fsync(file.fd()) != 0)
        return std::unexpected(systemError(errno));
    if (!file.close())
        return std::unexpected(systemError(errno));
    // rename() replaces the entry itself, also a symbolic link, never what a link points to.
    if (::rename(file.path().constData(), target.constData()) != 0)
        return std::unexpected(systemError(errno));
    file.keep();
    syncFolder(folder);
    return {};
}

bool isTemporaryName(const QString& name)
{
    // "." + target + "." + 16 hex digits + ".tmp", the target at least one character long.
    constexpr qsizetype suffix = 1 + 16 + 4;
    if (!name.startsWith(QLatin1Char('.')) || !name.endsWith(QLatin1String(".tmp")) || name.size() < 2 + suffix)
        return false;
    // In ".a.0123456789abcdef.tmp", 23 characters long and the shortest form accepted, this is
    // index 2, with the digits at 3 to 18.
    const qsizetype dot = name.size() - suffix;
    if (name[dot] != QLatin1Char('.'))
        return false;
    for (qsizetype i = dot + 1; i < dot + 17; ++i) {
        const QChar c = name[i];
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

// Must not run while a write into the same folder is under way: its temporary file has the same
// form of name and would be removed before the rename.
int removeLeftoverTemporaries(const QString& folder)
{
    const QDir dir(folder);
    int removed = 0;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (!isTemporaryName(name))
            continue;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        // Only a plain file: a link or folder of that name is not ours to remove.
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    if (removed > 0)
        syncFolder(folder);
    return removed;
}

std::expected<QByteArray, ReadError> read(const QString& path, qint64 limit)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Kept aside, because the lstat below may overwrite errno.
        const int error = errno;
        // A file where a folder of the path should be: there is no such file either.
        if (error == ENOENT || error == ENOTDIR)
            return std::unexpected(ReadError{ReadFailure::absent, systemError(error)});
        // O_NOFOLLOW refuses a link as the last component with ELOOP.
        struct stat st {};
        // ELOOP also arises from circular links among the parent folders, so lstat confirms that
        // the last component is the link.
        if (error == ELOOP && ::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return std::unexpected(ReadError{ReadFailure::link, QStringLiteral("a symbolic link")});
        return std::unexpected(ReadError{ReadFailure::unreadable, systemError(error)});
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::unexpected(ReadError{ReadFailure::unreadable, systemError(errno)});
    // Opening a folder read-only succeeds, so it has to be refused here.
    if (S_ISDIR(st.st_mode))
        return std::unexpected(ReadError{ReadFailure::unreadable, systemError(EISDIR)});
    // Spares reading a file already known to be too large; the check in the loop covers files that
    // grow and those that are not regular.
    if (S_ISREG(st.st_mode) && st.st_size > limit)
        return std::unexpected(ReadError{ReadFailure::tooLarge, QStringLiteral("larger than %1 bytes").arg(limit)});

    QByteArray bytes;
    bytes.reserve(S_ISREG(st.st_mode) ? static_cast<qsizetype>(st.st_size) : 0);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(ReadError{ReadFailure::unreadable, systemError(errno)});
        }
        if (n == 0)
            break;
        // Tested before appending, so the result stays within the limit; a file of exactly `limit`
        // bytes is accepted.
        if (bytes.size() + n > limit)
            return std::unexpected(ReadError{ReadFailure::tooLarge, QStringLiteral("larger than %1 bytes").arg(limit)});
        bytes.append(buffer, static_cast<qsizetype>(n));
    }
    return bytes;
}

// Walks down from the root: for "/a/b" it checks "/a", then "/a/b". stat follows links, so a link
// to a folder counts as a folder.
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
