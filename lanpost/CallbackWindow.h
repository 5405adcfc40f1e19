// Windows for C programs: a registered callback stands where a platform
// window would, so lanpost's notifications reach code that cannot use the
// C++ platform layer.
#pragma once

#include "lanpost/lanpost.h"

namespace lanpost {

// A window whose messages run the callback on the thread that sends them;
// calls of one registration never overlap (a nested call from inside the
// callback, on its own thread, runs at once). 0 when `callback` is null.
KQP_HWND RegisterCallbackWindow(KQP_Callback callback, void* context);

// After this returns the callback is not running on another thread and is
// never called again.
void UnregisterCallbackWindow(KQP_HWND handle);

} // namespace lanpost
