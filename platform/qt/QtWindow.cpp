#include "QtWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <deque>

namespace platform {

// Lives on the context's thread as its child and runs the executor's jobs
// there, one per wake-up event, in the order they were queued. The jobs pass
// between threads only under this object's lock, never inside the event, so
// the hand-over is plain to see for every thread checker, whatever Qt does
// inside its own event queue. Jobs still queued when the context goes are
// destroyed unrun with this object, which releases any waiting sender.
class QtJobInbox final : public QObject {
public:
    static inline const QEvent::Type kWake = static_cast<QEvent::Type>(QEvent::registerEventType());

    explicit QtJobInbox(QObject* context) : QObject(context) {}

    bool Post(std::function<void()> job)
    {
        // The event is made before the job is queued, so whoever takes the
        // job under the lock also sees the event complete.
        auto* wake = new QEvent(kWake);
        {
            std::lock_guard lk(m_);
            jobs_.push_back(std::move(job));
        }
        QCoreApplication::postEvent(this, wake);
        return true;
    }

protected:
    bool event(QEvent* e) override
    {
        bool isWake = false;
        std::function<void()> job;
        {
            std::lock_guard lk(m_);
            isWake = e->type() == kWake;
            if (isWake && !jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
        }
        if (!isWake)
            return QObject::event(e);
        if (job)
            job();
        return true;
    }

private:
    std::mutex m_;
    std::deque<std::function<void()>> jobs_;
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
