#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

namespace CorlaEngine::AtomicFile {

// Writes `bytes` to `path` so that no reader ever sees a half-written file: the bytes go to a
// new hidden temporary file beside it, are synced, and the temporary file then replaces the
// target in one step; the folder is synced so that the replacement survives a crash or power
// loss. A symbolic link at `path` is replaced itself: its target is never written. A failure
// leaves the old file as it was and no temporary file behind. The error text never holds the
// path.
std::expected<void, QString> write(const QString& path, const QByteArray& bytes);

// Why a file could not be read.
enum class ReadFailure {
    absent,      // no such file
    link,        // a symbolic link: never followed
    unreadable,  // no permission, a folder, an input/output error
    tooLarge,    // more bytes than the caller's limit
};
struct ReadError {
    ReadFailure kind;
    QString reason; // never holds the path
};

// Whether `name` (a file name, no folder) has the form of the temporary files `write` makes:
// ".<target name>.<16 hexadecimal digits>.tmp". One left in a folder belongs to a write that
// was killed half-way (a crash, SIGKILL, a power cut).
bool isTemporaryName(const QString& name);

// Removes the leftover temporary files of `write` in `folder` (names of that form only, never
// through a symbolic link, no other file); returns how many went.
int removeLeftoverTemporaries(const QString& folder);

// Reads a whole file without following a symbolic link at `path`, giving up once it holds
// more than `limit` bytes.
std::expected<QByteArray, ReadError> read(const QString& path, qint64 limit);

// Creates `path` and every missing parent folder with owner-only access (0700). Folders that
// already exist are left as they are. The error text never holds the path.
std::expected<void, QString> makePrivateFolders(const QString& path);

// Syncs a folder's entries to disk (after a file in it was replaced or removed).
void syncFolder(const QString& path);

} // namespace CorlaEngine::AtomicFile
