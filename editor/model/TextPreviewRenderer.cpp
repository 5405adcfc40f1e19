/*
 * Renders long rich-text regions and slow picture items on one worker thread, then hands the
 * results to their panels on the window's thread. Enqueue keeps at most one queued job per panel,
 * replacing an older one in place, and records the panel and its region's ticket under the job's
 * id. Run takes jobs in order, renders them and posts a closure through deliver_. Deliver and
 * DeliverItem go through TakeWaiting, which drops a result whose panel is gone or whose region
 * asked for another render since. The worker alone keeps a short list of text layouts, with the
 * latest panel first.
 */
#include "editor/model/TextPreviewRenderer.h"

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"
#include "editor/model/NProgram.h"
#include "editor/model/NRegion.h"
#include "editor/widgets/NPanel.h"

#include "display/richtext/StoredPicture.h"

#include "document/NStream.h"
#include "document/NkqRegion.h"

#include "platform/Cancel.h"
#include "display/render/ItemFiles.h"

#include <QFileInfo>

#include "display/render/RichPages.h"

#include <algorithm>
#include <list>

namespace {

// Stored rich text takes about a byte a character; a thousand characters
// render within a few milliseconds, past that the time grows with the text.
constexpr qsizetype kLaterFromBytes = 1024;
// A picture file of a megabyte is a photo of several megapixels, which takes
// a tenth of a second or more to decode.
constexpr qint64 kLaterFromPictureBytes = 1024 * 1024;

}  // namespace

// The executor is made before the worker starts, because Run posts through it.
TextPreviewRenderer::TextPreviewRenderer(QObject* parent)
    : QObject(parent), deliver_(std::make_shared<platform::QtExecutor>(this))
{
    worker_ = display::WorkerThread([this](std::stop_token stop) { Run(stop); });
}

// Stop is asked and the wait is woken before the join, so a worker blocked on an empty queue
// returns; the executor is closed only after the worker can no longer post to it.
TextPreviewRenderer::~TextPreviewRenderer()
{
    worker_.request_stop();
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
    deliver_->Close();
}

// With the 1024-byte threshold, content of 1023 bytes renders at once and content of 1024 bytes
// goes to the worker.
bool TextPreviewRenderer::RendersLater(const NStream& content)
{
    return content.Size() >= kLaterFromBytes;
}

// The fields are narrowed to 32 bits, and the two-colour flag comes from the region's file.
display::RenderRegion TextPreviewRenderer::RectOf(const NRegion& region)
{
    const NkqRegion& doc = *region.document;
    return {std::int32_t(doc.RegionX), std::int32_t(doc.RegionY),   std::int32_t(doc.RegionW),
            std::int32_t(doc.RegionH), std::int32_t(doc.VAlign),    std::int32_t(doc.DispEffect),
            region.IsTwoColor()};
}

// Only text regions whose stored content reaches the threshold are queued; false tells the caller
// that nothing was queued.
bool TextPreviewRenderer::QueueIfLong(NRegion& region, const display::RenderRegion& rect,
                                      const display::ConversionSettings& settings)
{
    if (region.document->Type != RegionText || !RendersLater(region.document->content))
        return false;
    Queue(region, rect, settings);
    return true;
}

void TextPreviewRenderer::Queue(NRegion& region, const display::RenderRegion& rect,
                                const display::ConversionSettings& settings)
{
    // The page asked for is the panel's first shown one; a region without a panel queues nothing.
    if (region.panel)
        Queue(region, rect, settings, region.panel->FirstShown());
}

void TextPreviewRenderer::Queue(NRegion& region, const display::RenderRegion& rect,
                                const display::ConversionSettings& settings, int shown)
{
    // The content bytes are copied into the job, so the worker never reads the document.
    Enqueue(region, Job{0, 0, region.document->content.Bytes(), rect, settings, shown, std::nullopt, QString()});
}

void TextPreviewRenderer::QueueItem(NRegion& region, const display::RenderRegion& rect,
                                    const display::ConversionSettings& settings, const display::RenderItemSpec& item,
                                    const QString& faultPrefix)
{
    // An item job carries no content and asks for page 0; the item spec and the fault prefix take
    // their place.
    Enqueue(region, Job{0, 0, QByteArray(), rect, settings, 0, item, faultPrefix});
}

bool TextPreviewRenderer::RendersItemLater(const QString& path)
{
    // Only pictures may be rendered later: a GIF always, whatever its size, and any other picture
    // file from a megabyte up, so a 2 MB picture goes to the worker and a 200 KB one does not.
    if (display::ItemKindOf(path) != display::ItemKind::Picture)
        return false;
    const QFileInfo info(path);
    return info.suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0 || info.size() >= kLaterFromPictureBytes;
}

void TextPreviewRenderer::Enqueue(NRegion& region, Job job)
{
    NPanel* panel = region.panel.get();
    if (!panel)
        return;
    // The panel's address also keys the layout list on the worker, which only compares it.
    job.panel = reinterpret_cast<std::uintptr_t>(panel);
    std::lock_guard lock(mutex_);
    // A job still queued for this panel is replaced in place and keeps its id and its place in
    // line. Its waiting entry gets the region's present ticket, and the worker is not woken again.
    if (const auto known = idOfPanel_.find(panel); known != idOfPanel_.end()) {
        const auto queued = std::find_if(queue_.begin(), queue_.end(),
                                         [&](const Job& j) { return j.id == known->second; });
        if (queued != queue_.end()) {
            job.id = queued->id;
            *queued = std::move(job);
            waiting_[known->second] = Waiting{QPointer<NPanel>(panel), region.previewTicket};
            return;
        }
    }
    // Otherwise the job gets a fresh id. A panel whose last job the worker already took is
    // remapped to the new id, while the older id stays waiting until its result arrives.
    job.id = nextId_++;
    idOfPanel_[panel] = job.id;
    waiting_[job.id] = Waiting{QPointer<NPanel>(panel), region.previewTicket};
    queue_.push_back(std::move(job));
    wake_.notify_one();
}

void TextPreviewRenderer::Run(std::stop_token stop)
{
    // The layouts of the panels rendered last, the latest first. Made,
    // changed and destroyed on this thread.
    std::list<std::pair<std::uintptr_t, std::unique_ptr<display::RichPages>>> layouts;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // The wait returns false once stop is asked, which ends the worker; the job is moved
            // out under the lock and rendered without it.
            if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); }))
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        if (job.item) {
            QByteArray frames;
            QString fault;
            try {
                const platform::CancelScope scope(stop);
                const display::ConversionSettings settings = job.settings;
                display::NDispData disp([settings] { return settings; });
                // Frames are counted from the file before any is drawn.
                const int count = disp.RenderItem(job.rect, *job.item);
                // A frame count of zero or less, or one above kMaxItemFrames, gives the renderer's
                // last error and no frames.
                if (count <= 0 || count > display::NDispData::kMaxItemFrames)
                    fault = disp.LastError();
                else
                    frames = disp.OutStream().Bytes();
            } catch (const platform::Cancelled&) {
                // A cancelled render posts nothing.
                return;
            } catch (const std::exception& e) {
                fault = QString::fromStdString(e.what());
            }
            // The prefix is added only when there is a fault; a success posts the frames with an
            // empty fault.
            deliver_->Enqueue([this, id = job.id, frames = std::move(frames), fault = std::move(fault),
                               prefix = job.faultPrefix] {
                DeliverItem(id, frames, fault.isEmpty() ? QString() : prefix + QLatin1Char('\n') + fault);
            });
            continue;
        }
        QByteArray pages;
        display::NDispData::FramesHeld held;
        QString fault;
        int overBudget = 0;
        try {
            // Leaving the program stops the render where it is: decoding a
            // picture and drawing a page ask the stop token.
            const platform::CancelScope scope(stop);
            const display::ConversionSettings settings = job.settings;
            display::NDispData disp([settings] { return settings; });
            // Kept in least-recently-used order: a known panel's layout moves to the front, while
            // a new panel is added at the front with no layout yet, and the oldest entry is
            // dropped once there are more than kLayoutsKept. Either way, the front entry is then
            // this job's.
            auto kept = std::find_if(layouts.begin(), layouts.end(), [&](const auto& l) { return l.first == job.panel; });
            if (kept == layouts.end()) {
                layouts.emplace_front(job.panel, nullptr);
                if (layouts.size() > kLayoutsKept)
                    layouts.pop_back();
            } else {
                layouts.splice(layouts.begin(), layouts, kept);
            }
            // Renders the window of pages around the shown one, using kPagesAround and the panel's
            // kept layout; bytes are taken only when some page was held.
            held = disp.RenderTextWindow(job.content, job.rect, {job.shown, kPagesAround}, layouts.front().second);
            if (held.held > 0)
                pages = disp.OutStream().Bytes();
        } catch (const platform::Cancelled&) {
            return;
        } catch (const display::RenderError& e) {
            fault = QString::fromStdString(e.what());
            overBudget = e.picturesOverBudget;
        } catch (const std::exception& e) {
            // Any other exception is only logged: the result posted holds no pages and no fault,
            // so Deliver leaves the panel as it is.
            qWarning("%s", e.what());
        }
        deliver_->Enqueue([this, id = job.id, pages = std::move(pages), held, settings = job.settings,
                           fault = std::move(fault), overBudget] {
            Deliver(id, pages, held, settings, Fault{fault, overBudget});
        });
    }
}

NPanel* TextPreviewRenderer::TakeWaiting(std::uint64_t id)
{
    // Taking is final: the waiting entry and the panel's id mapping go whatever follows. A panel
    // that was destroyed, has no region, or whose region's ticket has moved on gives null, and the
    // result is dropped.
    const auto it = waiting_.find(id);
    if (it == waiting_.end())
        return nullptr;
    const Waiting waiting = it->second;
    waiting_.erase(it);
    std::erase_if(idOfPanel_, [&](const auto& entry) { return entry.second == id; });
    NPanel* panel = waiting.panel.data();
    if (!panel || !panel->region || panel->region->previewTicket != waiting.ticket)
        return nullptr;
    return panel;
}

void TextPreviewRenderer::Deliver(std::uint64_t id, const QByteArray& pages,
                                  const display::NDispData::FramesHeld& held,
                                  const display::ConversionSettings& settings, const Fault& fault)
{
    NPanel* panel = TakeWaiting(id);
    if (!panel)
        return;
    if (!fault.text.isEmpty()) {
        // Said in the panel, never an old picture left in its place.
        const auto& host = panel->region->program->file->control->host;
        // Pictures over budget get their own language text with the count; any other fault is
        // shown as the renderer gave it.
        const QString text =
            fault.overBudget > 0
                ? richtext::PicturesOverBudgetText(fault.overBudget,
                                                  host.GetParam(QLatin1String(richtext::kPicturesOverBudgetKey)))
                : fault.text;
        panel->ShowFault(host.GetParam("RegionCannotBeShown") + QLatin1Char('\n') + text);
        return;
    }
    // No fault and no pages leaves the panel unchanged.
    if (pages.isEmpty())
        return;
    // A page outside these is rendered when the panel turns to it, from the
    // region as it is then.
    QPointer<TextPreviewRenderer> self(this);
    // The callback holds a guarded pointer to this renderer, so turning a page after the renderer
    // is gone queues nothing. Otherwise it queues that page with a freshly read rectangle and the
    // settings of this render.
    panel->LoadPageWindow(NStream(pages), held.first, held.total, held.shown,
                          [self, settings](NRegion& region, int page) {
                              if (self)
                                  self->Queue(region, RectOf(region), settings, page);
                          });
}

void TextPreviewRenderer::DeliverItem(std::uint64_t id, const QByteArray& frames, const QString& fault)
{
    // Frames load as pages. With no frames, the fault, already prefixed, is shown, and with
    // neither the panel is left as it was.
    NPanel* panel = TakeWaiting(id);
    if (!panel)
        return;
    // Never an old picture in its place: the frames, or why there are none.
    if (!frames.isEmpty())
        panel->LoadPages(NStream(frames));
    else if (!fault.isEmpty())
        panel->ShowFault(fault);
}
