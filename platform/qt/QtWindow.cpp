#include "QtWindow.h"

#include <QMetaObject>
#include <QThread>

namespace platform {

QtExecutor::QtExecutor(QObject* context) : context_(context) {}

bool QtExecutor::Enqueue(std::function<void()> job)
{
    QObject* ctx = context_.data();
    if (!ctx)
        return false;
    // Qt may copy the functor: hold the job in a shared_ptr so it runs (or is
    // destroyed unrun, releasing any waiting sender) exactly once.
    auto holder = std::make_shared<std::function<void()>>(std::move(job));
    return QMetaObject::invokeMethod(ctx, [holder] {
        auto j = std::move(*holder);
        *holder = nullptr;
        if (j)
            j();
    }, Qt::QueuedConnection);
}

bool QtExecutor::IsOwnerThread() const
{
    QObject* ctx = context_.data();
    return ctx && ctx->thread() == QThread::currentThread();
}

QtWindow::QtWindow(QObject* context, WindowProc proc)
    : hwnd_(RegisterWindow(std::make_shared<QtExecutor>(context), std::move(proc)))
{
}

QtWindow::~QtWindow()
{
    UnregisterWindow(hwnd_);
}

} // namespace platform
