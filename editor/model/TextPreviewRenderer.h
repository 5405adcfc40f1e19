// Renders the panels of text regions whose content is long on a worker
// thread, so that the window keeps answering while a long text is drawn:
// the panel keeps its picture until the new pages are in. The worker sees
// only copies (the content's bytes, the region's rectangle and the
// conversion settings); the panel is looked up again on the user-interface
// thread when the pages arrive, and a render asked for since wins. Only the
// pages about the one the panel shows are drawn (the whole text is laid
// out, for their count); paging beyond them renders the next ones the same
// way. The worker keeps the layout of its last render of each of the last
// few panels: after a key, only the paragraphs that changed are read and
// laid out again.
#pragma once

#include "platform/qt/QtWindow.h"
#include "display/render/NDispData.h"
#include "display/render/WorkerThread.h"

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class NPanel;
class NRegion;
class NStream;

class TextPreviewRenderer : public QObject {
public:
    explicit TextPreviewRenderer(QObject* parent = nullptr);
    // Drops what has not started and stops the render under way, which ends
    // at its next picture or page.
    ~TextPreviewRenderer() override;
    TextPreviewRenderer(const TextPreviewRenderer&) = delete;
    TextPreviewRenderer& operator=(const TextPreviewRenderer&) = delete;

    // True when the content is long enough that rendering it may take more
    // than a frame of the user interface (16 ms).
    static bool RendersLater(const NStream& content);

    // Renders the region's text on the worker; its panel shows the pages
    // when they are in, unless the region rendered again since. A request
    // not yet started for the same panel is replaced.
    void Queue(NRegion& region, const display::RenderRegion& rect, const display::ConversionSettings& settings);
    // The same, for the pages about page `shown` (negative: from the end).
    void Queue(NRegion& region, const display::RenderRegion& rect, const display::ConversionSettings& settings,
               int shown);

    // The LED rectangle, effect and colours a region's text renders at.
    static display::RenderRegion RectOf(const NRegion& region);

    // Layouts the worker keeps, one for each of the panels rendered last.
    static constexpr std::size_t kLayoutsKept = 4;

    // Pages drawn on either side of the one shown.
    static constexpr int kPagesAround = 16;

    // Queues the region when it is a text region whose content RendersLater;
    // true when it did (the caller renders nothing now).
    bool QueueIfLong(NRegion& region, const display::RenderRegion& rect,
                     const display::ConversionSettings& settings);

    // Draws a hypertext item's picture on the worker, for a picture that may
    // take long (RendersItemLater); its panel shows the frames when they are
    // in, or `faultPrefix`, a new line and the reason when the picture
    // cannot be drawn.
    void QueueItem(NRegion& region, const display::RenderRegion& rect, const display::ConversionSettings& settings,
                   const display::RenderItemSpec& item, const QString& faultPrefix);
    // True for an item file whose frames may take long to draw: a GIF (an
    // animation may hold tens of thousands of frames) or a picture file of
    // a megabyte or more.
    static bool RendersItemLater(const QString& path);

    // Renders asked for whose pages have not reached their panel yet.
    int Outstanding() const { return int(waiting_.size()); }

private:
    struct Job {
        std::uint64_t id = 0;
        // Names the panel, to find the layout of its last render; never
        // used to reach it.
        std::uintptr_t panel = 0;
        QByteArray content;
        display::RenderRegion rect;
        display::ConversionSettings settings;
        int shown = 0;
        std::optional<display::RenderItemSpec> item;   // set: an item's picture
        QString faultPrefix;
    };
    struct Waiting {
        QPointer<NPanel> panel;
        std::uint64_t ticket = 0;
    };

    // Why a render gave no pages: the renderer's words, and how many
    // pictures the memory budget of decoded pictures left out.
    struct Fault {
        QString text;
        int overBudget = 0;
    };

    void Enqueue(NRegion& region, Job job);
    void Run(std::stop_token stop);
    void Deliver(std::uint64_t id, const QByteArray& pages, const display::NDispData::FramesHeld& held,
                 const display::ConversionSettings& settings, const Fault& fault);
    void DeliverItem(std::uint64_t id, const QByteArray& frames, const QString& fault);
    // Forgets the render `id` waited for; its panel when that still shows
    // the region as it was when the render was asked for, else null.
    NPanel* TakeWaiting(std::uint64_t id);

    // User-interface thread only. A panel's id is its request queued or
    // under way; a render of it asked for later while that one is queued
    // takes its place.
    std::map<std::uint64_t, Waiting> waiting_;
    std::map<const NPanel*, std::uint64_t> idOfPanel_;
    std::uint64_t nextId_ = 1;

    // Hands the finished pages to the user-interface thread.
    std::shared_ptr<platform::QtExecutor> deliver_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Job> queue_;
    // Last: stops before the queue goes. A thread Qt knows, for the text
    // layout starts Qt timers.
    display::WorkerThread worker_;
};
