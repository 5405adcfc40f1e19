// Files that must never freeze or swell a reader: made at run time in a
// folder the caller owns (FIFOs cannot be checked in). Std and POSIX only, so
// that the lanpost tests can use it as well as the Qt ones.
#pragma once

#include "tests/support/TimeBudget.h"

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

// The kinds of hostile file, by name.
inline const std::vector<std::string>& HostileKinds()
{
    static const std::vector<std::string> kinds{"fifo", "folder", "devzero", "loop", "oversize", "random", "empty"};
    return kinds;
}

// Makes the hostile file `kind` at `path`: a FIFO nobody writes to, a
// folder, a link to /dev/zero, a link loop (with `path`.other), a sparse file
// of `oversize` bytes (above the door's limit), 4 KB of random bytes, or an
// empty file.
inline void MakeHostileFile(const std::string& kind, const std::string& path, std::uint64_t oversize)
{
    const auto write = [&](std::size_t size, bool random, bool sparse) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        if (sparse) {
            if (::ftruncate(fd, off_t(oversize)) != 0) {}
        } else if (random) {
            std::mt19937 gen(21);
            std::vector<std::uint8_t> bytes(size);
            for (auto& b : bytes)
                b = std::uint8_t(gen());
            if (::write(fd, bytes.data(), bytes.size()) < 0) {}
        }
        ::close(fd);
    };
    if (kind == "fifo")
        ::mkfifo(path.c_str(), 0600);
    else if (kind == "folder")
        ::mkdir(path.c_str(), 0700);
    else if (kind == "devzero")
        ::symlink("/dev/zero", path.c_str());
    else if (kind == "loop") {
        const std::string other = path + ".other";
        ::symlink(other.c_str(), path.c_str());
        ::symlink(path.c_str(), other.c_str());
    } else if (kind == "oversize")
        write(0, false, true);
    else if (kind == "random")
        write(4096, true, false);
    else if (kind == "empty")
        write(0, false, false);
}

// Every kind in `dir`, named after its kind plus `extension` (".kq3",
// ".png") so that doors which choose by extension take them.
inline std::vector<HostileFile> MakeHostileFiles(const std::string& dir, std::uint64_t oversize,
                                                 const std::string& extension = "")
{
    std::vector<HostileFile> files;
    for (const std::string& kind : HostileKinds()) {
        files.push_back({kind, dir + "/" + kind + extension});
        MakeHostileFile(kind, files.back().path, oversize);
    }
    return files;
}

// While it lives, a reader blocked on a FIFO longer than `limit` is set free
// (the watchdog opens the FIFO for writing and closes it) and Fired() tells
// so: a test that would hang for ever fails instead. The limit is for the
// release build, as the time budgets are: a sanitized build gets as many
// times longer, so that a door that is only slow, on a busy machine, is not
// taken for one that waits.
class FifoWatchdog {
public:
    FifoWatchdog(std::vector<std::string> fifos, std::chrono::milliseconds limit)
        : fifos_(std::move(fifos)), thread_([this, limit] { Watch(limit * kSlowBuildFactor); })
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
