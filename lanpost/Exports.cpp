// The C exports: one engine for the process, configured from the environment
// when it starts.
#include "lanpost/Engine.h"
#include "lanpost/lanpost.h"

#include <memory>
#include <mutex>

namespace {

std::mutex g_lock;
std::shared_ptr<lanpost::Engine> g_engine;
// Kept across a release, for requests posted afterwards.
int g_lastError = 0;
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
    if (!ok) {
        g_lastError = g_engine->LastError();
        g_engine.reset();
    }
    return ok ? 1 : 0;
}

LANPOST_API int32_t KQP_PostPacket(const KQP_Packet* packet)
{
    std::shared_ptr<lanpost::Engine> engine;
    {
        std::lock_guard lk(g_lock);
        engine = g_engine;
    }
    if (engine) {
        // Outside the lock: a refusal is sent synchronously and must not hold
        // up a release on the receiving thread.
        engine->PostPacket(packet);
        return 0;
    }
    // Not started: answered at once on the caller's thread.
    lanpost::Engine idle{lanpost::Config{}};
    {
        std::lock_guard lk(g_lock);
        idle.SetLastError(g_lastError);
        idle.SetDefaultWindow(g_defaultWindow);
    }
    idle.PostPacket(packet);
    return 0;
}

LANPOST_API int32_t KQP_Release(void)
{
    std::shared_ptr<lanpost::Engine> engine;
    {
        std::lock_guard lk(g_lock);
        engine = std::move(g_engine);
    }
    if (!engine)
        return 0;
    const int result = engine->Release();
    std::lock_guard lk(g_lock);
    g_lastError = engine->LastError();
    return result;
}

} // extern "C"
