// One job run on a WorkerThread whose result goes back to a window's thread.
// The worker keeps the result in a future and then posts a message to the
// window; on that message the window's thread takes the result. The message
// travels through platform's own queue and the result through the future,
// so a thread checker sees the hand-over: a call queued through Qt's event
// queue carries the result where it cannot (Qt is not built with it), and
// every read of what the worker wrote would be reported as a race.
#pragma once

#include "display/render/WorkerThread.h"
#include "platform/Messages.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace display {

template <class Result>
class WorkerResult {
public:
    // Starts `job` on a new thread; when it returns, its result is kept and
    // `msg` is posted to `window` (wParam and lParam 0). A job still running
    // is stopped and waited for first. The thread holds the window's handle
    // only: a window that has gone by then gets nothing.
    void Start(platform::HWND window, platform::UINT msg, std::function<Result(std::stop_token)> job)
    {
        thread_ = {};
        auto promise = std::make_shared<std::promise<Result>>();
        future_ = promise->get_future();
        thread_ = WorkerThread([job = std::move(job), promise, window, msg](std::stop_token stop) {
            promise->set_value(job(stop));
            platform::PostMessage(window, msg, 0, 0);
        });
    }

    // True from Start until the result is taken.
    bool Running() const { return future_.valid(); }
    // True once the job has returned and its result waits to be taken: a
    // message that comes for an earlier job, given up since, finds false
    // while a later one still runs.
    bool Ready() const
    {
        return future_.valid() && future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    // Asks the job to stop without waiting for it: its result, when it
    // comes, is replaced by the next Start's.
    void RequestStop() { thread_.request_stop(); }
    // Gives up the job: stops its thread and waits for it; its result and
    // its message are lost.
    void Stop()
    {
        thread_ = {};
        future_ = {};
    }

    // On the window's thread, when `msg` has come: the job's result, once
    // its thread has ended. Empty when no job runs.
    std::optional<Result> Take()
    {
        if (!future_.valid())
            return std::nullopt;
        Result result = future_.get();
        thread_.join();
        return result;
    }

private:
    std::future<Result> future_;
    WorkerThread thread_;   // last: stopped and joined before the future goes
};

}  // namespace display
