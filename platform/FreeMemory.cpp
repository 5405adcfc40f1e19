#include "platform/FreeMemory.h"

// Any standard header brings in the C library's feature macros: without one
// __GLIBC__ is not defined yet here and the trim below is left out.
#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void ReleaseFreeMemory()
{
#if defined(__GLIBC__)
    // Trims every arena, not only the main one, and returns whole free pages
    // inside them too.
    malloc_trim(0);
#endif
}

}  // namespace platform
