#include "document/PictureBudget.h"

#include "platform/Cancel.h"

#include <QColorSpace>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace picturebudget {

// The fuzz build sets its own figure (document/CMakeLists.txt).
#ifndef TAVREL_PICTURE_BUDGET_MB
#define TAVREL_PICTURE_BUDGET_MB 1024
#endif

qint64 Bytes()
{
    return qint64(TAVREL_PICTURE_BUDGET_MB) * 1024 * 1024;
}

namespace {

struct Keeper;

struct Budget {
    std::mutex mutex;
    std::condition_variable changed;
    qint64 inUse = 0;
    int decoding = 0;
    // The images held, by where their pixels start and by their number.
    std::unordered_map<const uchar*, Keeper*> byBits;
    std::unordered_map<quint64, Keeper*> byId;
    quint64 lastId = 0;
};

Budget& Global()
{
    // Never destroyed: the last copy of a held image may go after the
    // statics, on any thread.
    static Budget* budget = new Budget;
    return *budget;
}

// What the views of a held image share: the decoded image, its share and
// how many views read it (under the budget's mutex).
struct Keeper {
    QImage image;
    Share share;
    quint64 id = 0;
    int views = 0;
};

void ReleaseKeeper(void* info)
{
    auto* keeper = static_cast<Keeper*>(info);
    {
        Budget& b = Global();
        std::lock_guard lock(b.mutex);
        if (--keeper->views > 0)
            return;
        b.byBits.erase(keeper->image.constBits());
        b.byId.erase(keeper->id);
    }
    delete keeper;
}

// A new view of the keeper's pixels; the caller has counted it in `views`.
QImage View(Keeper* keeper)
{
    const QImage& kept = keeper->image;
    QImage view(kept.constBits(), kept.width(), kept.height(), kept.bytesPerLine(), kept.format(), &ReleaseKeeper,
                keeper);
    view.setColorTable(kept.colorTable());
    view.setColorSpace(kept.colorSpace());
    view.setDevicePixelRatio(kept.devicePixelRatio());
    view.setDotsPerMeterX(kept.dotsPerMeterX());
    view.setDotsPerMeterY(kept.dotsPerMeterY());
    return view;
}

}  // namespace

Share::~Share() { Release(); }

Share::Share(Share&& other) noexcept
    : bytes_(std::exchange(other.bytes_, 0)), taken_(std::exchange(other.taken_, false)),
      decoding_(std::exchange(other.decoding_, false))
{
}

Share& Share::operator=(Share&& other) noexcept
{
    if (this != &other) {
        Release();
        bytes_ = std::exchange(other.bytes_, 0);
        taken_ = std::exchange(other.taken_, false);
        decoding_ = std::exchange(other.decoding_, false);
    }
    return *this;
}

void Share::Release()
{
    if (!taken_)
        return;
    Budget& b = Global();
    {
        std::lock_guard lock(b.mutex);
        b.inUse -= bytes_;
        if (decoding_)
            --b.decoding;
    }
    b.changed.notify_all();
    taken_ = false;
    decoding_ = false;
    bytes_ = 0;
}

Share TakeForDecode(qint64 bytes)
{
    Share share;
    if (bytes < 0 || bytes > Bytes())
        return share;
    Budget& b = Global();
    std::unique_lock lock(b.mutex);
    for (;;) {
        if (platform::CancelRequested())
            return share;
        if (b.inUse + bytes <= Bytes())
            break;
        // Only decodes under way give memory back soon; what pictures hold
        // stays as long as the documents that show them.
        if (b.decoding == 0)
            return share;
        b.changed.wait_for(lock, std::chrono::milliseconds(50));
    }
    b.inUse += bytes;
    ++b.decoding;
    share.bytes_ = bytes;
    share.taken_ = true;
    share.decoding_ = true;
    return share;
}

Share Counted(qint64 bytes)
{
    Share share;
    Budget& b = Global();
    std::lock_guard lock(b.mutex);
    b.inUse += bytes;
    share.bytes_ = bytes;
    share.taken_ = true;
    return share;
}

QImage Held(const QImage& image, Share share)
{
    if (image.isNull() || IsHeld(image))
        return image;
    auto* keeper = new Keeper{image, Counted(image.sizeInBytes())};
    share = {};
    {
        Budget& b = Global();
        std::lock_guard lock(b.mutex);
        keeper->id = ++b.lastId;
        keeper->views = 1;
        b.byBits[keeper->image.constBits()] = keeper;
        b.byId[keeper->id] = keeper;
    }
    // The views read the keeper's pixels and give them back, with their
    // share, when the last of them goes.
    return View(keeper);
}

bool IsHeld(const QImage& image)
{
    return HeldId(image) != 0;
}

quint64 HeldId(const QImage& image)
{
    if (image.isNull())
        return 0;
    Budget& b = Global();
    std::lock_guard lock(b.mutex);
    const auto it = b.byBits.find(image.constBits());
    return it == b.byBits.end() ? 0 : it->second->id;
}

QImage Again(quint64 id)
{
    Keeper* keeper = nullptr;
    {
        Budget& b = Global();
        std::lock_guard lock(b.mutex);
        const auto it = b.byId.find(id);
        if (it == b.byId.end())
            return {};
        keeper = it->second;
        ++keeper->views;
    }
    return View(keeper);
}

qint64 InUse()
{
    Budget& b = Global();
    std::lock_guard lock(b.mutex);
    return b.inUse;
}

}  // namespace picturebudget
