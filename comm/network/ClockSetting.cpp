#include "comm/network/ClockSetting.h"

#include "comm/network/NetworkCodec.h"

#include "comm/NCommBox.h"
#include "document/NCardType.h"
#include "document/NkqFile.h"

#include <QTimeZone>

namespace network {

ClockSetting::ClockSetting(std::function<NkqFile*()> currentFile, NCommBox* box)
    : currentFile_(std::move(currentFile)), box_(box)
{
}

QDateTime ClockSetting::Picked(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, QTimeZone::utc());
}

ClockSetting::Outcome ClockSetting::Send(bool useSystemTime, const QDateTime& picked)
{
    NkqFile* file = currentFile_ ? currentFile_() : nullptr;
    if (!file)
        return Outcome::NoScreen;
    // The value is computed once, from the wall-clock fields, and both links
    // carry it. A time outside 1970..2106 has no 32-bit clock value; sending
    // a wrapped value would set the controller to some unrelated date.
    const auto value = useSystemTime ? ClockValue(now_()) : ClockValue(picked.date(), picked.time());
    if (!value) {
        if (OnError)
            OnError(QStringLiteral("Error( set time )"));
        return Outcome::OutOfRange;
    }
    const std::uint8_t flags = flagsOf_ ? flagsOf_(*file) : file->GetCommFlags();
    if ((flags & CardCommSerial) && box_)
        box_->SetClockValue(*value);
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
