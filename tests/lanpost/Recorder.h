// A window for lanpost's notifications, run by its own thread, that keeps a
// copy of everything it received.
#pragma once

#include "lanpost/lanpost.h"
#include "platform/Messages.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lanpost_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A copy of one notification, taken inside the handler, so it stays readable after lanpost's
// pointers are gone.
struct Note {
    std::uint32_t msg = 0;
    std::uintptr_t error = 0;  // WM_KQP_ERROR's code
    std::uint32_t tag = 0;
    KQP_Reply reply{};  // WM_KQP_REPLY (data pointer cleared; see `data`)
    std::vector<std::uint8_t> data;
    // Arrival time on the steady clock; thread is the one that ran the handler.
    Clock::time_point when;
    std::thread::id thread;
};

// The constructor starts a pump thread that adopts the queue, then registers a window on that
// queue whose handler, Keep, records every message. Waits read the notes under m_ and wake on cv_.
class Recorder {
public:
    // `onMessage` runs inside the handler, after the note is kept.
    explicit Recorder(std::function<void(const Note&)> onMessage = {}) : onMessage_(std::move(onMessage))
    {
        // The window is registered only after the pump thread has adopted the queue.
        std::promise<void> ready;
        auto started = ready.get_future();
        pump_ = std::jthread([this, ready = std::move(ready)](std::stop_token st) mutable {
            queue_->AdoptCurrentThread();
            ready.set_value();
            platform::Message msg;
            while (queue_->GetMessage(msg, st)) {
            }
        });
        started.wait();
        hwnd_ = platform::RegisterWindow(queue_, [this](platform::UINT msg, platform::WPARAM w, platform::LPARAM l) {
            Keep(msg, w, l);
            return platform::LRESULT(0);
        });
    }
    // The join must come last, because Keep touches members that are destroyed once the destructor
    // body ends.
    ~Recorder()
    {
        Close();
        queue_->Shutdown();
        pump_.request_stop();
        if (pump_.joinable())
            pump_.join();
    }

    KQP_HWND Handle() const { return hwnd_; }
    void Close() { platform::UnregisterWindow(hwnd_); }

    // Returns a copy, so callers can read it while the pump keeps adding notes.
    std::vector<Note> Notes() const
    {
        std::lock_guard lk(m_);
        return notes_;
    }
    std::size_t Count() const
    {
        std::lock_guard lk(m_);
        return notes_.size();
    }
    // Waits until `done(notes)` holds.
    bool WaitUntil(const std::function<bool(const std::vector<Note>&)>& done,
                   std::chrono::milliseconds timeout = 10s) const
    {
        std::unique_lock lk(m_);
        // The predicate is checked under the lock, first at once and then after each notify; on
        // timeout its last value is returned.
        return cv_.wait_for(lk, timeout, [&] { return done(notes_); });
    }
    bool WaitForCount(std::size_t n, std::chrono::milliseconds timeout = 10s) const
    {
        return WaitUntil([n](const auto& v) { return v.size() >= n; }, timeout);
    }
    // Waits for a reply with status 1 (the end of a search or a give-up) or an error.
    bool WaitForFinal(std::chrono::milliseconds timeout = 10s) const
    {
        return WaitUntil(
            [](const auto& v) {
                // Scans all notes kept so far, so a final reply that arrived before the call still
                // ends the wait at once.
                for (auto& n : v)
                    if (n.msg == WM_KQP_REPLY && n.reply.status == KQP_STATUS_NO_ANSWER)
                        return true;
                return false;
            },
            timeout);
    }

private:
    // lParam carries the tag. For WM_KQP_REPLY, wParam is the address of a KQP_Reply; its data is
    // copied and the pointer cleared, so no note points into lanpost's memory. For any other
    // message, wParam is the error code.
    void Keep(platform::UINT msg, platform::WPARAM w, platform::LPARAM l)
    {
        Note n;
        n.msg = msg;
        n.tag = static_cast<std::uint32_t>(l);
        n.when = Clock::now();
        n.thread = std::this_thread::get_id();
        if (msg == WM_KQP_REPLY) {
            const auto* r = reinterpret_cast<const KQP_Reply*>(w);
            n.reply = *r;
            if (r->data && r->length)
                n.data.assign(static_cast<const std::uint8_t*>(r->data),
                              static_cast<const std::uint8_t*>(r->data) + r->length);
            n.reply.data = nullptr;
        } else {
            n.error = w;
        }
        {
            std::lock_guard lk(m_);
            notes_.push_back(n);
        }
        // Waiters are woken after the lock is released, so they can take it at once.
        cv_.notify_all();
        // Runs on the pump thread after the note is visible; while it blocks, later messages to
        // this window wait.
        if (onMessage_)
            onMessage_(n);
    }

    std::function<void(const Note&)> onMessage_;
    std::shared_ptr<platform::MessageQueue> queue_ = std::make_shared<platform::MessageQueue>();
    // Started in the constructor body, once every member, the mutex and the notes included,
    // exists.
    std::jthread pump_;
    KQP_HWND hwnd_ = 0;
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    std::vector<Note> notes_;
};

} // namespace lanpost_test
