// NCommBox: the program's serial protocol engine.
//
// Threads: the engine lives on the thread that creates it (the UI thread) and
// so does its QSerialPort: that thread writes frames, receives and parses
// replies, runs the reply timer and calls the report and progress callbacks.
// Command operations build their frame at once, under a lock, on the calling
// thread and post a copy to the worker (NCommThread), which passes frames back
// for writing in order and runs the baud-rate detection. Nothing here blocks
// the UI thread. SendFile, UpdateFirmware, DetectBaudrate and the reply
// accessors are for the engine's own thread.
//
// Exchanges: a written frame has one outstanding request; only a reply that
// answers it (SerialExchange.h) stops the reply timer and is reported. A
// command issued while a reply is awaited starts a new exchange, but a running
// image download or firmware update owns the line from its first request to
// its end: another transfer, a detection or another window's command is
// refused meanwhile with the text of "SerialLinkBusy".
#pragma once

#include "comm/NCommThread.h"
#include "comm/ReportColors.h"
#include "comm/SerialCommand.h"
#include "comm/SerialExchange.h"
#include "comm/SerialFrame.h"
#include "comm/SerialReplyRules.h"
#include "comm/SerialTransfer.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QSerialPort>
#include <QLocale>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

class NLanguage;
class NSetting;
class NStream;

using TReportEvent = std::function<void(const QString& text, TColor color)>;
using TProgressEvent = std::function<void(std::int32_t value)>;

class QSocketNotifier;

class NCommBox : public QObject {
public:
    inline static constexpr int kReplyTimeoutMs = 3000;
    inline static const QString kDefaultMakerMarker = QStringLiteral("/etc/qaro.bin");
    // What SendFile and UpdateFirmware return when they are refused because a
    // transfer or a detection is running (the running one keeps its progress).
    inline static constexpr std::int32_t kLineBusy = -1;

    // `port` is not owned and must outlive the engine; it has to live on the
    // calling thread.
    explicit NCommBox(QSerialPort* port, QObject* parent = nullptr);
    ~NCommBox() override;

    // ---- port
    bool GetActive() const;
    // Opens or closes the port; on failure OnMessageBox gets the text of
    // "SerialPortIsOccupied" and false is returned.
    bool SetActive(bool active);
    QString GetPort() const { return portName_; }
    void SetPort(const QString& name);
    int GetBaudrate() const;
    void SetBaudrate(int rate);
    // Refused ("SerialLinkBusy") while a transfer or a detection runs; false
    // when it was not started.
    bool DetectBaudrate();

    // ---- commands (results arrive through the callbacks)
    void SetTime(const QDateTime& t);
    // Command 1 with a clock value already computed (seconds from 1970-01-01
    // 00:00 to the wall-clock time, both local).
    void SetClockValue(std::uint32_t secs);
    void SetLuminance(std::span<const std::uint8_t> bytes);
    void SetTimeSwitch(std::span<const std::uint8_t> bytes);
    void GetParameters();
    std::int32_t SendFile(const NStream& image);
    std::int32_t SendFile(const QByteArray& image);
    void GetFirmwareVersion();
    void GetMfrDate();
    void TestScreen(std::uint32_t code);
    void ClearData();
    void SetDeviceBaudrate(int rateOrCode);
    std::int32_t UpdateFirmware(const NStream& file);
    std::int32_t UpdateFirmware(const QByteArray& file);
    // One detection attempt: selects the rate of `code`, opens the port when
    // it is closed and writes command 161. False when the port won't open.
    bool CommTest(int code);

    // ---- the last reply taken (valid until the next frame is written)
    const QByteArray& GetRecvData() const { return reply_.data; }
    // The command the last reply answered (SerialCommand), -1 before any.
    std::int32_t GetRecvCommand() const { return reply_.command; }
    QString GetRecvText() const { return QString::fromLatin1(GetRecvData()); }
    std::int32_t GetReplyIndex() const { return ReplyPacketIndex(GetRecvData()); }
    // Replies that answered no outstanding request, and the last of them.
    int IgnoredReplies() const { return ignoredReplies_; }
    const SerialReply& LastIgnoredReply() const { return lastIgnored_; }

    // ---- callbacks, assigned directly by their owners
    // A window's receivers (OnReport, OnProgress, OnTransferEnded) get the
    // answers to its own requests, and the main window's (OnMain...) those
    // that no window takes. A download or firmware update reports to the
    // receivers that were set when it started (the window that started it)
    // until that window lets it go (ReleaseTransfer), then to the main
    // window's: never to a window opened later, whose own send the line
    // refused.
    TReportEvent OnReport;
    TReportEvent OnMainReport;
    TProgressEvent OnProgress;
    TProgressEvent OnMainProgress;
    // A download or firmware update ended (completed or not): the receiver of
    // the window that started it while it holds the transfer, and the main
    // window's always.
    std::function<void(bool completed)> OnTransferEnded;
    std::function<void(bool completed)> OnMainTransferEnded;
    // The window that started transfer `owner` (Transfer().owner right after
    // SendFile or UpdateFirmware) closes: the transfer's reports and progress
    // go on in the main window's receivers, which are told where it stands.
    // Any other owner is ignored.
    void ReleaseTransfer(std::uint32_t owner);
    // Shows a message box (the engine has no widgets of its own).
    std::function<void(const QString& text)> OnMessageBox;

    // ---- wiring to the rest of the program
    // Looks a report text up by key (the main window's language); without it
    // the key itself is reported.
    void SetLanguage(std::function<QString(const QString& key)> getParam) { getParam_ = std::move(getParam); }
    // Data bytes per image packet (the packet size setting less 20).
    void SetPacketSource(std::function<int()> packetData) { packetData_ = std::move(packetData); }
    // The same two, from the program's language and settings objects (which
    // must outlive the engine).
    void UseLanguage(const NLanguage* language);
    void UseSettings(const NSetting* settings);
    // The file whose presence turns maker mode on.
    void SetMakerMarkerPath(const QString& path);

    void Report(const QString& text, TColor color);
    QString GetParam(const char* key) const;
    bool ReplyPending() const { return replyTimer_.isActive(); }
    // A transfer or a detection holds the line.
    bool LineBusy() const { return transfer_.active || detecting_; }
    const SerialTransfer& Transfer() const { return transfer_; }

private:
    friend class NCommThread;

    // Fills the request under the lock (after resetting it), builds the frame
    // and posts it to the worker.
    // `owner` is the transfer the frame belongs to (0: a single command).
    void Send(const std::function<void(SerialRequest&)>& fill, std::uint32_t owner = 0);
    QByteArray BuildPacket(const std::function<void(SerialRequest&)>& fill);

    // Engine thread.
    void SendPacket(const QByteArray& frame, std::uint32_t owner = 0);
    void ResendPacket();
    void CommRxChar();
    void ParseByte(std::uint8_t b);
    // Runs the step a reply calls for and shows its words (SerialReplyRules.h).
    void HandleReply(const SerialReply& reply);
    void RunStep(const serialreply::Step& step);
    void ShowWords(const serialreply::Words& words);
    void ReplyTimeout();
    void ResetReceiver();
    void ReportPosition(std::int32_t position);
    void SendFilePacket(std::int32_t n);
    void SendUpdateTag();
    void SendFirmwarePacket(std::int32_t n);
    void OnPortError(QSerialPort::SerialPortError error);
    void DetectFailed();
    // A detection that found no rate leaves the line at the rate it had.
    void DetectionEnded();
    // Reports that the line is held by a transfer or a detection.
    void RefuseBusy();
    void EndTransfer(bool completed = false);
    // The receivers set now become the new transfer's.
    void TakeTransferReceivers();
    std::uint32_t NextTransferOwner()
    {
        if (++transferSerial_ == 0)
            ++transferSerial_;
        return transferSerial_;
    }

    // From the worker: run on the engine's thread.
    void QueueOnEngine(std::function<void()> job);
    void RunEngineJobs();

    QSerialPort* port_;
    QString portName_;
    QTimer replyTimer_;
    QString makerMarker_ = kDefaultMakerMarker;
    std::function<QString(const QString&)> getParam_;
    std::function<QLocale()> locale_;  // the language's, for dates; the system's without one
    std::function<int()> packetData_;

    std::mutex requestMutex_;
    SerialRequest request_;

    QByteArray frame_;  // the last frame written
    std::uint32_t frameOwner_ = 0;
    std::optional<OutstandingRequest> outstanding_;  // what the last frame waits for
    SerialReceiver receiver_;
    SerialReply reply_;  // the last reply taken
    int ignoredReplies_ = 0;
    SerialReply lastIgnored_;
    SerialTransfer transfer_;
    std::uint32_t transferSerial_ = 0;
    // The receivers of the window that started the transfer (empty: the main
    // window's), and its last report, shown again in the main window when the
    // window lets the transfer go.
    struct TransferReceivers {
        TReportEvent report;
        TProgressEvent progress;
        std::function<void(bool completed)> ended;
    } transferReceivers_;
    QString transferLastText_;
    TColor transferLastColor_ = clReportGreen;
    std::int32_t transferPosition_ = 0;
    // The transfer the reports being made now are about (0: a window's own
    // request): set while a transfer's reply, timeout or failure is handled.
    std::uint32_t reportOwner_ = 0;
    bool detecting_ = false;
    bool detectionFound_ = false;
    int rateBeforeDetection_ = 0;

    // Jobs from the worker for this thread: a locked list and an eventfd that
    // wakes this thread's event loop. No Qt object crosses the threads.
    std::mutex jobsMutex_;
    std::vector<std::function<void()>> jobs_;
    int wakeFd_ = -1;
    std::unique_ptr<QSocketNotifier> wakeNotifier_;
    std::unique_ptr<NCommThread> thread_;
};
