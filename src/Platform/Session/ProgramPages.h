#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Platform {

/// One loadable segment of a program or library as the dynamic linker placed it.
struct ProgramSegment {
    std::uintptr_t address = 0;
    std::size_t size = 0;
    bool writable = false;
};

struct PageRange {
    std::uintptr_t start = 0;
    std::size_t length = 0;
    friend bool operator==(const PageRange&, const PageRange&) = default;
};

/// The whole pages that lie inside the segments the program can only read or execute. Such a
/// page is never changed in memory, so the process can let go of it and the next touch reads it
/// again, unchanged, from the file's pages in the system's cache. A page that a segment shares
/// with its neighbour at either end is left out: it may belong to a writable segment's mapping,
/// whose contents exist only in memory.
std::vector<PageRange> readOnlyPages(std::span<const ProgramSegment> segments, std::size_t pageSize);

/// Lets go of every page of code and constant data of the program and its libraries. A window
/// that was shown touched megabytes of them (the widget toolkit, the Unicode tables) that the
/// tray item alone never reads again; they stay in the page cache, so the next window finds them
/// at the cost of a minor fault each. Programs whose code was patched at load time (text
/// relocations) are left alone. Runs while the dynamic linker's list of loaded objects is held,
/// so no library is unloaded under it.
void releaseProgramPages();

} // namespace Platform
