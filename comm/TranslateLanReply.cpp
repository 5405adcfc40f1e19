/*
 * Turns lanpost's error and reply messages into report lines and progress events, and decides
 * which notification ends its request. The text source, the date locale and each window's
 * announced transfer maximum are globals shared under one mutex. A start reply (command 8 or 12)
 * records the maximum, acknowledgements are capped to it, and an end reply or any failure drops
 * it.
 */
#include "comm/TranslateLanReply.h"

#include "comm/ManufactureDate.h"

#include "document/NStream.h"
#include "lanpost/lanpost.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

namespace {

// Guards g_getParam, g_locale and g_maximum. Callbacks are copied under it and run outside it, so
// the lock is not held while the language source runs.
std::mutex g_mutex;
std::function<QString(const QString&)> g_getParam;
std::function<QLocale()> g_locale;
// The progress maximum announced to each (window, tag), so that an end
// acknowledgement naming the block after the last one cannot run past it.
std::map<std::pair<platform::HWND, platform::LPARAM>, std::int32_t> g_maximum;

QString GetParam(const char* key)
{
    std::function<QString(const QString&)> getParam;
    {
        std::lock_guard lk(g_mutex);
        getParam = g_getParam;
    }
    const QString k = QString::fromLatin1(key);
    return getParam ? getParam(k) : k;
}

}  // namespace

QString LanReplyText(const char* key)
{
    return GetParam(key);
}

namespace {

// The position is capped at the announced maximum. For example, with maximum 50, an end
// acknowledgement naming 51 reports 50. When `finished` is set, the entry is dropped. With no
// entry, the position passes unchanged.
std::int32_t ClampPosition(const platform::Message& msg, std::int32_t position, bool finished)
{
    std::lock_guard lk(g_mutex);
    const auto key = std::make_pair(msg.hwnd, msg.lParam);
    auto it = g_maximum.find(key);
    if (it == g_maximum.end())
        return position;
    position = std::min(position, it->second);
    if (finished)
        g_maximum.erase(it);
    return position;
}

void SetMaximum(const platform::Message& msg, std::int32_t maximum)
{
    std::lock_guard lk(g_mutex);
    g_maximum[std::make_pair(msg.hwnd, msg.lParam)] = maximum;
}

void ForgetMaximum(const platform::Message& msg)
{
    std::lock_guard lk(g_mutex);
    g_maximum.erase(std::make_pair(msg.hwnd, msg.lParam));
}

std::uint32_t MfrSeconds(const std::uint8_t* data, std::uint32_t length)
{
    // The first four bytes at most are read big-endian. Bytes 01 02 alone give 0x0102 = 258, and
    // no data gives 0.
    std::uint32_t secs = 0;
    for (std::uint32_t i = 0; i < 4 && i < length; ++i)
        secs = (secs << 8) | data[i];
    return secs;
}

QLocale TextsLocale()
{
    std::function<QLocale()> locale;
    {
        std::lock_guard lk(g_mutex);
        locale = g_locale;
    }
    return locale ? locale() : QLocale();
}

} // namespace

bool LanErrorIsRetried(std::uintptr_t code)
{
    // Any other code, 0 included, counts as final.
    switch (code) {
    case ECONNREFUSED:
    case ECONNRESET:
    case ECONNABORTED:
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ENETUNREACH:
    case ENETDOWN:
    case ENETRESET:
    case EPIPE:
        return true;
    default:
        return false;
    }
}

bool LanNotificationEndsRequest(const platform::Message& msg)
{
    if (msg.msg == WM_KQP_ERROR)
        return !LanErrorIsRetried(msg.wParam);
    if (msg.msg != WM_KQP_REPLY || msg.wParam == 0)
        return false;
    const auto* reply = reinterpret_cast<const KQP_Reply*>(msg.wParam);
    // A failure ends the request, except on the firmware announcement.
    if (reply->status != KQP_STATUS_OK)
        // The firmware announcement is repeated after "wait for initialization".
        return !(reply->command == 11 && reply->status == KQP_STATUS_WAIT_FOR_INITIALIZATION);
    // Commands 8-13 are transfer steps that lanpost follows with more notifications. Command 17 is
    // one controller of a search. Every other success is the last notification.
    switch (reply->command) {
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 17: return false;
    default: return true;
    }
}

void SetLanReplyTexts(std::function<QString(const QString& key)> getParam, std::function<QLocale()> locale)
{
    std::lock_guard lk(g_mutex);
    g_getParam = std::move(getParam);
    g_locale = std::move(locale);
}

void TranslateLanReply(const platform::Message& msg, const TLanReportEvent& onReport,
                       const TLanProgressEvent& onProgress)
{
    // Missing callbacks are skipped, so either event may be left empty.
    auto report = [&](const QString& text, TColor color, NStream* data = nullptr) {
        if (onReport)
            onReport(text, color, data);
    };
    auto progress = [&](std::int32_t value, std::int32_t flag) {
        if (onProgress)
            onProgress(value, flag);
    };

    if (msg.msg == WM_KQP_ERROR) {
        report(GetParam("Error") + QStringLiteral(":") + QString::number(std::uint32_t(msg.wParam)),
               clReportRed);
        return;
    }
    if (msg.msg != WM_KQP_REPLY || msg.wParam == 0)
        return;

    // The reply and its data live only while the message is handled: copy now.
    const auto* reply = reinterpret_cast<const KQP_Reply*>(msg.wParam);
    const std::uint32_t command = reply->command;
    const std::int32_t word2 = reply->word2;
    const auto* bytes = static_cast<const std::uint8_t*>(reply->data);
    // A null data pointer counts as no data whatever the length says.
    const std::uint32_t length = bytes ? reply->length : 0;
    const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(length));

    // On failure, the stored maximum is forgotten so that a later transfer on the same window and
    // tag starts uncapped. Transfer commands 8-16 empty the bar before the reason is shown.
    if (reply->status != KQP_STATUS_OK) {
        ForgetMaximum(msg);
        if (command >= 8 && command <= 16)
            progress(0, kLanProgressFailed);
        switch (reply->status) {
        case 1:
            // A search (command 17) that runs out of time is shown as its completion, in green.
            if (command == 17)
                report(GetParam("ScanningComplete"), clReportGreen);
            else
                report(GetParam("SendTimeOut"), clReportRed);
            break;
        // This text is fixed and not taken from the language. Statuses without a case show
        // nothing.
        case 2: report(QStringLiteral("Unknow Command"), clReportRed); break;
        case 3: report(GetParam("DataLengthError"), clReportRed); break;
        case 4: report(GetParam("FileDoesNotMatch"), clReportRed); break;
        case 5: report(GetParam("FileParametersError"), clReportRed); break;
        case 6: report(GetParam("PacketError"), clReportRed); break;
        case 7: report(GetParam("ModuleMismatching"), clReportRed); break;
        case 9: report(GetParam("WaitingForInitialization"), clReportGreen); break;
        case 10: report(GetParam("SystemBusy"), clReportRed); break;
        case 11: report(GetParam("IncompleteDataWriting"), clReportRed); break;
        default: break;
        }
        return;
    }

    // Progress events go out before the reply's report line. The end replies 15 and 16 send the
    // capped last position and then Done.
    switch (command) {
    case 8:
    case 12:
        SetMaximum(msg, word2);
        progress(word2, kLanProgressMaximum);
        break;
    case 9:
    case 10:
    case 13:
        progress(ClampPosition(msg, word2, false), kLanProgressPosition);
        break;
    case 15:
    case 16:
        progress(ClampPosition(msg, word2, true), kLanProgressPosition);
        progress(0, kLanProgressDone);
        break;
    default:
        break;
    }

    // The stream holds a copy of the reply data and lives only for this report call.
    auto withData = [&](const QString& text, TColor color) {
        NStream stream;
        stream.Write(data);
        report(text, color, &stream);
    };
    switch (command) {
    case 1: report(GetParam("TimeSettingSuccess"), clReportGreen); break;
    case 2: report(GetParam("LuminanceSettingSuccess"), clReportGreen); break;
    case 3: report(GetParam("TimeSwitchSettingSuccess"), clReportGreen); break;
    case 4: withData(GetParam("ParametersReadbackSuccess"), clReportGreen); break;
    case 5:
        report(GetParam("FirmwareVersion") + QStringLiteral(" : ") + QString::fromLatin1(data), clReportGreen);
        break;
    case 7:
        // The date comes from the reply's first four bytes in the language's locale, or in the
        // system's locale without one.
        report(ManufactureDateLine(GetParam("MFRDate"), MfrSeconds(bytes, length), TextsLocale()), clReportGreen);
        break;
    case 8: report(GetParam("InitializeSuccess"), clReportGreen); break;
    case 9:
    case 12: report(GetParam("SendingData"), clReportGreen); break;
    case 11: report(GetParam("ConnectionSuccessful"), clReportGreen); break;
    case 14: report(GetParam("EthernetAddressSettingSuccess"), clReportGreen); break;
    case 15: report(GetParam("FileSendComplete"), clReportOrange); break;
    case 16: report(GetParam("UpdateFirmwareFinished"), clReportOrange); break;
    // This text is fixed and not looked up in the language. The controller's data goes with it.
    case 17: withData(QStringLiteral("发现设备"), clReportGreen); break;
    case 18: report(GetParam("DataClearSuccess"), clReportGreen); break;
    case 19: report(GetParam("OperationSuccess"), clReportGreen); break;
    default: break;
    }
}
