#pragma once

#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

#include <expected>
#include <optional>

namespace QuarnelBrenlowe::SessionFile {

// The file that names the running application's process while it runs: present from the
// start of a session to a normal quit, so the watchdog can tell a crash (the file still names
// a process that is gone) from a quit (no file). Content: the decimal process id, no sign, no
// line end.

// $XDG_DATA_HOME/Quarnel Brenlowe/Session, beside the history.
QString defaultPath();

// Writes the id atomically; creates the folder owner-only. The error text holds no path.
std::expected<void, QString> write(const QString& path, pid_t pid);

// Deletes the file; every error (a missing file included) is ignored.
void remove(const QString& path);

// The id in `text`: white space and line ends trimmed, one optional "+" or "-", then digits,
// within 32 bits. Anything else, and an id that is not positive (which names no single
// process), gives none.
std::optional<pid_t> parsePID(QByteArrayView text);

// The id in the file; none when it cannot be read or does not hold one.
std::optional<pid_t> readPID(const QString& path);

} // namespace QuarnelBrenlowe::SessionFile
