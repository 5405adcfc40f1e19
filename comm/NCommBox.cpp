#include "comm/NCommBox.h"

#include "comm/ManufactureDate.h"

#include "document/BaudRate.h"
#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NStream.h"
#include "document/BigEndian.h"
#include "comm/firmware/FirmwareFile.h"
#include "lanpost/FirmwareHead.h"
#include "document/WallClock.h"

#include <QFileInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTimeZone>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <span>

namespace {

std::array<std::uint8_t, 4> BigEndian32(std::uint32_t v)
{
    std::array<std::uint8_t, 4> bytes{};
    be::Put32(bytes, 0, v);
    return bytes;
}

void Append(QByteArray& out, std::span<const std::uint8_t> bytes)
{
    out.append(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

void AppendU32BE(QByteArray& out, std::uint32_t v)
{
    Append(out, BigEndian32(v));
}

void AppendU32LE(QByteArray& out, std::uint32_t v)
{
    auto bytes = BigEndian32(v);
    std::ranges::reverse(bytes);
    Append(out, bytes);
}

// Names the transfer that the reports made in its scope are about.
class ReportsAbout {
public:
    ReportsAbout(std::uint32_t& slot, std::uint32_t owner) : slot_(slot), saved_(slot) { slot_ = owner; }
    ~ReportsAbout() { slot_ = saved_; }
    ReportsAbout(const ReportsAbout&) = delete;
    ReportsAbout& operator=(const ReportsAbout&) = delete;

private:
    std::uint32_t& slot_;
    std::uint32_t saved_;
};

} // namespace

NCommBox::NCommBox(QSerialPort* port, QObject* parent)
    : QObject(parent), port_(port), portName_(port ? port->portName() : QString())
{
    // A coarse timer may fire up to 5% early, cutting off a controller that
    // answers within its three seconds.
    replyTimer_.setTimerType(Qt::PreciseTimer);
    replyTimer_.setSingleShot(true);
    replyTimer_.setInterval(kReplyTimeoutMs);
    connect(&replyTimer_, &QTimer::timeout, this, [this] { ReplyTimeout(); });
    if (port_) {
        connect(port_, &QSerialPort::readyRead, this, [this] { CommRxChar(); });
        connect(port_, &QSerialPort::errorOccurred, this,
                [this](QSerialPort::SerialPortError e) { OnPortError(e); });
    }
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ >= 0) {
        wakeNotifier_ = std::make_unique<QSocketNotifier>(wakeFd_, QSocketNotifier::Read);
        connect(wakeNotifier_.get(), &QSocketNotifier::activated, this, [this] { RunEngineJobs(); });
    }
    ResetReceiver();
    thread_ = std::make_unique<NCommThread>(*this);
}

NCommBox::~NCommBox()
{
    // The worker may be waiting for this thread; its stop releases it.
    thread_->Stop();
    wakeNotifier_.reset();
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

// ------------------------------------------------------------------ port

bool NCommBox::GetActive() const
{
    return port_ && port_->isOpen();
}

bool NCommBox::SetActive(bool active)
{
    if (!port_)
        return false;
    if (active == port_->isOpen())
        return true;
    if (active) {
        port_->setPortName(portName_);
        if (port_->open(QIODevice::ReadWrite)) {
            port_->clearError();
            return true;
        }
        port_->clearError();
    } else {
        port_->close();
        if (!port_->isOpen()) {
            // Nothing more of a running transfer can go out; the reply timer
            // still reports the packet that got no answer.
            EndTransfer();
            return true;
        }
    }
    if (OnMessageBox)
        OnMessageBox(GetParam("SerialPortIsOccupied"));
    return false;
}

void NCommBox::SetPort(const QString& name)
{
    portName_ = name;
    if (port_ && !port_->isOpen())
        port_->setPortName(name);
}

int NCommBox::GetBaudrate() const
{
    return port_ ? NormalizeBaudRate(int(port_->baudRate())) : 57600;
}

void NCommBox::SetBaudrate(int rate)
{
    if (port_)
        port_->setBaudRate(NormalizeBaudRate(rate));
}

bool NCommBox::DetectBaudrate()
{
    // The detection changes the rate and drops the frames that come meanwhile:
    // a running transfer would be cut off.
    if (LineBusy()) {
        RefuseBusy();
        return false;
    }
    rateBeforeDetection_ = GetBaudrate();
    detectionFound_ = false;
    detecting_ = thread_->Post(WM_COMM_DETECT);
    return detecting_;
}

void NCommBox::DetectionEnded()
{
    if (detecting_ && !detectionFound_)
        SetBaudrate(rateBeforeDetection_);
    detecting_ = false;
}

void NCommBox::RefuseBusy()
{
    Report(GetParam("SerialLinkBusy"), clReportRed);
}

void NCommBox::UseLanguage(const NLanguage* language)
{
    if (language) {
        getParam_ = [language](const QString& key) { return language->GetParam(key); };
        locale_ = [language] { return NLanguage::Locale(language->Type()); };
    } else {
        getParam_ = nullptr;
        locale_ = nullptr;
    }
}

void NCommBox::UseSettings(const NSetting* settings)
{
    if (settings)
        packetData_ = [settings] { return int(settings->GetPacket()); };
    else
        packetData_ = nullptr;
}

void NCommBox::SetMakerMarkerPath(const QString& path)
{
    std::lock_guard lk(requestMutex_);
    makerMarker_ = path;
}

// ------------------------------------------------------------------ requests

QByteArray NCommBox::BuildPacket(const std::function<void(SerialRequest&)>& fill)
{
    std::lock_guard lk(requestMutex_);
    request_.Reset();
    fill(request_);
    request_.serial = DrawSerialNumber();
    return BuildSerialFrame(request_);
}

void NCommBox::Send(const std::function<void(SerialRequest&)>& fill, std::uint32_t owner)
{
    thread_->PostFrame(BuildPacket(fill), owner);
}

void NCommBox::SetTime(const QDateTime& t)
{
    SetClockValue(wallclock::Seconds32(t.toLocalTime()));
}

void NCommBox::SetClockValue(std::uint32_t secs)
{
    Send([&](SerialRequest& r) {
        r.command = SC_SetTime;
        AppendU32BE(r.payload, secs);
        if (QFileInfo::exists(makerMarker_))  // read under the request lock
            r.payload.append(char(0xAA));
    });
}

void NCommBox::SetLuminance(std::span<const std::uint8_t> bytes)
{
    Send([&](SerialRequest& r) {
        r.command = SC_SetLuminance;
        r.payload = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    });
}

void NCommBox::SetTimeSwitch(std::span<const std::uint8_t> bytes)
{
    Send([&](SerialRequest& r) {
        r.command = SC_SetTimeSwitch;
        r.payload = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    });
}

void NCommBox::GetParameters()
{
    Send([](SerialRequest& r) { r.command = SC_GetParameters; });
}

void NCommBox::GetFirmwareVersion()
{
    Send([](SerialRequest& r) { r.command = SC_GetFirmwareVersion; });
}

void NCommBox::GetMfrDate()
{
    Send([](SerialRequest& r) { r.command = SC_GetMfrDate; });
}

void NCommBox::ClearData()
{
    Send([](SerialRequest& r) { r.command = SC_ClearData; });
}

void NCommBox::TestScreen(std::uint32_t code)
{
    Send([&](SerialRequest& r) {
        r.command = SC_TestScreen;
        AppendU32LE(r.payload, code);
    });
}

void NCommBox::SetDeviceBaudrate(int rateOrCode)
{
    Send([&](SerialRequest& r) {
        r.command = SC_SetBaudrate;
        r.payload.append(char(BaudCodeOf(rateOrCode)));
    });
}

bool NCommBox::CommTest(int code)
{
    SetBaudrate(BaudRateOfCode(BaudCodeOf(code)));
    const QByteArray frame = BuildPacket([](SerialRequest& r) {
        r.command = SC_CommTest;
        r.payload = QByteArrayLiteral("baudrate");
    });
    if (port_ && !port_->isOpen()) {
        port_->setPortName(portName_);
        if (!port_->open(QIODevice::ReadWrite)) {
            port_->clearError();
            Report(GetParam("SerialPortOpenError"), clReportRed);
            return false;
        }
    }
    SendPacket(frame);
    return true;
}

// ------------------------------------------------------------------ transfers

std::int32_t NCommBox::SendFile(const NStream& image)
{
    return SendFile(image.Bytes());
}

std::int32_t NCommBox::SendFile(const QByteArray& image)
{
    if (LineBusy()) {
        RefuseBusy();
        return kLineBusy;
    }
    int packetData = packetData_ ? packetData_() : 1000;
    if (packetData <= 0)
        packetData = 1000;
    const qsizetype packets = ImagePacketCount(image.size(), packetData);
    // No packet after the head (a short image or a head alone) would be
    // announced as a count of 0 and stall; more than 65535 would wrap and the
    // controller would take a fraction of the image for all of it.
    if (packets < 1 || packets > kMaxSerialPackets) {
        Report(QStringLiteral("Error ( download )"), clReportRed);
        return 0;
    }
    transfer_.body = image;
    transfer_.count = std::int32_t(packets);
    transfer_.fileId = ImageIdOf(image);
    transfer_.packetData = packetData;
    transfer_.owner = NextTransferOwner();
    transfer_.active = true;
    TakeTransferReceivers();
    const std::int32_t count = transfer_.count;
    const std::uint16_t id = transfer_.fileId;
    Send([&](SerialRequest& r) {
        r.command = SC_FileStart;
        r.index = std::uint16_t(count);
        r.fileId = id;
    }, transfer_.owner);
    if (OnMainProgress)
        OnMainProgress(-count);
    return count;
}

void NCommBox::SendFilePacket(std::int32_t n)
{
    if (!transfer_.active)
        return;
    if (n < 0 || n > transfer_.count) {
        // Acknowledged past the last packet (or without an index): nothing
        // more to send, and the line is free again.
        if (n > transfer_.count)
            ReportPosition(transfer_.count);
        EndTransfer(n > transfer_.count);
        return;
    }
    const std::uint16_t id = transfer_.fileId;
    QByteArray data = n == 0 ? transfer_.body.left(kImageHeadSize)
                             : ImagePacket(transfer_.body, n, transfer_.packetData);
    Send([&](SerialRequest& r) {
        r.command = n == 0 ? SC_FileHead : SC_FilePacket;
        r.index = std::uint16_t(n);
        r.fileId = id;
        r.payload = std::move(data);
    }, transfer_.owner);
    // Sending packet n means the packets before it were acknowledged.
    if (n >= 1)
        ReportPosition(n - 1);
}

std::int32_t NCommBox::UpdateFirmware(const NStream& file)
{
    return UpdateFirmware(file.Bytes());
}

std::int32_t NCommBox::UpdateFirmware(const QByteArray& file)
{
    if (LineBusy()) {
        RefuseBusy();
        return kLineBusy;
    }
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(file.constData()), std::size_t(file.size()));
    if (const QString refusal =
            FirmwareRefusal(lanpost::CheckFirmwareFile(bytes), [this](const char* key) { return GetParam(key); });
        !refusal.isEmpty()) {
        Report(refusal, clReportRed);
        return 0;
    }
    const auto head = lanpost::FirmwareHead::Parse(bytes);
    const qsizetype packets = FirmwarePacketCount(file.size() - qsizetype(lanpost::FirmwareHead::kSize));
    auto text = [](std::string_view v) { return QString::fromLatin1(v.data(), qsizetype(v.size())); };
    Report(QStringLiteral("Version :") + text(head->VersionText()) + QStringLiteral("    Time : ") +
               text(head->DateText()),
           clReportOrange);
    Report(QStringLiteral("Module Type :") + QString::number(head->moduleType), clReportOrange);

    transfer_.fileId = DrawFirmwareKey();
    transfer_.moduleType = head->moduleType;
    transfer_.cpuType = head->cpuType;
    transfer_.body = file.mid(qsizetype(lanpost::FirmwareHead::kSize));
    transfer_.count = std::int32_t(packets);
    transfer_.owner = NextTransferOwner();
    transfer_.active = true;
    TakeTransferReceivers();
    SendUpdateTag();
    if (OnMainProgress)
        OnMainProgress(-transfer_.count);
    return transfer_.count;
}

void NCommBox::SendUpdateTag()
{
    const auto secs = wallclock::Seconds32(QDateTime::currentDateTime());
    const int module = transfer_.moduleType;
    const int cpu = transfer_.cpuType;
    Send([&](SerialRequest& r) {
        r.command = SC_UpdateTag;
        r.index = std::uint16_t(module);
        r.extra = std::uint8_t(cpu);
        AppendU32LE(r.payload, secs);
    }, transfer_.owner);
}

void NCommBox::SendFirmwarePacket(std::int32_t n)
{
    const std::int32_t count = transfer_.count;
    const std::uint16_t key = transfer_.fileId;
    if (n == 0 && transfer_.active) {
        const auto length = std::uint32_t(transfer_.body.size());
        const int cpu = transfer_.cpuType;
        Send([&](SerialRequest& r) {
            r.command = SC_FirmwareStart;
            r.index = std::uint16_t(count);
            r.fileId = key;
            r.extra = std::uint8_t(cpu);
            AppendU32BE(r.payload, length);
        }, transfer_.owner);
        return;
    }
    if (!transfer_.active)
        return;
    // An acknowledgement without data names no packet (kNoPacketIndex).
    if (n < 0 || n > count + 1) {
        EndTransfer();
        return;
    }
    ReportPosition(n - 1);
    if (n > count) {
        EndTransfer(true);
        return;
    }
    QByteArray data = FirmwarePacket(transfer_.body, n, key);
    Send([&](SerialRequest& r) {
        r.command = SC_FirmwarePacket;
        r.index = std::uint16_t(n);
        r.fileId = key;
        r.payload = std::move(data);
    }, transfer_.owner);
}

void NCommBox::TakeTransferReceivers()
{
    transferReceivers_ = {OnReport, OnProgress, OnTransferEnded};
    transferLastText_.clear();
    transferPosition_ = 0;
}

void NCommBox::ReleaseTransfer(std::uint32_t owner)
{
    if (owner == 0 || owner != transfer_.owner)
        return;
    transferReceivers_ = {};
    if (!transfer_.active)
        return;
    // The main window shows the transfer from where it stands, and its last
    // report in place of whatever the report line said before.
    if (OnMainProgress) {
        OnMainProgress(-transfer_.count);
        OnMainProgress(transferPosition_);
    }
    if (OnMainReport && !transferLastText_.isEmpty())
        OnMainReport(transferLastText_, transferLastColor_);
}

void NCommBox::EndTransfer(bool completed)
{
    if (!transfer_.active)
        return;
    transfer_.active = false;
    if (transferReceivers_.ended)
        transferReceivers_.ended(completed);
    if (OnMainTransferEnded)
        OnMainTransferEnded(completed);
}

void NCommBox::ReportPosition(std::int32_t position)
{
    // Acknowledgements may name a packet past the last one; the display's
    // maximum is the packet count.
    position = std::clamp(position, 0, std::max(transfer_.count, 0));
    transferPosition_ = position;
    if (transferReceivers_.progress)
        transferReceivers_.progress(position);
    else if (OnMainProgress)
        OnMainProgress(position);
}

// ------------------------------------------------------------------ engine thread

void NCommBox::QueueOnEngine(std::function<void()> job)
{
    {
        std::lock_guard lk(jobsMutex_);
        jobs_.push_back(std::move(job));
    }
    if (wakeFd_ < 0) {  // no eventfd: fall back to a queued call
        QMetaObject::invokeMethod(this, [this] { RunEngineJobs(); }, Qt::QueuedConnection);
        return;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = write(wakeFd_, &one, sizeof one);
}

void NCommBox::RunEngineJobs()
{
    std::uint64_t count = 0;
    if (wakeFd_ >= 0 && read(wakeFd_, &count, sizeof count) < 0)
        count = 0;  // nothing to drain; the jobs below are what counts
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard lk(jobsMutex_);
        jobs.swap(jobs_);
    }
    for (auto& job : jobs)
        job();
}

void NCommBox::SendPacket(const QByteArray& frame, std::uint32_t owner)
{
    if (owner != 0 && (!transfer_.active || owner != transfer_.owner))
        return;  // a packet of a transfer that has ended meanwhile
    if (owner == 0 && transfer_.active) {
        // Another window's command would land between the transfer's packets
        // and take one of its acknowledgements.
        RefuseBusy();
        return;
    }
    replyTimer_.stop();
    ResetReceiver();
    outstanding_.reset();
    frame_ = frame;
    frameOwner_ = owner;
    if (GetActive()) {
        port_->write(frame_);
        outstanding_ = RequestOfFrame(frame_, owner);
        replyTimer_.start();
    } else {
        const ReportsAbout about(reportOwner_, owner);
        EndTransfer();  // nothing more can follow
        Report(GetParam("SerialPortIsClosed"), clReportRed);
    }
}

void NCommBox::ResendPacket()
{
    SendPacket(frame_, frameOwner_);
}

void NCommBox::ResetReceiver()
{
    receiver_.Reset();
    reply_.Reset();
}

void NCommBox::CommRxChar()
{
    if (!port_)
        return;
    const QByteArray bytes = port_->readAll();
    for (char c : bytes)
        ParseByte(std::uint8_t(c));
}

void NCommBox::ParseByte(std::uint8_t b)
{
    if (!receiver_.ParseByte(b))
        return;
    const SerialReply& reply = receiver_.LastReply();
    // A reply to a request that already timed out, or to an earlier one, is
    // kept aside: it must not report, carry a transfer on, or end the wait of
    // the request that is outstanding now.
    if (!outstanding_ || !ReplyAnswers(*outstanding_, reply)) {
        ++ignoredReplies_;
        lastIgnored_ = reply;
        return;
    }
    const ReportsAbout about(reportOwner_, outstanding_->owner);
    replyTimer_.stop();
    outstanding_.reset();
    reply_ = reply;
    HandleReply(reply_);
}

void NCommBox::ReplyTimeout()
{
    const ReportsAbout about(reportOwner_, frameOwner_);
    replyTimer_.stop();
    outstanding_.reset();
    EndTransfer();
    Report(GetParam("SendTimeOut"), clReportRed);
    ResetReceiver();
}

void NCommBox::DetectFailed()
{
    // Every rate was tried in vain: the one in use before stays, and the
    // report's receivers read that one.
    if (detecting_)
        SetBaudrate(rateBeforeDetection_);
    Report(GetParam("DetectFail"), clReportRed);
    replyTimer_.stop();
}

void NCommBox::OnPortError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::UnknownError:
        break;
    default:
        return;
    }
    if (!port_->isOpen())
        return;
    // The device is gone (an unplugged adapter) or broken: close it so that a
    // later open starts afresh, and end whatever was in flight.
    const ReportsAbout about(reportOwner_, transfer_.active ? transfer_.owner : 0);
    port_->close();
    port_->clearError();
    replyTimer_.stop();
    outstanding_.reset();
    ResetReceiver();
    EndTransfer();
    Report(GetParam("SerialPortIsClosed"), clReportRed);
}

void NCommBox::Report(const QString& text, TColor color)
{
    if (reportOwner_ != 0) {
        const bool current = reportOwner_ == transfer_.owner;
        if (current) {
            transferLastText_ = text;
            transferLastColor_ = color;
        }
        const TReportEvent& to = current && transferReceivers_.report ? transferReceivers_.report : OnMainReport;
        if (to)
            to(text, color);
        return;
    }
    if (OnReport)
        OnReport(text, color);
    else if (OnMainReport)
        OnMainReport(text, color);
}

QString NCommBox::GetParam(const char* key) const
{
    const QString k = QString::fromLatin1(key);
    return getParam_ ? getParam_(k) : k;
}

void NCommBox::HandleReply(const SerialReply& reply)
{
    const serialreply::Step step = serialreply::NextStep(reply.command, reply.result, GetReplyIndex());
    if (serialreply::EndsTransfer(step.kind))
        RunStep(step);
    ShowWords(serialreply::WordsFor(reply.command, reply.result));
    if (!serialreply::EndsTransfer(step.kind))
        RunStep(step);
}

void NCommBox::RunStep(const serialreply::Step& step)
{
    using serialreply::StepKind;
    switch (step.kind) {
    case StepKind::None:
        break;
    case StepKind::Resend:
        thread_->Post(WM_COMM_RESEND);
        break;
    case StepKind::Abort:
        EndTransfer();
        break;
    case StepKind::Finish:
        ReportPosition(transfer_.count);
        EndTransfer(true);
        break;
    case StepKind::SendFilePacket:
        SendFilePacket(step.packet);
        break;
    case StepKind::SendFirmwarePacket:
        SendFirmwarePacket(step.packet);
        break;
    case StepKind::ReadManufactureDate:
        GetMfrDate();
        break;
    case StepKind::CheckDetection:
        if (GetRecvText() == QLatin1String("baudrate")) {
            detectionFound_ = detecting_;
            thread_->Post(WM_COMM_DETECTED);
        }
        break;
    }
}

void NCommBox::ShowWords(const serialreply::Words& words)
{
    using serialreply::WordsKind;
    switch (words.kind) {
    case WordsKind::None:
        return;
    case WordsKind::Key:
        Report(GetParam(words.text), words.color);
        return;
    case WordsKind::Literal:
        Report(QString::fromLatin1(words.text), words.color);
        return;
    case WordsKind::KeyAndReplyText:
        Report(GetParam(words.text) + QStringLiteral(" : ") + GetRecvText(), words.color);
        return;
    case WordsKind::ReplyText:
        Report(GetRecvText(), words.color);
        return;
    case WordsKind::ManufactureDate: {
        // Up to four big-endian bytes of seconds since 1970.
        const QByteArray& d = GetRecvData();
        std::uint32_t secs = 0;
        for (int i = 0; i < 4 && i < d.size(); ++i)
            secs = (secs << 8) | std::uint8_t(d[i]);
        Report(ManufactureDateLine(GetParam(words.text), secs, locale_ ? locale_() : QLocale()), words.color);
        return;
    }
    }
}
