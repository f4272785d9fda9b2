/*
 * Drops the resident read-only pages of each loaded object. `releaseProgramPages()` walks the
 * dynamic linker's list, `releaseObject()` skips the unsuitable objects and collects the load
 * segments of the others, and `readOnlyPages()` reduces these to whole pages for `madvise`.
 */
#include "Platform/Session/ProgramPages.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace Platform {

std::vector<PageRange> readOnlyPages(std::span<const ProgramSegment> segments, std::size_t pageSize)
{
    std::vector<PageRange> pages;
    if (pageSize == 0)
        return pages;
    for (const ProgramSegment& segment : segments) {
        if (segment.writable || segment.size == 0)
            continue;
        // The start rounds up and the end down. With 4096-byte pages, a segment at 0x1100 of size
        // 0x3000 ends at 0x4100 and gives 0x2000 to 0x4000, two pages.
        const std::uintptr_t first = (segment.address + pageSize - 1) / pageSize * pageSize;
        const std::uintptr_t end = (segment.address + segment.size) / pageSize * pageSize;
        // A segment within one page gives an end below its start, and the unsigned difference
        // would wrap to a huge length.
        if (end > first)
            pages.push_back({first, end - first});
    }
    return pages;
}

namespace {

// Relocated code differs from its file, so dropping such pages would lose the patches. Linkers
// mark this with a DT_TEXTREL entry or a bit in DT_FLAGS, so both are checked.
bool patchedAtLoad(const dl_phdr_info& info)
{
    for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info.dlpi_phdr[i];
        if (header.p_type != PT_DYNAMIC)
            continue;
        const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + header.p_vaddr);
        for (; entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_TEXTREL)
                return true;
            if (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL) != 0)
                return true;
        }
    }
    return false;
}

bool isKernelProvided(const char* name)
{
    // The vDSO is the kernel's own page, not a file's.
    return name != nullptr && std::strncmp(name, "linux-", 6) == 0;
}

// Returns 0 even for skipped objects, since any other value would end the walk.
int releaseObject(dl_phdr_info* info, std::size_t, void* pageSize)
{
    if (isKernelProvided(info->dlpi_name) || patchedAtLoad(*info))
        return 0;
    std::vector<ProgramSegment> segments;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD)
            segments.push_back({info->dlpi_addr + header.p_vaddr, header.p_memsz, (header.p_flags & PF_W) != 0});
    }
    for (const PageRange& range : readOnlyPages(segments, *static_cast<std::size_t*>(pageSize)))
        ::madvise(reinterpret_cast<void*>(range.start), range.length, MADV_DONTNEED);
    return 0;
}

} // namespace

void releaseProgramPages()
{
    const long size = ::sysconf(_SC_PAGESIZE);
    if (size <= 0)
        return;
    std::size_t pageSize = static_cast<std::size_t>(size);
    ::dl_iterate_phdr(&releaseObject, &pageSize);
}

} // namespace Platform
