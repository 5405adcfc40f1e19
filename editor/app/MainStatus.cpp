// The status bar: the communication panel, the transfer progress, the report
// line (with the answers to read-back requests) and the rotating advert.
#include "editor/app/TMainForm.h"

#include "editor/app/MainFormParts.h"
#include "editor/app/MainImages.h"
#include "editor/app/ReadBack.h"

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"

#include "comm/NCommBox.h"
#include "comm/SerialCommand.h"
#include "comm/TranslateLanReply.h"

#include "document/NSetting.h"
#include "document/NkqFile.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

void TMainForm::UpdateCommStatus()
{
    if (shutDown_)
        return;
    NFile* f = control_ ? control_->GetCurrentFile() : nullptr;
    const SerialState serial{commBox_ ? commBox_->GetPort() : QString(), commBox_ ? commBox_->GetBaudrate() : 0,
                             commBox_ && commBox_->GetActive()};
    const std::optional<CommStatus> status =
        ComputeCommStatus(f ? f->document.get() : nullptr, serial, [this](const QString& k) { return GetParam(k); });
    if (!status)
        return;
    if (status->image != commStatus_.image || commIcon_->pixmap().isNull())
        commIcon_->setPixmap(MainImage(status->image).pixmap(16, 16));
    // A long device name (/dev/serial/by-id/...) is shortened in its middle;
    // the rate and the port's state always show. The whole text is the hint.
    QString shown = status->text;
    if (status->elidable > 0) {
        const QFontMetrics metrics(commText_->font());
        const QString rest = shown.mid(status->elidable);
        // The name has its room whatever the length of the state after it
        // (which is long in some languages).
        const int room = mainform::kCommTextWidth;
        shown = metrics.elidedText(shown.left(status->elidable), Qt::ElideMiddle, room) + rest;
    }
    if (shown != commText_->text())
        commText_->setText(shown);
    commText_->setToolTip(shown != status->text ? status->text : QString());
    commStatus_ = *status;
}

void TMainForm::ShowReport(const QString& text, bool failure)
{
    reportLabel_->setText(ReportLineHtml(text, QTime::currentTime(), failure));
}

QString TMainForm::ReportText() const { return reportLabel_->text(); }
QString TMainForm::AdvertText() const { return advertLabel_->text(); }
int TMainForm::AdvertInterval() const { return advert_.isActive() ? advert_.interval() : 0; }

bool TMainForm::ApplyReadBack(const QByteArray& data, QString& fitted)
{
    fitted.clear();
    NFile* f = control_ ? control_->GetCurrentFile() : nullptr;
    if (!f || !ApplyReadBackHead(*f->document, data))
        return false;
    fitted = control_->FittedText(*f, f->Refresh());
    return true;
}

namespace {
// A report followed by what else the user must know of it.
QString WithNote(const QString& report, const QString& note)
{
    return note.isEmpty() ? report : report + QStringLiteral(" ") + note;
}
} // namespace

void TMainForm::ReportReadBack(const QString& text, const QByteArray& data)
{
    // Without a screen there is nothing to apply the answer to.
    QString fitted;
    if (!control_ || !control_->GetCurrentFile() || ApplyReadBack(data, fitted)) {
        ShowReport(WithNote(text, fitted));
        return;
    }
    const QString refusal = GetParam(QStringLiteral("ReadBackHeadUnusable"));
    ShowReport(refusal, true);
    // The report line has no room for the whole refusal: a box says it, once
    // the engine or lanpost has finished handing over the answer.
    QTimer::singleShot(0, this, [this, refusal] {
        if (!shutDown_ && prompts.message)
            prompts.message(refusal);
    });
}

void TMainForm::CommReport(const QString& text, TColor color)
{
    if (shutDown_)
        return;
    if (color == clReportGreen && commBox_ && commBox_->GetRecvCommand() == SC_GetParameters) {
        ReportReadBack(text, commBox_->GetRecvData());
        return;
    }
    // A failure is never shown in the colour of success.
    ShowReport(text, color == clReportRed);
    QString fitted;
    if (color == clReportGreen && commBox_ && ApplyReadBack(commBox_->GetRecvData(), fitted) && !fitted.isEmpty())
        ShowReport(WithNote(text, fitted));
}

void TMainForm::LanReport(const QString& text, TColor color, NStream* data)
{
    if (shutDown_)
        return;
    // Only the answer to a read-back carries data here.
    if (color == clReportGreen && data)
        ReportReadBack(text, data->Bytes());
    else
        ShowReport(text, color == clReportRed);
}

void TMainForm::CommProgress(std::int32_t value)
{
    progress_.CommProgress(value);
    ShowProgress();
}

void TMainForm::LanProgress(std::int32_t value, std::int32_t flag)
{
    progress_.LanProgress(value, flag);
    if (flag == kLanProgressDone || flag == kLanProgressFailed)
        TransferEnded(flag == kLanProgressDone);
    ShowProgress();
}

void TMainForm::TakeOverProgress(std::int32_t maximum, std::int32_t position)
{
    if (shutDown_)
        return;
    progress_.Start(maximum);
    progress_.Acknowledged(position);
    ShowProgress();
}

void TMainForm::TransferEnded(bool completed)
{
    // The status bar shows transfers while they run; the result is on the
    // report line.
    progress_.Ended(completed);
    progress_.position = 0;
    ShowProgress();
}

void TMainForm::ShowProgress()
{
    if (!progressBar_)
        return;
    progressBar_->setRange(0, progress_.maximum);
    progressBar_->setValue(progress_.position);
}

void TMainForm::AdvertTick()
{
    if (shutDown_ || !advertIni_)
        return;
    // The file is read again when it has changed, so edits show without a
    // restart; a file that has gone keeps the lines read last.
    const QString stamp = AdvertFile::Stamp(setting_->paths.advertFile);
    if (stamp != advertStamp_) {
        advertStamp_ = stamp;
        if (std::optional<AdvertFile> fresh = AdvertFile::Load(setting_->paths.advertFile))
            advertIni_ = std::move(fresh);
    }
    if (advertIni_->AdvertLineCount() == 0)
        return;
    advertLabel_->setText(AdvertFile::Shown(advertIni_->LineAt(advertIndex)));
    ++advertIndex;
}

void TMainForm::StatusDoubleClick(int panel)
{
    if (shutDown_)
        return;
    if (panel == 0)
        RunWindow(windows.commSettings);
    else if (panel == 1 && QFileInfo::exists(env_.makerMarker))
        RunWindow(windows.firmwarePacker);
}
