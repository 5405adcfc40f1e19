#include "FileSendSession.h"

#include "NCommBox.h"
#include "NLanguage.h"
#include "NStream.h"
#include "ReportLines.h"
#include "TranslateLanReply.h"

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
    if (lanTransfer_ && progress_.running && services_.continueProgress) {
        services_.continueProgress(progress_.maximum, progress_.position);
        lanTransfer_ = false;
    }
    if (!callbacksInstalled_)
        return;
    services_.commBox->OnReport = nullptr;
    services_.commBox->OnProgress = nullptr;
    services_.commBox->OnTransferEnded = nullptr;
    callbacksInstalled_ = false;
}

void FileSendSession::DataCreated(const NStream& image, std::int32_t jobIndex)
{
    if ((target_.commFlags & kCommSerial) && services_.commBox) {
        const std::int32_t count = services_.commBox->SendFile(image);
        // A bar with a maximum of 0 would animate as busy for good. A refused
        // send follows the download that holds the line (its end is reported
        // here too); a send that did not start keeps an empty bar.
        if (count > 0)
            progress_.Start(count);
        else if (count == NCommBox::kLineBusy && services_.commBox->Transfer().active)
            progress_.Start(services_.commBox->Transfer().count);
        Changed();
    }
    if (target_.commFlags & kCommEthernet) {
        const LanSendOutcome outcome = PostImageOverLan(image.Bytes(), target_, LanAddressing::ByMode, window_,
                                                        jobIndex, services_.tempDir, services_.postPacket,
                                                        services_.language);
        tempFile_ = outcome.path;
        if (outcome.posted)
            CommReport(GetParam(QStringLiteral("WaitingToBeSent")), clReportGreen);
        else
            CommReport(outcome.error, clReportRed);
    }
}

void FileSendSession::DataFailed(const QString& error)
{
    CommReport(error, clReportRed);
}

void FileSendSession::LanMessage(const platform::Message& msg)
{
    TranslateLanReply(
        msg, [this](const QString& text, TColor color, NStream* data) { LanReport(text, color, data); },
        [this](std::int32_t value, std::int32_t flag) { LanProgress(value, flag); });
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
    if (flag == kLanProgressMaximum)
        lanTransfer_ = true;
    progress_.LanProgress(value, flag);
    Changed();
}

QString FileSendSession::GetParam(const QString& key) const
{
    return services_.language ? services_.language->GetParam(key) : key;
}

void FileSendSession::Changed()
{
    if (OnChanged)
        OnChanged();
}

} // namespace sending
