/*
 * Runs one send dialog's session. DataCreated hands a finished image to the serial comm box, to
 * lanpost or to both, as the target's flags say. Every report, progress step and waiting line
 * lands in lines_ and progress_, and each change is announced through OnChanged. The comm box
 * callbacks installed by the constructor capture this object; Close, which the destructor also
 * calls, removes them. While a lanpost send awaits its answer, a listener on the shared
 * pending-images list keeps one line current.
 */
#include "comm/send/FileSendSession.h"

#include "comm/NCommBox.h"
#include "document/NLanguage.h"
#include "document/NStream.h"
#include "comm/send/ReportLines.h"
#include "comm/TranslateLanReply.h"
#include "lanpost/lanpost.h"

#include <algorithm>

namespace sending {

FileSendSession::FileSendSession(SendTarget target, SendServices services)
    : target_(std::move(target)), services_(std::move(services))
{
    if (services_.commBox) {
        services_.commBox->OnReport = [this](const QString& text, TColor color) { CommReport(text, color); };
        services_.commBox->OnProgress = [this](std::int32_t position) { CommProgress(position); };
        services_.commBox->OnTransferEnded = [this](bool completed) { CommTransferEnded(completed); };
        callbacksInstalled_ = true;
    }
}

FileSendSession::~FileSendSession()
{
    Close();
}

void FileSendSession::Show()
{
    CommReport(GetParam(QStringLiteral("GeneratingData")), clReportGreen);
}

void FileSendSession::Close()
{
    StopWaiting();
    // A running Ethernet transfer is handed to continueProgress with its maximum and position. The
    // flag is then cleared so that a second Close does not hand it over again.
    if (lanTransfer_ && progress_.running && services_.continueProgress) {
        services_.continueProgress(progress_.maximum, progress_.position);
        lanTransfer_ = false;
    }
    if (!callbacksInstalled_)
        return;
    // A download this dialog started goes on in the main window.
    services_.commBox->ReleaseTransfer(serialTransfer_);
    serialTransfer_ = 0;
    services_.commBox->OnReport = nullptr;
    services_.commBox->OnProgress = nullptr;
    services_.commBox->OnTransferEnded = nullptr;
    // This is cleared last, so a repeated Close returns at the check above.
    callbacksInstalled_ = false;
}

void FileSendSession::DataCreated(const NStream& image, std::int32_t jobIndex)
{
    // Serial and Ethernet are both tried when both flags are set; neither excludes the other.
    if ((target_.commFlags & kCommSerial) && services_.commBox) {
        const std::int32_t count = services_.commBox->SendFile(image);
        // Only the download this dialog started reports here. A send that
        // was refused (the line is busy with another transfer, which goes on
        // reporting where it did) or did not start keeps an empty bar.
        if (count > 0) {
            serialTransfer_ = services_.commBox->Transfer().owner;
            progress_.Start(count);
        }
        Changed();
    }
    if (target_.commFlags & kCommEthernet) {
        const LanSendOutcome outcome = PostImageOverLan(image.Bytes(), target_, LanAddressing::ByMode, window_,
                                                        jobIndex, services_.tempDir, services_.postPacket,
                                                        services_.language);
        // The temporary file path is kept whether or not the post succeeded.
        tempFile_ = outcome.path;
        if (outcome.posted) {
            lanTag_ = outcome.tag;
            // Until lanpost answers, the line says what the send waits for
            // and follows an earlier transfer to the same controller.
            waitingLine_ = lines_.size();
            CommReport(WaitingText(), clReportGreen);
            waitListener_ = PendingImages::Shared().Listen([this] { ShowWaiting(); });
        } else {
            CommReport(outcome.error, clReportRed);
        }
    }
}

void FileSendSession::DataFailed(const QString& error)
{
    CommReport(error, clReportRed);
}

void FileSendSession::LanMessage(const platform::Message& msg)
{
    // Only the error or reply carrying this send's tag ends the waiting. Messages with other tags
    // leave the line updating.
    if ((msg.msg == WM_KQP_ERROR || msg.msg == WM_KQP_REPLY) && std::uint32_t(msg.lParam) == lanTag_)
        StopWaiting();
    TranslateLanReply(
        msg, [this](const QString& text, TColor color, NStream* data) { LanReport(text, color, data); },
        [this](std::int32_t value, std::int32_t flag) { LanProgress(value, flag); });
    PendingImages::Shared().Notified(msg);
}

QString FileSendSession::WaitingText() const
{
    return PendingImages::Shared().WaitingText(lanTag_, [this](const QString& key) { return GetParam(key); });
}

void FileSendSession::ShowWaiting()
{
    // The index may be -1 or past the end, so it is checked before use.
    if (waitingLine_ < 0 || waitingLine_ >= lines_.size())
        return;
    const QString line = ReportLine(WaitingText(), clReportGreen);
    // An unchanged text causes no OnChanged call.
    if (line == lines_[waitingLine_])
        return;
    lines_[waitingLine_] = line;
    Changed();
}

void FileSendSession::StopWaiting()
{
    // Clearing the index first makes any later ShowWaiting do nothing, even before the listener is
    // removed.
    waitingLine_ = -1;
    if (waitListener_) {
        PendingImages::Shared().Unlisten(waitListener_);
        waitListener_ = 0;
    }
}

void FileSendSession::CommReport(const QString& text, TColor color)
{
    lines_.append(ReportLine(text, color));
    Changed();
}

void FileSendSession::CommProgress(std::int32_t position)
{
    progress_.Acknowledged(position);
    Changed();
}

void FileSendSession::CommTransferEnded(bool completed)
{
    progress_.Ended(completed);
    Changed();
}

void FileSendSession::LanReport(const QString& text, TColor color, NStream*)
{
    CommReport(text, color);
}

void FileSendSession::LanProgress(std::int32_t value, std::int32_t flag)
{
    // Only a maximum report marks a LAN transfer as started, and that is the transfer Close hands
    // over.
    if (flag == kLanProgressMaximum)
        lanTransfer_ = true;
    progress_.LanProgress(value, flag);
    Changed();
}

QString FileSendSession::GetParam(const QString& key) const
{
    // Without a language, the key itself is shown.
    return services_.language ? services_.language->GetParam(key) : key;
}

void FileSendSession::Changed()
{
    if (OnChanged)
        OnChanged();
}

} // namespace sending
