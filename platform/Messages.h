// Window handles, window messages and thread messages for Tavrel and lanpost.
//
// Tavrel's threads talk the way desktop programs traditionally do: a window
// has a handle; anyone may post a numbered message to it (queued to the thread
// that owns the window) or send one (run on the owner's thread, the sender
// waiting for the result). Worker threads own a queue of thread messages.
//
// The rules:
//  * Handles come from one process-wide registry (this shared library, so
//    Tavrel and lanpost see the same one). 0 is never a valid handle, and a
//    handle is never reused while the process runs.
//  * IsWindow(h) is true from RegisterWindow until UnregisterWindow.
//  * PostMessage queues to the window's owner and returns at once. Posted
//    messages to one owner arrive in the order they were posted.
//  * SendMessage runs the handler on the owner's thread and blocks until it
//    returns. From the owner's own thread it is a direct call. It gives up and
//    returns std::nullopt when the window is unregistered before the handler
//    ran, when the owner shuts down, or when the caller's stop token fires, so a
//    thread being stopped never deadlocks against a busy or waiting receiver.
//  * A MessageQueue is a worker thread's inbox. GetMessage blocks until a
//    posted message arrives (messages sent to the thread's windows are run
//    inside GetMessage while it waits, and never returned), the queue shuts
//    down, or the stop token fires.
//  * Message numbers keep their traditional values (WM_USER = 0x0400).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "platform/Api.h"

namespace platform {

using HWND = std::uintptr_t;    // window handle; 0 = none
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT = std::uint32_t;

inline constexpr UINT WM_USER = 0x0400;

struct Message {
    HWND hwnd = 0;   // 0 for a thread message
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Runs a window's message; the result is what SendMessage returns.
using WindowProc = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;

// Where a window's messages run. MessageQueue is one; the Qt adapter
// (platform/qt) is another, delivering on the GUI thread.
class PLATFORM_API Executor {
public:
    virtual ~Executor();
    // Queue a job to run later on the owner's thread. Returns false when the
    // owner no longer accepts work (shut down); the job is then dropped.
    virtual bool Enqueue(std::function<void()> job) = 0;
    // True when called on the owner's thread.
    virtual bool IsOwnerThread() const = 0;
};

// A worker thread's inbox of thread messages. Create it on (or for) the
// thread that will call GetMessage; that thread is its owner.
class PLATFORM_API MessageQueue : public Executor {
public:
    MessageQueue();
    ~MessageQueue() override;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Makes the calling thread the owner (for a queue created by another thread
    // before the worker started).
    void AdoptCurrentThread();

    // Thread message: queued, returned by GetMessage. False after Shutdown.
    bool PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    // Blocks until a posted message arrives. Returns false when the queue was
    // shut down or `stop` fired. Runs jobs of windows owned by this queue
    // (posted window messages are dispatched to the window, sent messages are
    // run and answered) while it waits.
    bool GetMessage(Message& out, std::stop_token stop = {});
    // Like GetMessage with a time limit; false on time-out too.
    bool GetMessageFor(Message& out, std::chrono::milliseconds timeout, std::stop_token stop = {});
    // Like GetMessage until a moment of the steady clock; false on time-out too.
    bool GetMessageUntil(Message& out, std::chrono::steady_clock::time_point deadline, std::stop_token stop = {});
    // Non-blocking: runs pending window jobs, takes one thread message if any.
    bool PeekMessage(Message& out);

    // Refuse further messages, wake waiters; pending sends are abandoned.
    void Shutdown();
    bool IsShutDown() const;

    bool Enqueue(std::function<void()> job) override;
    bool IsOwnerThread() const override;

private:
    struct State;
    std::unique_ptr<State> d;
};

// Registers a window whose messages run on `owner` (which must outlive the
// registration or be shut down first). Returns its new handle.
PLATFORM_API HWND RegisterWindow(std::shared_ptr<Executor> owner, WindowProc proc);
// Removes the window: IsWindow turns false, queued messages to it are dropped,
// senders waiting for it are released with std::nullopt. Safe from any thread.
// When called on the owner's thread while the handler runs, the handler
// finishes normally.
PLATFORM_API void UnregisterWindow(HWND hwnd);
PLATFORM_API bool IsWindow(HWND hwnd);

PLATFORM_API bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
PLATFORM_API std::optional<LRESULT> SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                                std::stop_token stop = {});
// SendMessage whose parameters point into `keep`: the message holds `keep`
// until its handler has returned (or the message is dropped unrun), so a
// sender that gives up waiting may free its own memory at once while the
// handler goes on reading.
PLATFORM_API std::optional<LRESULT> SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                                std::stop_token stop, std::shared_ptr<const void> keep);

// Registers a window with a MessageQueue created by the caller; convenience
// for worker threads whose queue is held in a shared_ptr.
inline HWND RegisterWindow(const std::shared_ptr<MessageQueue>& queue, WindowProc proc)
{
    return RegisterWindow(std::static_pointer_cast<Executor>(queue), std::move(proc));
}

} // namespace platform
