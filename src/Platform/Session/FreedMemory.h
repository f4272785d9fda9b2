#pragma once

namespace Platform {

/// Hands the heap's free pages back to the system: the C library keeps what a closed window
/// freed for later allocations, so a long-running tray process would otherwise stay at the
/// size of its largest moment. Cheap enough to call after a window is destroyed; main thread
/// or any other.
void releaseFreedMemory();

} // namespace Platform
