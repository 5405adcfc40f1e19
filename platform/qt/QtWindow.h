// Qt adapter for platform windows: messages to a QtWindow run on the thread of
// its context object (normally a widget, so the GUI thread). Jobs wait in a
// queue of the executor's own, under its lock; a posted Qt event per job wakes
// the context's thread to run the next one. The window unregisters when the
// QtWindow is destroyed.
//
// Rule: destroy the QtWindow before its context object (make it a member of
// the context's class, as the dialogs do). Other threads may be posting to the
// window at that moment; the executor is closed under a lock first, so no
// thread touches the context once its destruction has begun.
#pragma once

#include "platform/Messages.h"

#include <QObject>

#include <memory>
#include <mutex>

namespace platform {

class QtJobInbox;

class QtExecutor final : public Executor {
public:
    explicit QtExecutor(QObject* context);
    bool Enqueue(std::function<void()> job) override;
    bool IsOwnerThread() const override;
    // Refuses every later job; waits for an Enqueue in progress to finish.
    void Close();

private:
    mutable std::mutex m_;
    QObject* context_;  // null once closed
    QtJobInbox* inbox_; // a child of the context: its jobs go with it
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
    std::shared_ptr<QtExecutor> executor_;
    HWND hwnd_ = 0;
};

} // namespace platform
