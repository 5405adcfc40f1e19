#include "platform/FreeMemory.h"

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
