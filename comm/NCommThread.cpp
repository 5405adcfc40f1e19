/*
 * Runs the worker loop. Messages from the thread's own queue become jobs queued on the engine's
 * thread, where frames are written in the order they were posted and detection attempts run.
 * PostFrame and TakeFrame keep frames_ paired one-to-one with the WM_COMM_SEND messages in the
 * queue. WM_COMM_DETECT runs Detect here, and DetectionEnded is queued after it however it ends.
 */
#include "comm/NCommThread.h"

#include "comm/NCommBox.h"

#include <condition_variable>

NCommThread::NCommThread(NCommBox& box)
    : box_(box), queue_(std::make_shared<platform::MessageQueue>())
{
    thread_ = std::jthread([this](std::stop_token st) { Execute(st); });
}

NCommThread::~NCommThread()
{
    Stop();
}

void NCommThread::Stop()
{
    if (!thread_.joinable())
        return;
    // Both the token and the queue are signalled, so a wait on either one can end; a second call
    // finds nothing joinable and returns.
    thread_.request_stop();
    queue_->Shutdown();
    thread_.join();
}

bool NCommThread::PostFrame(QByteArray frame, std::uint32_t owner)
{
    // Frame and message go in together so that the n-th WM_COMM_SEND takes the
    // n-th frame, whichever threads post.
    std::lock_guard lk(framesMutex_);
    frames_.push_back({std::move(frame), owner});
    if (queue_->PostThreadMessage(WM_COMM_SEND, 0, 0))
        return true;
    // This is still under the lock, so it removes the frame pushed above; if it were left in
    // place, the next WM_COMM_SEND would take it.
    frames_.pop_back();
    return false;
}

bool NCommThread::Post(platform::UINT msg)
{
    return queue_->PostThreadMessage(msg, 0, 0);
}

NCommThread::Frame NCommThread::TakeFrame()
{
    std::lock_guard lk(framesMutex_);
    if (frames_.empty())
        return {};
    Frame f = std::move(frames_.front());
    frames_.pop_front();
    return f;
}

void NCommThread::Execute(std::stop_token stop)
{
    queue_->AdoptCurrentThread();
    platform::Message msg;
    while (queue_->GetMessage(msg, stop)) {
        switch (msg.msg) {
        case WM_COMM_SEND: {
            Frame frame = TakeFrame();
            box_.QueueOnEngine([b = &box_, f = std::move(frame)] { b->SendPacket(f.bytes, f.owner); });
            break;
        }
        case WM_COMM_RESEND:
            box_.QueueOnEngine([b = &box_] { b->ResendPacket(); });
            break;
        case WM_COMM_DETECT:
            Detect(stop);
            box_.QueueOnEngine([b = &box_] { b->DetectionEnded(); });
            break;
        default:
            break;
        }
    }
}

bool NCommThread::DrainForDetected()
{
    bool detected = false;
    platform::Message m;
    // Every waiting message is removed, a WM_COMM_RESEND or a repeated WM_COMM_DETECT included.
    // Each WM_COMM_SEND also takes its frame, which keeps frames_ paired with the queue.
    while (queue_->PeekMessage(m)) {
        if (m.msg == WM_COMM_SEND)
            TakeFrame();  // a command during the detection is dropped
        else if (m.msg == WM_COMM_DETECTED)
            detected = true;
    }
    return detected;
}

void NCommThread::Detect(std::stop_token stop)
{
    std::mutex m;
    std::condition_variable_any cv;
    // The check comes before each attempt, so the fifth attempt also gets its 500 ms for a reply.
    // Codes 0 to 4 are tried, and only then is DetectFailed queued.
    for (attempt_ = 0;; ++attempt_) {
        if (DrainForDetected())
            return;  // the reply dispatch has reported the success
        if (attempt_ == kDetectAttempts) {
            box_.QueueOnEngine([b = &box_] { b->DetectFailed(); });
            return;
        }
        // The attempt runs on the engine's thread (rate, open, write); wait for
        // it, or for the stop.
        struct Attempt {
            std::mutex m;
            std::condition_variable_any cv;
            bool done = false;
            bool written = false;
        };
        // This is shared so the engine's job can still record its result after this thread has
        // stopped waiting and left Detect.
        auto attempt = std::make_shared<Attempt>();
        box_.QueueOnEngine([b = &box_, attempt, code = attempt_] {
            const bool ok = b->CommTest(code);
            std::lock_guard lk(attempt->m);
            attempt->done = true;
            attempt->written = ok;
            attempt->cv.notify_all();
        });
        {
            std::unique_lock lk(attempt->m);
            if (!attempt->cv.wait(lk, stop, [&] { return attempt->done; }) || !attempt->written)
                return;  // stopped, or the port would not open (reported)
        }
        std::unique_lock lk(m);
        // The predicate is never true, so this is a 500 ms pause that a stop cuts short.
        if (cv.wait_for(lk, stop, kDetectInterval, [] { return false; }) || stop.stop_requested())
            return;
    }
}
