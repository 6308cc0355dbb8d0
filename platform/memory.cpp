#include "platform/memory.h"

// Any C library header defines __GLIBC__ on glibc; without one first, the
// test below fails wherever this file is compiled on its own.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void ReleaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace platform
