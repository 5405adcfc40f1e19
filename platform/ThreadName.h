// Names the calling thread, so that a debugger, `top -H`, a sanitizer's
// report or a test reading /proc/self/task tells the program's threads from
// those of the libraries it uses.
#pragma once

#include "platform/Api.h"

#include <string_view>

namespace platform {

// The system keeps at most 15 bytes of a name; a longer one is cut.
PLATFORM_API void NameThisThread(std::string_view name);

}  // namespace platform
