// Posting a display-image build of one screen to the build thread.
#pragma once

#include "platform/Messages.h"

#include <cstdint>

class IScreenCompiler;
class NCreateDataThread;

// A request with a fresh stream, the job index and the answer window; false
// when the build thread no longer takes requests.
bool PostBuildRequest(NCreateDataThread& thread, IScreenCompiler* compiler, platform::HWND window,
                      std::int32_t jobIndex);
