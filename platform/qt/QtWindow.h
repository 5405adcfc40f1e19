// Qt adapter for platform windows: messages to a QtWindow run on the thread of
// its context object (normally a widget, so the GUI thread), through Qt's
// queued invocation. The window unregisters when the QtWindow is destroyed.
#pragma once

#include "platform/Messages.h"

#include <QObject>
#include <QPointer>

namespace platform {

class QtExecutor final : public Executor {
public:
    explicit QtExecutor(QObject* context);
    bool Enqueue(std::function<void()> job) override;
    bool IsOwnerThread() const override;

private:
    QPointer<QObject> context_;
};

// RAII registration of a window whose handler runs on `context`'s thread.
class QtWindow {
public:
    QtWindow(QObject* context, WindowProc proc);
    ~QtWindow();
    QtWindow(const QtWindow&) = delete;
    QtWindow& operator=(const QtWindow&) = delete;

    HWND Handle() const { return hwnd_; }

private:
    HWND hwnd_ = 0;
};

} // namespace platform
