#include "ClockSetting.h"

#include "NetworkCodec.h"

#include "NCommBox.h"
#include "document/NCardType.h"
#include "document/NkqFile.h"

namespace network {

namespace {

// `t` moved to the whole second its clock value stands for, so that the serial
// engine's own conversion gives the same value as the Ethernet request.
QDateTime WholeSecond(const QDateTime& t, std::uint32_t value)
{
    QDateTime whole = t.toLocalTime();
    whole = whole.addMSecs(-whole.time().msec());
    if (ClockValue(whole) != value)
        whole = whole.addSecs(1);
    return whole;
}

}  // namespace

ClockSetting::ClockSetting(std::function<NkqFile*()> currentFile, NCommBox* box)
    : currentFile_(std::move(currentFile)), box_(box)
{
}

QDateTime ClockSetting::Picked(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::LocalTime);
}

ClockSetting::Outcome ClockSetting::Send(bool useSystemTime, const QDateTime& picked)
{
    const QDateTime t = useSystemTime ? now_() : picked;  // taken once for both links
    NkqFile* file = currentFile_ ? currentFile_() : nullptr;
    if (!file)
        return Outcome::NoScreen;
    // A time outside 1970..2106 has no 32-bit clock value; sending a wrapped
    // value would set the controller to some unrelated date.
    const auto value = ClockValue(t);
    if (!value) {
        if (OnError)
            OnError(QStringLiteral("Error( set time )"));
        return Outcome::OutOfRange;
    }
    const std::uint8_t flags = flagsOf_ ? flagsOf_(*file) : file->GetCommFlags();
    if ((flags & CardCommSerial) && box_)
        box_->SetTime(WholeSecond(t, *value));
    if (flags & CardCommEthernet) {
        const auto target = ScreenTarget(file->ethernet);
        if (!target) {
            RefuseRequest(window_);
            return Outcome::Sent;
        }
        const auto data = ClockRequest(*value);
        PostRequest(poster_, *target, kCmdSetTime, 0, 0, data, window_);
    }
    return Outcome::Sent;
}

}  // namespace network
