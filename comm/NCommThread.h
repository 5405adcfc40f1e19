// The serial engine's worker thread. It receives the engine's thread messages,
// hands each built frame to the engine's own thread for writing, and runs the
// baud-rate detection (five attempts, 500 ms apart) without blocking the UI.
#pragma once

#include "platform/Messages.h"

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class NCommBox;

inline constexpr platform::UINT WM_COMM_SEND = platform::WM_USER + 1;
inline constexpr platform::UINT WM_COMM_DETECT = platform::WM_USER + 2;
inline constexpr platform::UINT WM_COMM_DETECTED = platform::WM_USER + 3;
inline constexpr platform::UINT WM_COMM_RESEND = platform::WM_USER + 4;

class NCommThread {
public:
    inline static constexpr int kDetectAttempts = 5;
    inline static constexpr std::chrono::milliseconds kDetectInterval{500};

    // Starts the thread; its queue accepts messages before this returns.
    explicit NCommThread(NCommBox& box);
    ~NCommThread();  // stops and joins
    NCommThread(const NCommThread&) = delete;
    NCommThread& operator=(const NCommThread&) = delete;

    // WM_COMM_SEND carrying its own frame, built by the thread that posts it;
    // `owner` names the transfer the frame belongs to (0: a single command).
    bool PostFrame(QByteArray frame, std::uint32_t owner = 0);
    // A message without a frame (WM_COMM_DETECT, WM_COMM_DETECTED, WM_COMM_RESEND).
    bool Post(platform::UINT msg);
    // Ends the thread and waits for it. Safe to call twice.
    void Stop();

private:
    void Execute(std::stop_token stop);
    void Detect(std::stop_token stop);
    // Takes every waiting message; true when one of them was WM_COMM_DETECTED.
    bool DrainForDetected();
    struct Frame {
        QByteArray bytes;
        std::uint32_t owner = 0;
    };
    Frame TakeFrame();

    NCommBox& box_;
    std::shared_ptr<platform::MessageQueue> queue_;
    std::mutex framesMutex_;
    std::deque<Frame> frames_;  // one per WM_COMM_SEND waiting in the queue
    int attempt_ = 0;
    std::jthread thread_;
};
