#include "display/preview/PreviewThreads.h"

#include "display/preview/PreviewBitmap.h"

#include "platform/ThreadName.h"

#include <algorithm>
#include <vector>

namespace preview {

using namespace std::chrono_literals;

bool WaitForStop(platform::MessageQueue& queue, std::chrono::milliseconds pause, std::stop_token stop)
{
    return WaitForStopUntil(queue, std::chrono::steady_clock::now() + pause, std::move(stop));
}

bool WaitForStopUntil(platform::MessageQueue& queue, std::chrono::steady_clock::time_point deadline,
                      std::stop_token stop)
{
    // Waits for the moment itself, not a number of whole milliseconds: a
    // wait ends before its time only when a stop comes.
    platform::Message msg;
    while (queue.GetMessageUntil(msg, deadline, stop)) {
        if (msg.msg == WM_PREVIEW_STOP)
            return true;
    }
    // The time is up, or the queue shut down, or the thread was stopped.
    return queue.IsShutDown() || stop.stop_requested();
}

// ---------------------------------------------------------------- PlayerScheduler

PlayerScheduler::PlayerScheduler()
{
    thread_ = std::jthread([this](std::stop_token stop) {
        platform::NameThisThread("preview pacing");
        Run(stop);
    });
}

PlayerScheduler::~PlayerScheduler()
{
    thread_.request_stop();
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

int PlayerScheduler::Add(PlayerTurn turn)
{
    std::lock_guard lock(mutex_);
    const int id = nextId_++;
    slots_.push_back(Slot{id, std::move(turn), Clock::now(), false});
    changed_.notify_all();
    return id;
}

void PlayerScheduler::Stop(int slot)
{
    std::lock_guard lock(mutex_);
    std::erase_if(slots_, [slot](const Slot& s) { return s.id == slot; });
    changed_.notify_all();
}

void PlayerScheduler::Remove(int slot)
{
    std::unique_lock lock(mutex_);
    std::erase_if(slots_, [slot](const Slot& s) { return s.id == slot; });
    changed_.notify_all();
    changed_.wait(lock, [&] { return running_ != slot; });
}

void PlayerScheduler::Run(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        auto next = slots_.end();
        for (auto it = slots_.begin(); it != slots_.end(); ++it)
            if (!it->idle && (next == slots_.end() || it->due < next->due))
                next = it;
        if (next == slots_.end()) {
            changed_.wait(lock, stop, [&] { return std::any_of(slots_.begin(), slots_.end(),
                                                               [](const Slot& s) { return !s.idle; }); });
            continue;
        }
        const Clock::time_point due = next->due;
        if (Clock::now() < due) {
            // Wakes at the due moment, or earlier when a player comes or goes.
            const std::size_t count = slots_.size();
            changed_.wait_until(lock, stop, due, [&] { return slots_.size() != count; });
            continue;
        }
        // Every turn due by now runs, in the order they fell due.
        const int id = next->id;
        PlayerTurn turn = next->turn;
        running_ = id;
        lock.unlock();
        const auto pause = turn();
        const Clock::time_point after = Clock::now();
        lock.lock();
        running_ = -1;
        const auto slot = std::find_if(slots_.begin(), slots_.end(), [id](const Slot& s) { return s.id == id; });
        if (slot != slots_.end()) {
            if (pause)
                slot->due = std::max(slot->due + *pause, after);
            else
                slot->idle = true;
        }
        changed_.notify_all();
    }
}

// ---------------------------------------------------------------- PlayerThread

PlayerThread::PlayerThread(Turn turn, std::shared_ptr<PlayerScheduler> scheduler)
    : queue_(std::make_shared<platform::MessageQueue>()), turn_(std::move(turn)), scheduler_(std::move(scheduler))
{
    if (scheduler_) {
        slot_ = scheduler_->Add([this] { return turn_(); });
        return;
    }
    thread_ = std::jthread([this](std::stop_token stop) {
        platform::NameThisThread("preview player");
        queue_->AdoptCurrentThread();
        // Each pause counts from the start of the turn before it, so a
        // border or an effect keeps its pace however long a turn takes. A
        // thread that fell behind by a whole pause starts afresh instead of
        // running turns back to back.
        auto turnStart = std::chrono::steady_clock::now();
        for (;;) {
            const auto pause = turn_();
            if (!pause) {
                platform::Message msg;
                while (queue_->GetMessage(msg, stop)) {
                    if (msg.msg == WM_PREVIEW_STOP)
                        return;
                }
                return;
            }
            const auto now = std::chrono::steady_clock::now();
            turnStart = std::max(turnStart + *pause, now);
            if (WaitForStopUntil(*queue_, turnStart, stop))
                return;
        }
    });
}

PlayerThread::~PlayerThread()
{
    PostStop();
    Join();
}

bool PlayerThread::PostStop()
{
    if (scheduler_) {
        scheduler_->Stop(slot_);
        return true;
    }
    return queue_->PostThreadMessage(WM_PREVIEW_STOP, 0, 0);
}

void PlayerThread::Join()
{
    if (scheduler_) {
        scheduler_->Remove(slot_);
        return;
    }
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

// ---------------------------------------------------------------- players on threads

NRegionThread::NRegionThread(ScreenPlanes& planes, std::uint32_t offset, const PreviewParams& params,
                             PreviewClock clock, std::shared_ptr<PlayerScheduler> scheduler)
    : player_(params, offset, planes, std::move(clock)),
      thread_([this]() -> std::optional<std::chrono::milliseconds> {
          if (!started_) {
              started_ = true;
              player_.Start();
          }
          if (player_.Ended())
              return std::nullopt;
          // The loop's own 1 ms follows every pass.
          return player_.Pass() + 1ms;
      }, std::move(scheduler))
{
}

NBdrThread::NBdrThread(const BorderParams& params, ScreenPlanes& planes, std::shared_ptr<PlayerScheduler> scheduler)
    : border_(params, planes),
      thread_([this] { return std::optional(border_.Periods(kBorderTurn)); }, std::move(scheduler))
{
}

NMagicBdrThread::NMagicBdrThread(const BorderParams& params, ScreenPlanes& planes,
                                 std::shared_ptr<PlayerScheduler> scheduler)
    : border_(params, planes), thread_([this] { return std::optional(border_.Period()); }, std::move(scheduler))
{
}

// ---------------------------------------------------------------- NDispThread

NDispThread::NDispThread(std::shared_ptr<ScreenPlanes> planes, std::shared_ptr<const PreviewParams> params,
                         std::shared_ptr<FrameSink> sink, PreviewClock clock)
    : planes_(std::move(planes)), params_(std::move(params)), sink_(std::move(sink)), clock_(std::move(clock)),
      queue_(std::make_shared<platform::MessageQueue>())
{
    thread_ = std::jthread([this](std::stop_token stop) {
        platform::NameThisThread("preview display");
        Execute(stop);
    });
}

NDispThread::~NDispThread()
{
    PostStop();
    Join();
}

bool NDispThread::PostStop()
{
    return queue_->PostThreadMessage(WM_PREVIEW_STOP, 0, 0);
}

void NDispThread::Join()
{
    if (thread_.joinable())
        thread_.join();
}

void NDispThread::Execute(std::stop_token stop)
{
    queue_->AdoptCurrentThread();
    const PreviewParams& params = *params_;
    ScreenPlanes& planes = *planes_;

    // One thread paces the border and every region.
    const auto scheduler = std::make_shared<PlayerScheduler>();
    const BorderParams border = ReadProgramHead(params);
    std::unique_ptr<NBdrThread> classic;
    std::unique_ptr<NMagicBdrThread> magic;
    if (border.kind == kBorderClassic)
        classic = std::make_unique<NBdrThread>(border, planes, scheduler);
    else if (border.kind == kBorderMagic)
        magic = std::make_unique<NMagicBdrThread>(border, planes, scheduler);
    borderKind_ = (classic || magic) ? border.kind : 0;

    std::array<std::unique_ptr<NRegionThread>, 8> regions;
    int count = 0;
    for (int i = 0; i < int(regions.size()); ++i) {
        if (const std::uint32_t offset = GetRegionOffset(params, i); offset != 0) {
            regions[std::size_t(i)] = std::make_unique<NRegionThread>(planes, offset, params, clock_, scheduler);
            ++count;
        }
    }
    regionThreads_ = count;
    started_ = true;

    // The players step as often as every millisecond, but the window shows
    // a picture per refresh: compose one only when the planes changed and
    // the window took the last one. Pictures come back to be painted over;
    // each remembers the planes it shows, so only the LEDs that changed
    // since are composed again.
    struct Painted {
        qint64 key = 0;
        std::vector<std::uint8_t> red, green;
    };
    std::vector<Painted> painted;   // the pictures out, newest last
    QImage bitmap;
    std::vector<std::uint8_t> red, green;
    bool composed = false;
    std::uint64_t composedAt = 0;
    const int width = planes.Width(), height = planes.Height();
    const bool twoColor = params.twoColor != 0;
    for (;;) {
        if ((!composed || planes.Changes() != composedAt) && !(sink_ && sink_->Pending())) {
            composedAt = planes.Snapshot(red, green);
            const auto own = std::find_if(painted.begin(), painted.end(),
                                          [&](const Painted& p) { return p.key == bitmap.cacheKey(); });
            // The recycled picture needs the LEDs that changed since it was
            // painted; the window repaints those that changed since the last.
            const QRegion leds = own != painted.end() && !bitmap.isNull()
                                     ? ChangedLeds(red, green, own->red, own->green, width, planes.RowBytes(), height)
                                     : QRegion(0, 0, width, height);
            PaintPlanes(bitmap, red, green, width, height, twoColor, params.zoom, &leds);
            const QRegion changed =
                composed ? ChangedArea(ChangedLeds(red, green, painted.back().red, painted.back().green, width,
                                                   planes.RowBytes(), height),
                                       width, height, params.zoom)
                         : QRegion(QRect(QPoint(0, 0), bitmap.size()));
            if (own != painted.end())
                painted.erase(own);
            if (painted.size() >= 4)   // the window holds at most three
                painted.erase(painted.begin());
            painted.push_back({bitmap.cacheKey(), red, green});
            composed = true;
            ++paints_;
            if (sink_)
                sink_->Put(bitmap, changed);
        }
        if (WaitForStop(*queue_, kRefreshPeriod, stop))
            break;
    }

    // Stop everything first, then wait: all of them wind down together.
    if (classic)
        classic->PostStop();
    if (magic)
        magic->PostStop();
    for (auto& r : regions)
        if (r)
            r->PostStop();
    classic.reset();
    magic.reset();
    for (auto& r : regions)
        r.reset();
}

} // namespace preview
