/*
 * Runs a body on a QThread that receives a stop token; move assignment and destruction request
 * stop and wait for the thread first.
 */
#include "display/render/WorkerThread.h"

#include <utility>

namespace display {

WorkerThread::WorkerThread(std::function<void(std::stop_token)> body) : stop_()
{
    thread_.reset(QThread::create([body = std::move(body), token = stop_.get_token()] { body(token); }));
    thread_->start();
}

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept
{
    if (this != &other) {
        StopAndJoin();
        // The moved-from object is left with no stop state and no thread, so its own destructor
        // does nothing.
        stop_ = std::exchange(other.stop_, std::stop_source(std::nostopstate));
        thread_ = std::move(other.thread_);
    }
    return *this;
}

WorkerThread::~WorkerThread() { StopAndJoin(); }

void WorkerThread::join()
{
    if (!thread_)
        return;
    thread_->wait();
    thread_.reset();
}

void WorkerThread::StopAndJoin() noexcept
{
    if (!thread_)
        return;
    stop_.request_stop();
    join();
}

}  // namespace display
