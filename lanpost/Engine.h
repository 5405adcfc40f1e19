// lanpost's engine: the dispatcher thread, the connections and their workers.
// The C exports drive one engine made from the environment; tests make their
// own with an injected configuration.
#pragma once

#include "lanpost/Config.h"
#include "lanpost/PacketNode.h"
#include "lanpost/UdpPort.h"
#include "lanpost/lanpost.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace lanpost {

class Connection;

class Engine {
public:
    explicit Engine(Config config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool Startup(KQP_HWND defaultWindow);
    // 0 when the request was queued; otherwise the code it was refused with,
    // already sent to its window.
    int PostPacket(const KQP_Packet* packet);
    int Release();

    bool IsStarted() const;
    KQP_HWND DefaultWindow() const { return defaultWindow_.load(); }
    void SetDefaultWindow(KQP_HWND window) { defaultWindow_.store(window); }
    int LastError() const { return lastError_.load(); }
    // UDP datagrams that answered no request: from a controller not asked,
    // from another port, a late repeat, or anything that is not a reply.
    std::uint64_t StrayDatagrams() const { return strays_.load(); }

    // Addresses (network order) of the connections, front of each list first.
    struct Lists {
        std::vector<std::uint32_t> active[2];  // indexed by transport
        std::vector<std::uint32_t> idle[2];
    };
    Lists Connections() const;

    // For the connections' workers.
    const Config& GetConfig() const { return config_; }
    std::mutex& Lock() { return lock_; }
    void SetLastError(int err) { lastError_.store(err); }
    void CountStrays(std::uint64_t n = 1) { strays_.fetch_add(n); }
    const UdpPort* Udp() const { return udp_.get(); }
    // Sends a notification to `window`, or to the default window when that is
    // gone; gives up when `stop` fires. Never called with the lock held.
    void Notify(KQP_HWND window, std::uint32_t msg, std::uintptr_t wParam, std::uint32_t tag,
                std::stop_token stop = {}) const;
    // WM_KQP_REPLY with a copy of `reply` and its data that the notification
    // owns: a handler still reading it when the worker gives up waiting (the
    // library is being released) never reads freed memory.
    void NotifyReply(KQP_HWND window, const KQP_Reply& reply, std::uint32_t tag, std::stop_token stop) const;

private:
    using ConnList = std::list<std::unique_ptr<Connection>>;

    void Dispatcher(std::stop_token stop);
    void Route(std::unique_ptr<PacketNode> packet, std::stop_token stop);
    void SweepLocked();
    void Sweep();
    void DestroyAll();
    int OpenUdp();
    void Deliver(Datagram datagram);
    Connection* UdpRecipient(const Datagram& datagram) const;
    KQP_HWND Target(KQP_HWND window) const;

    const Config config_;
    mutable std::mutex startLock_;  // serialises Startup and Release
    std::atomic<bool> started_{false};  // written under startLock_, read anywhere
    std::atomic<int> lastError_{0};
    std::atomic<std::uint64_t> strays_{0};
    std::atomic<KQP_HWND> defaultWindow_{0};

    // The library-wide lock: the inbox, the lists and every connection's queue.
    mutable std::mutex lock_;
    std::condition_variable_any inboxCv_;
    std::deque<std::unique_ptr<PacketNode>> inbox_;
    bool accepting_ = false;
    ConnList active_[2];
    ConnList idle_[2];
    // Connections given up to make room: their workers finish the notification
    // they are delivering, then end; the sweep destroys them.
    ConnList retired_;
    // The one UDP socket, opened for the first UDP connection; it outlives
    // every connection (only the dispatcher sets it, Release clears it).
    std::unique_ptr<UdpPort> udp_;
    std::jthread dispatcher_;
};

} // namespace lanpost
