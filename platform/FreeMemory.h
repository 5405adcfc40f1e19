// Hands memory the program has freed back to the system. The allocator keeps
// freed blocks for reuse, and after a build of hundreds of megabytes in many
// small pieces (spread over the arenas of several threads) the program would
// otherwise stay that large until it ends.
#pragma once

#include "platform/Api.h"

namespace platform {

// Cheap when little is free; call it after a large piece of work is let go.
PLATFORM_API void ReleaseFreeMemory();

}  // namespace platform
