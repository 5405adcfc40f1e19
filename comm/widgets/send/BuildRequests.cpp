#include "BuildRequests.h"

#include "display/pipeline/NCreateDataThread.h"

bool PostBuildRequest(NCreateDataThread& thread, IScreenCompiler* compiler, platform::HWND window,
                      std::int32_t jobIndex)
{
    auto request = std::make_unique<CreateDataParams>();
    request->file = compiler;
    request->index = jobIndex;
    request->window = window;
    return thread.Post(std::move(request));
}
