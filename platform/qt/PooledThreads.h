// Qt draws and converts large images with the help of its global thread
// pool, whose threads are detached: QThreadPool::waitForDone() returns once
// they have finished their work, while the system threads may still be
// ending and freeing the data Qt keeps for each thread. A process that ends
// in that moment ends with those threads half gone, and a leak checker
// reports their thread data. EndPooledThreads() is called last thing before
// the application object goes, and returns once the pooled threads are gone.
#pragma once

#include <QThreadPool>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace platform {

// The name Qt gives the threads of a pool.
inline constexpr const char* kPooledThreadName = "Thread (pooled)";

// How many threads of this process carry the pool's name (0 where the
// system does not list a process's threads).
inline int PooledThreadCount()
{
    int count = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == kPooledThreadName)
            ++count;
    }
    return count;
}

// Waits for the work given to the global pool, ends its threads and waits,
// at most `limit`, until the system threads themselves are gone.
inline void EndPooledThreads(std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    QThreadPool::globalInstance()->waitForDone();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (PooledThreadCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace platform
