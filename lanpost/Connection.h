// One connection to a controller (transport and address): its queue of
// packets and the worker thread that sends them one at a time, waits for each
// reply with the time-out ladder, and runs block transfers. A TCP connection
// has its own socket; UDP connections send through the engine's one UDP port,
// which hands each of them the datagrams of its own controller.
#pragma once

#include "lanpost/EthFrame.h"
#include "lanpost/PacketNode.h"
#include "lanpost/Transfer.h"
#include "lanpost/UdpPort.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

namespace lanpost {

class Engine;

// An owned file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd& operator=(Fd&& o) noexcept;
    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset(int fd = -1);

private:
    int fd_ = -1;
};

class Connection {
public:
    using Clock = std::chrono::steady_clock;

    // Starts the worker (TCP connects when the first packet is due; UDP sends
    // through the engine's UDP port, which must be open).
    // Null with `err` set on failure.
    static std::unique_ptr<Connection> Create(Engine& engine, std::uint32_t transport, std::uint32_t address,
                                              int& err);
    ~Connection();  // stops and joins the worker, then closes the socket
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    std::uint32_t Transport() const { return transport_; }
    std::uint32_t Address() const { return address_; }

    // The engine's lock must be held for these three.
    void Enqueue(std::unique_ptr<PacketNode> packet);
    // A datagram from this connection's controller (or, for a broadcast, any).
    void PushDatagram(Datagram datagram);
    // True when `frame` answers the packet at the head of the queue.
    bool Awaits(std::span<const std::uint8_t> frame) const;
    // Free: nothing queued and no transfer. A worker may still be delivering
    // the last answer; it no longer needs the connection for that.
    bool IsIdle() const { return queue_.empty() && !transferRunning_; }

    // Asks the worker to stop without waiting (the destructor waits);
    // notifications being delivered are abandoned.
    void RequestStop();
    // Asks an idle connection's worker to end once it has delivered what it
    // is delivering.
    void Retire();
    bool HasEnded() const { return ended_.load(); }

private:
    enum class Step { Continue, Done, Reconnect };
    enum class Wake { Ready, Timeout, Stopped };

    Connection(Engine& engine, std::uint32_t transport, std::uint32_t address);

    void Run(std::stop_token stop);
    void StartTransfer(const PacketNode& request, std::stop_token stop);
    void Exchange(PacketNode& head, std::stop_token stop);
    Step Receive(PacketNode& head, std::stop_token stop);
    Step ReceiveDatagrams(PacketNode& head, std::stop_token stop);
    Step HandleFrame(PacketNode& head, std::uint32_t sender, std::span<const std::uint8_t> frame,
                     std::stop_token stop);
    Step HandleTransferReply(PacketNode& head, KQP_Reply& reply, std::stop_token stop);
    void GiveUp(PacketNode& head, std::stop_token stop);
    // Takes the head packet (and the end of a running transfer) off the
    // connection, so that it counts as free before its answer is delivered.
    std::unique_ptr<PacketNode> TakeHead();
    void Idle(std::stop_token stop);
    // Drops datagrams that arrived while nothing was waiting for them.
    void DropDatagrams();
    // The descriptor that becomes readable when something arrives.
    int ArrivalFd() const;

    int Connect(Clock::time_point deadline, std::stop_token stop);
    bool SendFrame(const PacketNode& packet, Clock::time_point deadline, std::stop_token stop);
    void CloseTcp();
    // Waits until `fd` (may be -1) has `events`, the deadline passes or the
    // worker is stopped; a wake by a newly queued packet returns Ready only
    // when `wakeIsReady`.
    Wake WaitFor(int fd, short events, Clock::time_point deadline, std::stop_token stop, bool wakeIsReady = false);
    bool Sleep(Clock::duration d, std::stop_token stop);
    // Waits until `deadline` itself: sleeps until a little before it, by as
    // much as the kernel has lately woken this thread late, then yields the
    // rest. False when stopped.
    bool SleepUntilOnTime(Clock::time_point deadline, std::stop_token stop);
    void DrainWake();
    std::uint32_t Destination(std::uint32_t address) const;

    Engine& engine_;
    const std::uint32_t transport_;
    const std::uint32_t address_;

    // Guarded by the engine's lock.
    std::deque<std::unique_ptr<PacketNode>> queue_;
    bool transferRunning_ = false;
    std::deque<Datagram> datagrams_;

    // The worker's own.
    std::optional<Transfer> transfer_;
    StreamAssembler assembler_;
    FrameBuffer sendBuffer_{};
    FrameBuffer receiveBuffer_{};
    Clock::time_point arrived_{};        // when the frame being handled arrived
    Clock::duration wakeLateness_{};     // how late timed waits have lately ended

    Fd socket_;  // TCP only
    Fd wake_;  // eventfd: a packet was queued, or the worker is being stopped or retired
    Fd datagramReady_;  // eventfd (UDP): datagrams_ received one
    std::atomic<bool> retired_{false};
    std::atomic<bool> ended_{false};
    std::jthread worker_;  // last: stopped and joined before the descriptors close
};

} // namespace lanpost
