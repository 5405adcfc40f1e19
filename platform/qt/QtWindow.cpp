#include "QtWindow.h"

#include <QMetaObject>
#include <QThread>

namespace platform {

QtExecutor::QtExecutor(QObject* context) : context_(context) {}

bool QtExecutor::Enqueue(std::function<void()> job)
{
    // Qt may copy the functor: hold the job in a shared_ptr so it runs (or is
    // destroyed unrun, releasing any waiting sender) exactly once.
    auto holder = std::make_shared<std::function<void()>>(std::move(job));
    std::lock_guard lk(m_);
    if (!context_)
        return false;
    // Posting an event is thread-safe; events still queued when the context is
    // destroyed are dropped by Qt (and the holder with them).
    return QMetaObject::invokeMethod(context_, [holder] {
        auto j = std::move(*holder);
        *holder = nullptr;
        if (j)
            j();
    }, Qt::QueuedConnection);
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
