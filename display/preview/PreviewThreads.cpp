#include "preview/PreviewThreads.h"

#include "preview/PreviewBitmap.h"

#include <vector>

namespace preview {

using namespace std::chrono_literals;

bool WaitForStop(platform::MessageQueue& queue, std::chrono::milliseconds pause, std::stop_token stop)
{
    const auto deadline = std::chrono::steady_clock::now() + pause;
    platform::Message msg;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) {
            // Time is up: take what has arrived without waiting.
            while (queue.PeekMessage(msg)) {
                if (msg.msg == WM_PREVIEW_STOP)
                    return true;
            }
            return queue.IsShutDown() || stop.stop_requested();
        }
        if (queue.GetMessageFor(msg, left, stop)) {
            if (msg.msg == WM_PREVIEW_STOP)
                return true;
            continue;
        }
        if (queue.IsShutDown() || stop.stop_requested())
            return true;
    }
}

// ---------------------------------------------------------------- PlayerThread

PlayerThread::PlayerThread(Turn turn)
    : queue_(std::make_shared<platform::MessageQueue>()), turn_(std::move(turn))
{
    thread_ = std::jthread([this](std::stop_token stop) {
        queue_->AdoptCurrentThread();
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
            if (WaitForStop(*queue_, *pause, stop))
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
    return queue_->PostThreadMessage(WM_PREVIEW_STOP, 0, 0);
}

void PlayerThread::Join()
{
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

// ---------------------------------------------------------------- players on threads

NRegionThread::NRegionThread(ScreenPlanes& planes, std::uint32_t offset, const PreviewParams& params,
                             PreviewClock clock)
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
      })
{
}

NBdrThread::NBdrThread(const BorderParams& params, ScreenPlanes& planes)
    : border_(params, planes), thread_([this] { return std::optional(border_.Period()); })
{
}

NMagicBdrThread::NMagicBdrThread(const BorderParams& params, ScreenPlanes& planes)
    : border_(params, planes), thread_([this] { return std::optional(border_.Period()); })
{
}

// ---------------------------------------------------------------- NDispThread

NDispThread::NDispThread(std::shared_ptr<ScreenPlanes> planes, std::shared_ptr<const PreviewParams> params,
                         FrameSink sink, PreviewClock clock)
    : planes_(std::move(planes)), params_(std::move(params)), sink_(std::move(sink)), clock_(std::move(clock)),
      queue_(std::make_shared<platform::MessageQueue>())
{
    thread_ = std::jthread([this](std::stop_token stop) { Execute(stop); });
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

    const BorderParams border = ReadProgramHead(params);
    std::unique_ptr<NBdrThread> classic;
    std::unique_ptr<NMagicBdrThread> magic;
    if (border.kind == kBorderClassic)
        classic = std::make_unique<NBdrThread>(border, planes);
    else if (border.kind == kBorderMagic)
        magic = std::make_unique<NMagicBdrThread>(border, planes);
    borderKind_ = (classic || magic) ? border.kind : 0;

    std::array<std::unique_ptr<NRegionThread>, 8> regions;
    int count = 0;
    for (int i = 0; i < int(regions.size()); ++i) {
        if (const std::uint32_t offset = GetRegionOffset(params, i); offset != 0) {
            regions[std::size_t(i)] = std::make_unique<NRegionThread>(planes, offset, params, clock_);
            ++count;
        }
    }
    regionThreads_ = count;
    started_ = true;

    QImage bitmap(BitmapSize(int(params.width), int(params.height), params.zoom), QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    std::vector<std::uint8_t> red, green;
    for (;;) {
        planes.Snapshot(red, green);
        PaintPlanes(bitmap, red, green, planes.Width(), planes.Height(), params.twoColor != 0, params.zoom);
        if (sink_)
            sink_(bitmap);
        ++paints_;
        if (WaitForStop(*queue_, 1ms, stop))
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
