// The threads of one preview run. NDispThread reads the program head, starts
// a border player (when the program has a border) and one NRegionThread per
// region, all paced by one PlayerScheduler thread, and rebuilds the preview picture from the screen planes when they
// changed until WM_PREVIEW_STOP reaches it; it then stops the others and
// waits for them.
//
// Every pause is a wait on the thread's message queue, so a stop ends it at
// once. No thread ever blocks on the user-interface thread: finished pictures
// go to a FrameSink, which hands them on without waiting.
//
// The threads are named "preview display", "preview pacing" and, for a
// player with a thread of its own, "preview player".
#pragma once

#include "display/preview/BorderPlayers.h"
#include "display/preview/PreviewTypes.h"
#include "display/preview/RegionPlayer.h"
#include "display/preview/ScreenPlanes.h"

#include "platform/Messages.h"

#include <QImage>
#include <QRegion>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace preview {

// Waits up to `pause` for WM_PREVIEW_STOP (other messages are dropped);
// true when the stop came, the queue shut down or `stop` fired.
// A wait lasts at least `pause`; only a stop ends it earlier.
bool WaitForStop(platform::MessageQueue& queue, std::chrono::milliseconds pause, std::stop_token stop);
// The same, waiting until `deadline`.
bool WaitForStopUntil(platform::MessageQueue& queue, std::chrono::steady_clock::time_point deadline,
                      std::stop_token stop);

using PlayerTurn = std::function<std::optional<std::chrono::milliseconds>()>;

// One thread that runs the turns of several players, each at its own pace:
// it sleeps until the next turn of any of them is due and runs every turn
// that is due then, so a run with several moving regions and a border wakes
// once for the steps that fall together instead of once per player. Each
// player's pauses count from the start of its previous turn, exactly as on a
// thread of its own; a player that fell behind by a whole pause starts
// afresh.
class PlayerScheduler {
public:
    PlayerScheduler();
    ~PlayerScheduler();   // stops and joins; every player must be removed first
    PlayerScheduler(const PlayerScheduler&) = delete;
    PlayerScheduler& operator=(const PlayerScheduler&) = delete;

    // Runs `turn` from now on; returns its slot.
    int Add(PlayerTurn turn);
    // The slot's turn does not start again; a turn under way finishes.
    void Stop(int slot);
    // Stops the slot and waits for a turn of it under way to end.
    void Remove(int slot);

private:
    using Clock = std::chrono::steady_clock;
    struct Slot {
        int id = 0;
        PlayerTurn turn;
        Clock::time_point due;
        bool idle = false;   // its turn asked to wait for the stop only
    };
    void Run(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<Slot> slots_;
    int running_ = -1;
    int nextId_ = 0;
    std::jthread thread_;   // last: ends before the slots go
};

// A player's turns run until it is stopped: each turn returns the pause from
// its start to the start of the next, or nothing to wait only for the stop.
// On a thread of its own, or as a slot of a scheduler shared with others.
class PlayerThread {
public:
    using Turn = PlayerTurn;
    explicit PlayerThread(Turn turn, std::shared_ptr<PlayerScheduler> scheduler = nullptr);
    ~PlayerThread();   // stops and joins
    PlayerThread(const PlayerThread&) = delete;
    PlayerThread& operator=(const PlayerThread&) = delete;

    bool PostStop();
    void Join();

private:
    std::shared_ptr<platform::MessageQueue> queue_;
    Turn turn_;
    std::shared_ptr<PlayerScheduler> scheduler_;
    int slot_ = -1;
    std::jthread thread_;
};

// Plays one region; its block is read by the constructor, on the thread that
// creates it, before the region thread starts.
class NRegionThread {
public:
    NRegionThread(ScreenPlanes& planes, std::uint32_t offset, const PreviewParams& params, PreviewClock clock,
                  std::shared_ptr<PlayerScheduler> scheduler = nullptr);
    bool PostStop() { return thread_.PostStop(); }
    void Join() { thread_.Join(); }

private:
    RegionPlayer player_;
    bool started_ = false;
    PlayerThread thread_;   // last: ends before the player goes
};

class NBdrThread {
public:
    NBdrThread(const BorderParams& params, ScreenPlanes& planes, std::shared_ptr<PlayerScheduler> scheduler = nullptr);
    bool PostStop() { return thread_.PostStop(); }
    void Join() { thread_.Join(); }

private:
    ClassicBorder border_;
    PlayerThread thread_;
};

class NMagicBdrThread {
public:
    NMagicBdrThread(const BorderParams& params, ScreenPlanes& planes,
                    std::shared_ptr<PlayerScheduler> scheduler = nullptr);
    bool PostStop() { return thread_.PostStop(); }
    void Join() { thread_.Join(); }

private:
    MagicBorder border_;
    PlayerThread thread_;
};

// Where the display thread leaves its pictures; called on the display
// thread, never blocks.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // True while the last picture handed over has not been taken: the
    // display thread composes no other until it has.
    virtual bool Pending() const = 0;
    // Takes the picture; `changed` is where it differs from the one before
    // (the whole picture for the first). Leaves in `picture` an image the
    // next one may be painted into (one the taker no longer uses), or a
    // null image.
    virtual void Put(QImage& picture, const QRegion& changed) = 0;
};

// How often the display thread looks for changed planes: the window's
// refresh.
inline constexpr std::chrono::milliseconds kRefreshPeriod{15};
// The shortest turn of a border's player: a third of a paint, so a border
// stepping faster moves several LEDs a turn and every paint still sees it move.
inline constexpr std::chrono::milliseconds kBorderTurn{kRefreshPeriod / 3};

class NDispThread {
public:
    // The picture is composed only when the planes changed since the last
    // one and the sink has taken that, once per refresh period at most.
    NDispThread(std::shared_ptr<ScreenPlanes> planes, std::shared_ptr<const PreviewParams> params,
                std::shared_ptr<FrameSink> sink, PreviewClock clock = SystemClock());
    ~NDispThread();   // stops the run and waits for all its threads
    NDispThread(const NDispThread&) = delete;
    NDispThread& operator=(const NDispThread&) = delete;

    // Posts WM_PREVIEW_STOP to the display thread.
    bool PostStop();
    // Waits until the display thread and every thread it started have ended.
    void Join();

    // What the run started (valid once Started() is true).
    bool Started() const { return started_.load(); }
    int RegionThreadCount() const { return regionThreads_.load(); }
    int BorderKind() const { return borderKind_.load(); }
    // Pictures composed so far.
    long Paints() const { return paints_.load(); }

private:
    void Execute(std::stop_token stop);

    std::shared_ptr<ScreenPlanes> planes_;
    std::shared_ptr<const PreviewParams> params_;
    std::shared_ptr<FrameSink> sink_;
    PreviewClock clock_;
    std::shared_ptr<platform::MessageQueue> queue_;
    std::atomic<bool> started_{false};
    std::atomic<int> regionThreads_{0};
    std::atomic<int> borderKind_{0};
    std::atomic<long> paints_{0};
    std::jthread thread_;
};

} // namespace preview
