// Files that must never freeze or swell a reader: made at run time in a
// folder the caller owns (FIFOs cannot be checked in). Std and POSIX only, so
// that the lanpost tests can use it as well as the Qt ones.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>
#include <string>
#include <vector>

namespace testsupport {

struct HostileFile {
    std::string name;  // what the case is called in a failure message
    std::string path;
};

// In `dir`: a FIFO nobody writes to, a folder, a link to /dev/zero, a link
// loop, a sparse file of `oversize` bytes (above the door's limit), 4 KB of
// random bytes and an empty file. Names carry `extension` (".kq3", ".png")
// so that doors which choose by extension take them.
inline std::vector<HostileFile> MakeHostileFiles(const std::string& dir, std::uint64_t oversize,
                                                 const std::string& extension = "")
{
    std::vector<HostileFile> files;
    const auto add = [&](const std::string& name) -> const std::string& {
        files.push_back({name, dir + "/" + name + extension});
        return files.back().path;
    };
    ::mkfifo(add("fifo").c_str(), 0600);
    ::mkdir(add("folder").c_str(), 0700);
    ::symlink("/dev/zero", add("devzero").c_str());
    const std::string loopA = add("loop");
    const std::string loopB = dir + "/loop-other" + extension;
    ::symlink(loopB.c_str(), loopA.c_str());
    ::symlink(loopA.c_str(), loopB.c_str());
    if (const int fd = ::open(add("oversize").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); fd >= 0) {
        if (::ftruncate(fd, off_t(oversize)) != 0) {}
        ::close(fd);
    }
    if (const int fd = ::open(add("random").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); fd >= 0) {
        std::mt19937 gen(21);
        std::vector<std::uint8_t> bytes(4096);
        for (auto& b : bytes)
            b = std::uint8_t(gen());
        if (::write(fd, bytes.data(), bytes.size()) < 0) {}
        ::close(fd);
    }
    if (const int fd = ::open(add("empty").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); fd >= 0)
        ::close(fd);
    return files;
}

// While it lives, a reader blocked on a FIFO longer than `limit` is set free
// (the watchdog opens the FIFO for writing and closes it) and Fired() tells
// so: a test that would hang for ever fails instead.
class FifoWatchdog {
public:
    FifoWatchdog(std::vector<std::string> fifos, std::chrono::milliseconds limit)
        : fifos_(std::move(fifos)), thread_([this, limit] { Watch(limit); })
    {
    }
    ~FifoWatchdog()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    bool Fired() const
    {
        std::lock_guard lock(mutex_);
        return fired_;
    }

private:
    void Watch(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (wake_.wait_for(lock, limit, [this] { return stop_; }))
                return;
            // Someone is still waiting: free every reader of every FIFO.
            for (const std::string& fifo : fifos_)
                if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
                    fired_ = true;
                    ::close(fd);
                }
        }
    }

    std::vector<std::string> fifos_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool fired_ = false;
    std::thread thread_;
};

}  // namespace testsupport
