#include "platform/qt/PooledThreads.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Holds a pooled thread in its ending for a while, the way a busy machine
// may leave it unscheduled right after its work is done.
struct SlowEnd {
    ~SlowEnd() { std::this_thread::sleep_for(100ms); }
};

}  // namespace

// Once EndPooledThreads returns, no thread of Qt's global pool is left,
// not even one still on its way out: waitForDone() alone returns while they
// are.
TEST(PooledThreads, NoneIsLeftWhenTheWaitReturns)
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    for (int i = 0; i < 4; ++i)
        pool.start([] {
            thread_local SlowEnd slow;
            static_cast<void>(slow);
            std::this_thread::sleep_for(20ms);
        });
    // A pooled thread takes its name once it runs.
    const auto named = std::chrono::steady_clock::now() + 5s;
    while (platform::PooledThreadCount() == 0 && std::chrono::steady_clock::now() < named)
        std::this_thread::sleep_for(1ms);
    ASSERT_GT(platform::PooledThreadCount(), 0);
    platform::EndPooledThreads();
    EXPECT_EQ(platform::PooledThreadCount(), 0);
}
