/*
 * Drives firmware version queries and firmware sends for the current screen over the serial
 * engine, Ethernet or both, as the model's flags say. Attach routes the engine's reports and
 * progress here; lanpost's answers arrive through HandleMessage. Both end in AddLine or the shared
 * TransferProgress, and every change calls onChanged so the window can redraw.
 */
#include "comm/firmware/FirmwareUpdate.h"

#include "comm/firmware/FirmwareFile.h"
#include "document/NCardType.h"
#include "comm/NCommBox.h"
#include "document/NStream.h"
#include "document/NkqFile.h"
#include "comm/TranslateLanReply.h"

#include <QFile>

#include <cerrno>

FirmwareUpdate::FirmwareUpdate(ScreenSource currentScreen, NCommBox* box, LanPoster post, platform::HWND window)
    : currentScreen_(std::move(currentScreen)), box_(box), post_(post ? std::move(post) : DefaultLanPoster()),
      window_(window)
{
}

FirmwareUpdate::~FirmwareUpdate()
{
    // The engine's callbacks capture `this`; detaching here keeps the engine from calling into a
    // destroyed object.
    Detach();
}

void FirmwareUpdate::Attach()
{
    if (!box_)
        return;
    box_->OnReport = [this](const QString& text, TColor color) { CommReport(text, color); };
    box_->OnProgress = [this](std::int32_t position) { CommProgress(position); };
    box_->OnTransferEnded = [this](bool completed) { CommTransferEnded(completed); };
    attached_ = true;
}

void FirmwareUpdate::Detach()
{
    // Without `attached_`, a Detach with no Attach would clear callbacks that another user of the
    // engine set.
    if (!box_ || !attached_)
        return;
    // An update this window started goes on in the main window.
    box_->ReleaseTransfer(serialTransfer_);
    serialTransfer_ = 0;
    box_->OnReport = nullptr;
    box_->OnProgress = nullptr;
    box_->OnTransferEnded = nullptr;
    attached_ = false;
}

void FirmwareUpdate::GetVersion()
{
    NkqFile* screen = currentScreen_ ? currentScreen_() : nullptr;
    if (!screen)
        return;
    const std::uint8_t flags = screen->GetCommFlags();
    // A model with both bits asks over both links.
    if ((flags & CardCommSerial) && box_)
        box_->GetFirmwareVersion();
    if (flags & CardCommEthernet) {
        const auto target = LanTargetOf(screen->ethernet);
        // The serial request may already have gone out; only the Ethernet one is refused.
        if (!target) {
            RefuseAddress();
            return;
        }
        // One packet serves both requests; only the command changes between the posts.
        KQP_Packet p = MakeLanRequest(*target, 5, window_);
        post_(&p);
        p.command = 7;
        post_(&p);
    }
}

void FirmwareUpdate::UpdateFirmware(const QString& path)
{
    NkqFile* screen = currentScreen_ ? currentScreen_() : nullptr;
    if (!screen || path.isEmpty())
        return;
    const std::uint8_t flags = screen->GetCommFlags();
    // One read and one check decide for both paths, before anything is sent.
    const FirmwareFile file = ReadFirmwareFile(path, [this](const char* key) { return Text(key); });
    // A refused file stops both paths before anything is sent.
    if (!file.bytes) {
        AddLine(file.refusal, clReportRed);
        return;
    }
    if ((flags & CardCommSerial) && box_) {
        const std::int32_t count = box_->UpdateFirmware(*file.bytes);
        // Refused while another transfer runs: nothing of that one shows
        // here, the bar stays as it was.
        if (count > 0) {
            // Remembered so that Detach can release exactly this transfer.
            serialTransfer_ = box_->Transfer().owner;
            progress_.Start(count);
            Changed();
        }
    }
    if (flags & CardCommEthernet) {
        const auto target = LanTargetOf(screen->ethernet);
        if (!target) {
            RefuseAddress();
            // Returns after the serial transfer may already have started; that one goes on.
            return;
        }
        // lanpost opens the file itself; the path travels zero-terminated.
        QByteArray data = QFile::encodeName(path);
        data.append('\0');
        KQP_Packet p = MakeLanRequest(*target, 11, window_);
        // Points into the local `data`, which lives until this function returns.
        p.data = data.constData();
        p.length = std::uint32_t(data.size());
        post_(&p);
    }
}

QString FirmwareUpdate::Text(const char* key) const
{
    // Without a serial engine the texts come from the reply translation's table.
    return box_ ? box_->GetParam(key) : LanReplyText(key);
}

void FirmwareUpdate::RefuseAddress()
{
    // A built message takes the same translation path as lanpost's own errors, so the refusal
    // looks like a malformed-request report.
    HandleMessage({window_, WM_KQP_ERROR, platform::WPARAM(EINVAL), 0});
}

void FirmwareUpdate::HandleMessage(const platform::Message& msg)
{
    // The reply's data stream is ignored; only its text, colour and progress are used.
    TranslateLanReply(
        msg, [this](const QString& text, TColor color, NStream*) { AddLine(text, color); },
        [this](std::int32_t value, std::int32_t flag) { LanProgress(value, flag); });
}

void FirmwareUpdate::ClearLines()
{
    lines_.clear();
    Changed();
}

void FirmwareUpdate::CommReport(const QString& text, TColor color)
{
    AddLine(text, color);
}

void FirmwareUpdate::CommProgress(std::int32_t position)
{
    progress_.Acknowledged(position);
    Changed();
}

void FirmwareUpdate::CommTransferEnded(bool completed)
{
    progress_.Ended(completed);
    Changed();
}

void FirmwareUpdate::LanProgress(std::int32_t value, std::int32_t flag)
{
    progress_.LanProgress(value, flag);
    Changed();
}

void FirmwareUpdate::AddLine(const QString& text, TColor color)
{
    lines_.push_back({text, color});
    Changed();
}

void FirmwareUpdate::Changed()
{
    if (onChanged)
        onChanged();
}
