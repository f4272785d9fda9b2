#pragma once

namespace Platform {

/// Hands back what a past moment needed and the tray item does not: the heap's free pages (the
/// C library keeps what a closed window freed for later allocations, so a long-running tray
/// process would otherwise stay at the size of its largest moment) and the pages of code and
/// constant data the program's libraries were read into (see releaseProgramPages). Cheap enough
/// to call after a window is destroyed; main thread or any other.
void releaseFreedMemory();

} // namespace Platform
