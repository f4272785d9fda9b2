#pragma once

#include <QString>

#include <sys/types.h>

namespace QuarnelBrenlowe::ProcessExecutable {

// The executable a process runs, from /proc/<pid>/exe; empty when the process is gone or not
// ours to read. A replaced executable (an upgrade while it runs) keeps its path: the
// kernel's " (deleted)" mark is dropped.
QString executablePath(pid_t pid);

// This process's executable, likewise.
QString ownExecutablePath();

// True when the process runs `executable` (compared after resolving symbolic links), so a
// reused process id of another program never counts.
bool runsExecutable(pid_t pid, const QString& executable);

} // namespace QuarnelBrenlowe::ProcessExecutable
