/*
 * Wraps both ends of a display-image build: PostBuildRequest fills a CreateDataParams and posts it
 * to the build thread, and TakeBuildAnswer recognizes the two answer messages and adopts the
 * record whose ownership the message carries.
 */
#include "comm/widgets/send/BuildRequests.h"

#include "display/pipeline/NCreateDataThread.h"

bool PostBuildRequest(NCreateDataThread& thread, std::shared_ptr<IScreenCompiler> compiler, platform::HWND window,
                      std::int32_t jobIndex)
{
    auto request = std::make_unique<CreateDataParams>();
    request->file = std::move(compiler);
    request->index = jobIndex;
    request->window = window;
    // Ownership of the request passes to Post; its result is the return value.
    return thread.Post(std::move(request));
}

bool TakeBuildAnswer(platform::UINT msg, platform::WPARAM wParam,
                     const std::function<void(const CreateDataParams&)>& created,
                     const std::function<void(const CreateDataParams&)>& failed)
{
    if (msg != WM_DATA_CREATED && msg != WM_DATA_FAILED)
        return false;
    // A null record still counts as handled: true is returned and neither callback runs.
    const std::unique_ptr<CreateDataParams> record = NCreateDataThread::TakeAnswer(wParam);
    if (record) {
        if (msg == WM_DATA_CREATED)
            created(*record);
        else
            failed(*record);
    }
    return true;
}
