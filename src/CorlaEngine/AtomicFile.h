#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

namespace CorlaEngine::AtomicFile {

// Writes `bytes` to `path` so that no reader ever sees a half-written file: the bytes go to a
// temporary file beside it, which replaces the target in one step; the folder is then synced
// so that the replacement survives a crash or power loss. The error text never holds the path.
std::expected<void, QString> write(const QString& path, const QByteArray& bytes);

// Creates `path` and every missing parent folder with owner-only access (0700). Folders that
// already exist are left as they are. The error text never holds the path.
std::expected<void, QString> makePrivateFolders(const QString& path);

// Syncs a folder's entries to disk (after a file in it was replaced or removed).
void syncFolder(const QString& path);

} // namespace CorlaEngine::AtomicFile
