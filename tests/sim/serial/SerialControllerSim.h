// A simulated controller on the far end of a pseudo-terminal.
//
// The engine opens SlavePath() like any serial device. The simulator reads
// requests on the master end, checks them itself, answers as a controller
// does, records what it received, and injects faults on demand. It listens at
// one bit rate and ignores everything while the device end is set to another
// (as a real line would deliver only garbage).
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct SimRequest {
    std::uint16_t serial = 0;
    std::uint16_t fileId = 0;
    std::uint8_t command = 0;
    std::uint16_t index = 0;
    std::uint8_t extra = 0;
    QByteArray data;
    int rate = 0;  // the device end's rate when the frame arrived
};

struct SimReply {
    std::uint8_t command = 0;
    std::uint8_t result = 1;
    QByteArray data;
    bool silent = false;  // send nothing
};

class SerialControllerSim {
public:
    // Replaces the normal answer to a request when it returns a value.
    using Hook = std::function<std::optional<SimReply>(const SimRequest&)>;

    // The model of the head a controller that was sent no image yet answers
    // a read-back with: one with a serial line.
    static constexpr std::uint8_t kDefaultModel = 1;

    SerialControllerSim();
    ~SerialControllerSim();
    SerialControllerSim(const SerialControllerSim&) = delete;
    SerialControllerSim& operator=(const SerialControllerSim&) = delete;

    bool Ok() const { return master_ >= 0; }
    QString SlavePath() const { return slavePath_; }

    // ---- behaviour
    void SetRate(int rate);  // default 57600
    int Rate() const;
    void SetSilent(bool silent);
    void SetHook(Hook hook);
    // The next n replies carry a checksum one too high.
    void CorruptNextReplies(int n);
    // Bytes written just before the next reply.
    void InjectBeforeNextReply(QByteArray bytes);
    // Replies go out in pieces of this many bytes, a short pause between (0 = whole).
    void SetSplit(int chunk);
    // The next request is answered with command 0, result 2 (checksum error).
    void RequestResendOnce();
    // Replies to requests with this command go out `delay` after the request
    // arrived (a slow controller); a zero delay ends it.
    void DelayReplies(int command, std::chrono::milliseconds delay);
    // Closes the controller end when packet `n` of an image arrives (an adapter pulled).
    void VanishAtImagePacket(int n);
    void Vanish();  // closes the controller end now
    void SetVersion(QByteArray text);
    void SetMfrSeconds(std::uint32_t secs);
    // A read-back (command 4) is answered with `head` when it is set, else
    // with the head of the last image received whole.
    void SetParameterHead(QByteArray head);

    // ---- records
    std::vector<SimRequest> Requests() const;
    QByteArray Image() const;           // head and packets as received, in order
    QByteArray FirmwareBody() const;    // descrambled
    int ModuleType() const;
    int CpuType() const;
    std::uint32_t FirmwareLength() const;
    int BadFrames() const;              // requests whose checksum or trailer was wrong
    // The device end's current rate (from its terminal settings).
    int DeviceRate() const;

    // Mean time from the end of a reply's write to the arrival of the whole
    // next request: the requesting side's turnaround, pty included.
    double MeanTurnaroundMicros() const;
    void ResetTurnaround();

    // Waits (without an event loop) until `n` requests were recorded.
    bool WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const;

private:
    void Run();
    void Feed(std::uint8_t b);
    void HandleRequest(const SimRequest& req);
    SimReply Answer(const SimRequest& req);
    void WriteReply(const SimRequest& req, const SimReply& reply);
    void WriteAll(const QByteArray& bytes);
    void CloseMaster();

    int master_ = -1;
    int slave_ = -1;
    int wake_[2] = {-1, -1};
    QString slavePath_;

    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    int rate_ = 57600;
    bool silent_ = false;
    Hook hook_;
    int corrupt_ = 0;
    QByteArray inject_;
    int split_ = 0;
    bool resendOnce_ = false;
    int delayedCommand_ = -1;
    std::chrono::milliseconds delay_{0};
    int vanishAt_ = -1;
    bool vanishNow_ = false;
    QByteArray version_ = "V3.00";
    std::uint32_t mfrSeconds_ = 1336780800;  // 2012-05-12
    QByteArray paramHead_;
    QByteArray screenHead_;

    std::vector<SimRequest> requests_;
    QByteArray image_;
    int imageCount_ = 0;
    int imageNext_ = 1;
    QByteArray firmware_;
    int fwCount_ = 0;
    int fwNext_ = 1;
    std::uint16_t fwKey_ = 0;
    std::uint32_t fwLength_ = 0;
    int module_ = -1;
    int cpu_ = -1;
    int badFrames_ = 0;
    std::chrono::steady_clock::time_point lastReplyAt_{};
    double turnaroundTotal_ = 0;
    long turnaroundCount_ = 0;

    // Receiver state (the controller's own reading of the request frame).
    QByteArray frame_;

    std::atomic<bool> stop_{false};
    std::thread thread_;
};
