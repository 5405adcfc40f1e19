/*
 * Keeps, for each posted request tag, the scratch image file, the controller it goes to and what
 * lanpost reported of its transfer, together with a posting order. Add hands out tags, Notified
 * follows replies to commands 8 and 10 and deletes the file once a notification ends the request,
 * and Ahead with WaitingText uses the posting order to find the earliest unfinished earlier
 * transfer to the same controller. Each change of the kept entries calls every listener.
 */
#include "comm/send/PendingImages.h"

#include "comm/TranslateLanReply.h"
#include "lanpost/lanpost.h"

#include <QFile>

#include <vector>

namespace sending {

PendingImages& PendingImages::Shared()
{
    static PendingImages shared;
    return shared;
}

std::uint32_t PendingImages::Add(PendingImage image, std::int32_t jobIndex)
{
    std::uint32_t tag = 0;
    do {
        // The 16-bit serial wraps past 0 to 1; with jobIndex 3 and serial 1 the tag is 0x00010003,
        // and the loop goes on while that tag is still pending.
        if (++serial_ == 0)
            serial_ = 1;
        tag = (std::uint32_t(serial_) << 16) | (std::uint32_t(jobIndex) & 0xFFFFu);
    } while (pending_.count(tag) != 0);
    pending_[tag] = std::move(image);
    // Order comes from a 64-bit counter rather than the tag, whose serial part wraps.
    order_[tag] = ++posted_;
    Changed();
    return tag;
}

std::int32_t PendingImages::JobOf(platform::LPARAM tag)
{
    return std::int32_t(std::uint32_t(tag) & 0xFFFFu);
}

void PendingImages::Notified(const platform::Message& msg)
{
    const auto it = pending_.find(std::uint32_t(msg.lParam));
    if (it == pending_.end())
        return;
    // Ending is checked first, so a final notification removes the file even when it carries no
    // usable reply.
    if (LanNotificationEndsRequest(msg)) {
        QFile::remove(it->second.path);
        order_.erase(it->first);
        pending_.erase(it);
        Changed();
        return;
    }
    if (msg.msg != WM_KQP_REPLY || msg.wParam == 0)
        return;
    const auto* reply = reinterpret_cast<const KQP_Reply*>(msg.wParam);
    if (reply->status != KQP_STATUS_OK)
        return;
    PendingImage& image = it->second;
    if (reply->command == 8) {
        image.started = true;
        // A command-8 reply's word2 is the block count; command-10 replies set acknowledged,
        // capped at that count.
        image.blocks = reply->word2;
        image.acknowledged = 0;
    } else if (reply->command == 10) {
        image.acknowledged = std::min<std::int32_t>(reply->word2, image.blocks);
    } else {
        return;
    }
    Changed();
}

std::optional<PendingImage> PendingImages::Ahead(std::uint32_t tag) const
{
    const auto self = pending_.find(tag);
    if (self == pending_.end())
        return std::nullopt;
    const std::uint64_t mine = order_.at(tag);
    std::optional<PendingImage> ahead;
    std::uint64_t aheadOrder = 0;
    for (const auto& [other, image] : pending_) {
        const std::uint64_t order = order_.at(other);
        // Skips the request itself, requests posted after it and those to another address or
        // transport; of the rest the smallest posting order wins.
        if (other == tag || order > mine || image.transport != self->second.transport ||
            image.address != self->second.address)
            continue;
        if (!ahead || order < aheadOrder) {
            ahead = image;
            aheadOrder = order;
        }
    }
    return ahead;
}

QString PendingImages::WaitingText(std::uint32_t tag, const std::function<QString(const QString& key)>& text) const
{
    const std::optional<PendingImage> ahead = Ahead(tag);
    if (!ahead)
        return text(QStringLiteral("WaitingToBeSent"));
    QString line = text(QStringLiteral("WaitingForEarlierTransfer"));
    if (ahead->started)
        line += QLatin1Char(' ') + text(QStringLiteral("EarlierTransferProgress")).arg(ahead->acknowledged).arg(ahead->blocks);
    return line;
}

void PendingImages::RemoveAll()
{
    if (pending_.empty())
        return;
    for (const auto& [tag, image] : pending_)
        QFile::remove(image.path);
    pending_.clear();
    order_.clear();
    Changed();
}

int PendingImages::Listen(std::function<void()> onChanged)
{
    const int id = nextListener_++;
    listeners_[id] = std::move(onChanged);
    return id;
}

void PendingImages::Unlisten(int id)
{
    listeners_.erase(id);
}

void PendingImages::Changed()
{
    // A listener may stop listening while it is called.
    std::vector<int> ids;
    // Ids are copied and each looked up again, and the function is copied before the call, so a
    // listener may unlisten itself or another during the loop.
    for (const auto& [id, f] : listeners_)
        ids.push_back(id);
    for (int id : ids)
        if (const auto it = listeners_.find(id); it != listeners_.end() && it->second) {
            auto f = it->second;
            f();
        }
}

} // namespace sending
