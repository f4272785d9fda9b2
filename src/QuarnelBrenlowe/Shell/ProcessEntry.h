#pragma once

namespace QuarnelBrenlowe {

// The process entry: the crash watchdog with "--watchdog", the application otherwise.
// Returns the exit status.
int runProcess(int argc, char** argv);

} // namespace QuarnelBrenlowe
