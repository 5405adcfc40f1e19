#include "lanpost/CallbackWindow.h"

#include "platform/Messages.h"

#include <map>
#include <memory>
#include <mutex>

namespace lanpost {

namespace {

// Runs every job at once on the calling thread: SendMessage to such a window
// is a direct call on lanpost's delivering thread.
class CallingThread final : public platform::Executor {
public:
    bool Enqueue(std::function<void()> job) override
    {
        job();
        return true;
    }
    bool IsOwnerThread() const override { return true; }
};

struct Registration {
    std::recursive_mutex running;  // held while the callback runs
    bool removed = false;
    KQP_Callback callback = nullptr;
    void* context = nullptr;
};

std::mutex g_lock;
std::map<KQP_HWND, std::shared_ptr<Registration>> g_registrations;

} // namespace

KQP_HWND RegisterCallbackWindow(KQP_Callback callback, void* context)
{
    if (!callback)
        return 0;
    auto reg = std::make_shared<Registration>();
    reg->callback = callback;
    reg->context = context;
    const auto handle = platform::RegisterWindow(
        std::make_shared<CallingThread>(), [reg](platform::UINT msg, platform::WPARAM w, platform::LPARAM l) {
            std::lock_guard run(reg->running);
            if (!reg->removed)
                reg->callback(reg->context, msg, w, static_cast<std::uint32_t>(l));
            return platform::LRESULT(0);
        });
    std::lock_guard lk(g_lock);
    g_registrations[handle] = std::move(reg);
    return handle;
}

void UnregisterCallbackWindow(KQP_HWND handle)
{
    std::shared_ptr<Registration> reg;
    {
        std::lock_guard lk(g_lock);
        auto it = g_registrations.find(handle);
        if (it == g_registrations.end())
            return;
        reg = std::move(it->second);
        g_registrations.erase(it);
    }
    platform::UnregisterWindow(handle);
    std::lock_guard run(reg->running);  // waits for a call in progress
    reg->removed = true;
}

} // namespace lanpost
