// A worker thread with std::jthread's stop token that Qt counts as one of
// its own. Laying out a long rich text starts Qt timers (the lazy layout and
// its size notice), and a Qt timer needs the event dispatcher that only a
// thread started by QThread has: on a plain std::thread every such layout
// printed "QBasicTimer::start: QBasicTimer can only be used with threads
// started with QThread". Threads that render pages are WorkerThreads.
#pragma once

#include <QThread>

#include <functional>
#include <memory>
#include <stop_token>

namespace display {

class WorkerThread {
public:
    WorkerThread() noexcept = default;
    // Starts `body` at once; it receives the token that request_stop() sets.
    explicit WorkerThread(std::function<void(std::stop_token)> body);
    WorkerThread(WorkerThread&& other) noexcept = default;
    // A running thread is stopped and joined before it is replaced.
    WorkerThread& operator=(WorkerThread&& other) noexcept;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    // Stops and joins, as std::jthread does.
    ~WorkerThread();

    bool joinable() const noexcept { return thread_ != nullptr; }
    void request_stop() noexcept { stop_.request_stop(); }
    std::stop_token get_stop_token() const noexcept { return stop_.get_token(); }
    // Waits for the body to return; afterwards the thread is not joinable.
    void join();

private:
    void StopAndJoin() noexcept;

    std::stop_source stop_{std::nostopstate};
    std::unique_ptr<QThread> thread_;
};

}  // namespace display
