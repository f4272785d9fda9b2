/*
 * Asks glibc to trim its heap; elsewhere the call does nothing.
 */
#include "Platform/Session/FreedMemory.h"

#include <malloc.h>

namespace Platform {

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace Platform
