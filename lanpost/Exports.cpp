// The C exports: one engine for the process, configured from the environment
// when it starts.
#include "lanpost/CallbackWindow.h"
#include "lanpost/Engine.h"
#include "lanpost/lanpost.h"

#include <memory>
#include <mutex>

namespace {

std::mutex g_lock;
std::shared_ptr<lanpost::Engine> g_engine;
// Kept across a release, for refusing requests posted afterwards.
KQP_HWND g_defaultWindow = 0;

} // namespace

extern "C" {

LANPOST_API uint8_t KQP_Startup(KQP_HWND window)
{
    std::lock_guard lk(g_lock);
    if (g_engine && g_engine->IsStarted())
        return 1;
    g_engine = std::make_shared<lanpost::Engine>(lanpost::Config::FromEnvironment());
    const bool ok = g_engine->Startup(window);
    g_defaultWindow = g_engine->DefaultWindow();
    if (!ok)
        g_engine.reset();
    return ok ? 1 : 0;
}

LANPOST_API int32_t KQP_PostPacket(const KQP_Packet* packet)
{
    std::shared_ptr<lanpost::Engine> engine;
    {
        std::lock_guard lk(g_lock);
        engine = g_engine;
    }
    // Outside the lock: a refusal is sent synchronously and must not hold up
    // a release on the receiving thread.
    if (engine)
        return engine->PostPacket(packet);
    // Not started: an engine that never starts answers at once on the
    // caller's thread.
    lanpost::Engine idle{lanpost::Config{}};
    {
        std::lock_guard lk(g_lock);
        idle.SetDefaultWindow(g_defaultWindow);
    }
    return idle.PostPacket(packet);
}

LANPOST_API int32_t KQP_Release(void)
{
    std::shared_ptr<lanpost::Engine> engine;
    {
        std::lock_guard lk(g_lock);
        engine = std::move(g_engine);
    }
    return engine ? engine->Release() : 0;
}

LANPOST_API KQP_HWND KQP_RegisterCallback(KQP_Callback callback, void* context)
{
    return lanpost::RegisterCallbackWindow(callback, context);
}

LANPOST_API void KQP_UnregisterCallback(KQP_HWND handle)
{
    lanpost::UnregisterCallbackWindow(handle);
}

} // extern "C"
