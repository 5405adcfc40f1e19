#include "platform/qt/QtWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <deque>
#include <memory>
#include <vector>

namespace platform {

// Lives on the context's thread as its child and runs the executor's jobs
// there, one per wake-up event, in the order they were queued. The jobs pass
// between threads only under this object's lock, never inside the event, so
// the hand-over is plain to see for every thread checker, whatever Qt does
// inside its own event queue. The wake-up events themselves are made on the
// receiving thread and handed to posting threads under the same lock: a
// posting thread only passes one on to Qt, so nothing it wrote is read by
// the receiver through Qt's queue (an event filter or the application's
// notify reads every event before this object sees it). Jobs still queued
// when the context goes are destroyed unrun with this object, which releases
// any waiting sender.
class QtJobInbox final : public QObject {
public:
    static inline const QEvent::Type kWake = static_cast<QEvent::Type>(QEvent::registerEventType());

    explicit QtJobInbox(QObject* context) : QObject(context)
    {
        for (int i = 0; i < kSpareWakes; ++i)
            spares_.push_back(std::make_unique<QEvent>(kWake));
    }

    bool Post(std::function<void()> job)
    {
        std::unique_ptr<QEvent> wake;
        {
            std::lock_guard lk(m_);
            jobs_.push_back(std::move(job));
            if (spares_.empty()) {
                // Every wake-up is on its way: the receiver posts this job's
                // one when it takes the next.
                ++owed_;
            } else {
                wake = std::move(spares_.back());
                spares_.pop_back();
            }
        }
        if (wake)
            QCoreApplication::postEvent(this, wake.release());
        return true;
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != kWake)
            return QObject::event(e);
        std::function<void()> job;
        {
            std::lock_guard lk(m_);
            if (!jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
        }
        // Before the job, which may run a nested event loop for a long time.
        Replenish();
        if (job)
            job();
        return true;
    }

private:
    static constexpr int kSpareWakes = 8;

    // Replaces the wake-up event being handled with one made here, and posts
    // the wake-ups owed to jobs queued while there was no spare.
    void Replenish()
    {
        for (;;) {
            auto fresh = std::make_unique<QEvent>(kWake);
            {
                std::lock_guard lk(m_);
                if (owed_ == 0) {
                    spares_.push_back(std::move(fresh));
                    return;
                }
                --owed_;
            }
            QCoreApplication::postEvent(this, fresh.release());
        }
    }

    std::mutex m_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::unique_ptr<QEvent>> spares_;
    int owed_ = 0;
};

QtExecutor::QtExecutor(QObject* context) : context_(context), inbox_(new QtJobInbox(context)) {}

bool QtExecutor::Enqueue(std::function<void()> job)
{
    std::lock_guard lk(m_);
    if (!context_)
        return false;
    return inbox_->Post(std::move(job));
}

bool QtExecutor::IsOwnerThread() const
{
    std::lock_guard lk(m_);
    return context_ && context_->thread() == QThread::currentThread();
}

void QtExecutor::Close()
{
    std::lock_guard lk(m_);
    context_ = nullptr;
}

QtWindow::QtWindow(QObject* context, WindowProc proc)
    : executor_(std::make_shared<QtExecutor>(context)), hwnd_(RegisterWindow(executor_, std::move(proc)))
{
}

QtWindow::~QtWindow()
{
    executor_->Close();
    UnregisterWindow(hwnd_);
}

} // namespace platform
