// Posting a display-image build of one screen to the build thread, and
// taking its answer.
#pragma once

#include "platform/Messages.h"

#include <cstdint>
#include <functional>
#include <memory>

struct CreateDataParams;
class IScreenCompiler;
class NCreateDataThread;

// A request with a fresh stream, the job index and the answer window; the
// request shares the compiler until its build ends. False when the build
// thread no longer takes requests.
bool PostBuildRequest(NCreateDataThread& thread, std::shared_ptr<IScreenCompiler> compiler, platform::HWND window,
                      std::int32_t jobIndex);

// When `msg` is the build thread's answer, adopts its record and hands it to
// `created` or `failed`; the record and its stream are freed when this
// returns. False for any other message.
bool TakeBuildAnswer(platform::UINT msg, platform::WPARAM wParam,
                     const std::function<void(const CreateDataParams&)>& created,
                     const std::function<void(const CreateDataParams&)>& failed);
