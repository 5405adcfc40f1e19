// Waiting in tests for work that finishes through the Qt event loop (serial
// replies, worker-thread messages, timers).
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace testsupport {

// Runs the event loop until `done` holds or `timeoutMs` passes.
inline bool RunUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs the event loop for `ms` milliseconds.
inline void RunFor(int ms)
{
    RunUntil([] { return false; }, ms);
}

}  // namespace testsupport
