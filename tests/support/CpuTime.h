// Comparing the cost of two sizes of the same work on a shared machine. The
// CPU time of the calling thread does not count the time the thread waited
// for a core, and running the sizes in turn lets both see the same load;
// the best of several runs drops the runs a cache or a page fault spoiled.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

namespace testsupport {

// CPU time the calling thread has used so far, in nanoseconds.
inline std::int64_t ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Like QElapsedTimer, for the CPU time of the calling thread: how long work
// on the window's thread kept it busy, whatever else the machine was doing.
class ThreadCpuTimer {
public:
    void start() { start_ = ThreadCpuNs(); }
    std::int64_t elapsed() const { return (ThreadCpuNs() - start_) / 1'000'000; }

private:
    std::int64_t start_ = ThreadCpuNs();
};

// The least CPU time `small` and `large` each took over `rounds` runs of
// both, one after the other.
inline std::pair<std::int64_t, std::int64_t> BestCpuNsInTurn(const std::function<void()>& small,
                                                             const std::function<void()>& large, int rounds)
{
    std::int64_t bestSmall = std::numeric_limits<std::int64_t>::max();
    std::int64_t bestLarge = bestSmall;
    for (int i = 0; i < rounds; ++i) {
        for (auto [work, best] : {std::pair{&small, &bestSmall}, std::pair{&large, &bestLarge}}) {
            const std::int64_t start = ThreadCpuNs();
            (*work)();
            *best = std::min(*best, ThreadCpuNs() - start);
        }
    }
    return {bestSmall, bestLarge};
}

}  // namespace testsupport
