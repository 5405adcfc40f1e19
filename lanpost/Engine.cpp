#include "lanpost/Engine.h"

#include "lanpost/Connection.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cerrno>

namespace lanpost {

namespace {

constexpr std::uint32_t kBroadcast = 0xFFFFFFFFu;

// 0 for a request lanpost can send; otherwise the code it is refused with.
int RequestError(const KQP_Packet& p)
{
    const bool wellFormed = (p.transport == KQP_TRANSPORT_TCP || p.transport == KQP_TRANSPORT_UDP) &&
                            p.command >= 1 && p.command <= 127 && p.length <= KQP_MAX_DATA &&
                            (p.data != nullptr || p.length == 0);
    if (!wellFormed)
        return KQP_ERROR_BAD_REQUEST;
    // 0.0.0.0 names no controller (the system would take it for this host).
    if (p.address == 0)
        return KQP_ERROR_NO_ADDRESS;
    return 0;
}

} // namespace

Engine::Engine(Config config) : config_(std::move(config)) {}

Engine::~Engine()
{
    Release();
}

bool Engine::IsStarted() const
{
    return started_.load();
}

bool Engine::Startup(KQP_HWND defaultWindow)
{
    std::lock_guard sl(startLock_);
    if (started_)
        return true;
    defaultWindow_.store(platform::IsWindow(defaultWindow) ? defaultWindow : 0);
    {
        std::lock_guard lk(lock_);
        accepting_ = true;
    }
    try {
        dispatcher_ = std::jthread([this](std::stop_token st) { Dispatcher(st); });
    } catch (const std::system_error& e) {
        lastError_.store(e.code().value());
        std::lock_guard lk(lock_);
        accepting_ = false;
        return false;
    }
    started_ = true;
    return true;
}

int Engine::Release()
{
    std::lock_guard sl(startLock_);
    if (!started_)
        return 0;
    {
        std::lock_guard lk(lock_);
        accepting_ = false;
    }
    dispatcher_.request_stop();
    if (dispatcher_.joinable())
        dispatcher_.join();
    DestroyAll();
    udp_.reset();  // after every connection: they send through it
    {
        std::lock_guard lk(lock_);
        inbox_.clear();
    }
    started_ = false;
    return 0;
}

void Engine::DestroyAll()
{
    std::vector<std::unique_ptr<Connection>> all;
    {
        std::lock_guard lk(lock_);
        for (auto* lists : {active_, idle_})
            for (int t = 0; t < 2; ++t) {
                for (auto& c : lists[t])
                    all.push_back(std::move(c));
                lists[t].clear();
            }
        for (auto& c : retired_)
            all.push_back(std::move(c));
        retired_.clear();
    }
    // Stop every worker first so that they wind down together, then wait.
    for (auto& c : all)
        c->RequestStop();
    all.clear();
}

KQP_HWND Engine::Target(KQP_HWND window) const
{
    if (platform::IsWindow(window))
        return window;
    const KQP_HWND fallback = defaultWindow_.load();
    return platform::IsWindow(fallback) ? fallback : 0;
}

void Engine::Notify(KQP_HWND window, std::uint32_t msg, std::uintptr_t wParam, std::uint32_t tag,
                    std::stop_token stop) const
{
    if (const KQP_HWND target = Target(window))
        platform::SendMessage(target, msg, wParam, static_cast<platform::LPARAM>(tag), stop);
}

void Engine::NotifyReply(KQP_HWND window, const KQP_Reply& reply, std::uint32_t tag, std::stop_token stop) const
{
    const KQP_HWND target = Target(window);
    if (!target)
        return;
    struct Owned {
        KQP_Reply reply;
        std::vector<std::uint8_t> data;
    };
    auto owned = std::make_shared<Owned>();
    owned->reply = reply;
    if (reply.data && reply.length > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(reply.data);
        owned->data.assign(bytes, bytes + reply.length);
        owned->reply.data = owned->data.data();
    } else {
        owned->reply.data = nullptr;
    }
    const auto wParam = reinterpret_cast<platform::WPARAM>(&owned->reply);
    platform::SendMessage(target, WM_KQP_REPLY, wParam, static_cast<platform::LPARAM>(tag), stop,
                          std::move(owned));
}

int Engine::PostPacket(const KQP_Packet* packet)
{
    if (!packet)
        return KQP_ERROR_BAD_REQUEST;  // nothing to answer to
    auto refuse = [&](int code) {
        Notify(packet->window, WM_KQP_ERROR, static_cast<std::uintptr_t>(code), packet->tag);
        return code;
    };
    if (!IsStarted())
        return refuse(KQP_ERROR_NOT_STARTED);
    if (const int err = RequestError(*packet))
        return refuse(err);
    auto node = std::make_unique<PacketNode>();
    node->transport = packet->transport;
    node->address = packet->address;
    node->command = packet->command;
    node->word1 = packet->word1;
    node->word2 = packet->word2;
    if (packet->length > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(packet->data);
        node->data.assign(bytes, bytes + packet->length);
    }
    node->window = packet->window;
    node->tag = packet->tag;
    {
        std::lock_guard lk(lock_);
        if (accepting_) {
            inbox_.push_back(std::move(node));
            inboxCv_.notify_all();
            return 0;
        }
    }
    // Released between the check above and now.
    return refuse(KQP_ERROR_NOT_STARTED);
}

// One request per turn at most, so bursts are routed at a steady pace; idle
// connections are swept every turn.
void Engine::Dispatcher(std::stop_token stop)
{
    auto lastRoute = Connection::Clock::now() - config_.dispatcherTurn;
    for (;;) {
        std::unique_ptr<PacketNode> next;
        {
            std::unique_lock lk(lock_);
            // Keep the pace first, then wait for work (or a turn's time, for the sweep).
            inboxCv_.wait_until(lk, stop, lastRoute + config_.dispatcherTurn, [] { return false; });
            if (stop.stop_requested())
                return;
            inboxCv_.wait_for(lk, stop, config_.dispatcherTurn, [this] { return !inbox_.empty(); });
            if (stop.stop_requested())
                return;
            if (!inbox_.empty()) {
                next = std::move(inbox_.front());
                inbox_.pop_front();
            }
        }
        if (next) {
            Route(std::move(next), stop);
            lastRoute = Connection::Clock::now();
        }
        Sweep();
    }
}

void Engine::Route(std::unique_ptr<PacketNode> packet, std::stop_token stop)
{
    const std::uint32_t t = packet->transport;
    const std::size_t limit = t == KQP_TRANSPORT_TCP ? config_.maxTcpConnections : config_.maxUdpConnections;
    auto sameAddress = [&](const std::unique_ptr<Connection>& c) { return c->Address() == packet->address; };

    bool full = false;
    bool needUdp = false;
    {
        std::lock_guard lk(lock_);
        // A connection whose last answer has been handed over is free now,
        // not only from the next sweep on.
        SweepLocked();
        auto& act = active_[t];
        auto& idl = idle_[t];
        if (auto it = std::find_if(act.begin(), act.end(), sameAddress); it != act.end()) {
            (*it)->Enqueue(std::move(packet));
            return;
        }
        if (auto it = std::find_if(idl.begin(), idl.end(), sameAddress); it != idl.end()) {
            act.splice(act.begin(), idl, it);
            act.front()->Enqueue(std::move(packet));
            return;
        }
        if (act.size() + idl.size() >= limit) {
            if (idl.empty()) {
                full = true;
            } else {
                // Its worker may still be delivering the last answer: it
                // finishes that, then ends (see Sweep).
                idl.front()->Retire();
                retired_.splice(retired_.end(), idl, idl.begin());
            }
        }
        needUdp = !full && t == KQP_TRANSPORT_UDP && !udp_;
    }
    if (full) {
        // Every connection of this transport is busy: refuse rather than drop silently.
        lastError_.store(KQP_ERROR_BUSY);
        Notify(packet->window, WM_KQP_ERROR, KQP_ERROR_BUSY, packet->tag, stop);
        return;
    }

    int err = needUdp ? OpenUdp() : 0;
    auto conn = err == 0 ? Connection::Create(*this, t, packet->address, err) : nullptr;
    if (!conn) {
        lastError_.store(err);
        Notify(packet->window, WM_KQP_ERROR, static_cast<std::uintptr_t>(err), packet->tag, stop);
        return;
    }
    std::lock_guard lk(lock_);
    conn->Enqueue(std::move(packet));
    active_[t].push_front(std::move(conn));
}

// Only the dispatcher calls this, so udp_ changes on no other thread while
// the engine runs.
int Engine::OpenUdp()
{
    int err = 0;
    int bindError = 0;
    auto port = UdpPort::Open(config_, [this](Datagram d) { Deliver(std::move(d)); }, err, bindError);
    if (bindError != 0)
        lastError_.store(bindError);
    if (!port)
        return err;
    udp_ = std::move(port);
    return 0;
}

void Engine::Deliver(Datagram datagram)
{
    std::lock_guard lk(lock_);
    Connection* to = datagram.port == config_.controllerPort ? UdpRecipient(datagram) : nullptr;
    if (to)
        to->PushDatagram(std::move(datagram));
    else
        strays_.fetch_add(1);
}

// A connection to a fixed address takes only its own controller's datagrams;
// the broadcast connection takes any controller's, except an answer that the
// controller's own connection is waiting for. The lock is held.
Connection* Engine::UdpRecipient(const Datagram& datagram) const
{
    const std::uint32_t sender = datagram.sender;
    Connection* own = nullptr;
    Connection* broadcast = nullptr;
    for (const auto* list : {&active_[KQP_TRANSPORT_UDP], &idle_[KQP_TRANSPORT_UDP]})
        for (const auto& c : *list) {
            if (c->Address() == kBroadcast)
                broadcast = c.get();
            else if (c->Address() == sender)
                own = c.get();
        }
    if (own && (!broadcast || own->Awaits(datagram.bytes)))
        return own;
    return broadcast;
}

void Engine::SweepLocked()
{
    for (int t = 0; t < 2; ++t) {
        for (auto it = active_[t].begin(); it != active_[t].end();) {
            auto cur = it++;
            if ((*cur)->IsIdle())
                idle_[t].splice(idle_[t].begin(), active_[t], cur);
        }
    }
}

void Engine::Sweep()
{
    ConnList ended;
    {
        std::lock_guard lk(lock_);
        SweepLocked();
        for (auto it = retired_.begin(); it != retired_.end();) {
            auto cur = it++;
            if ((*cur)->HasEnded())
                ended.splice(ended.end(), retired_, cur);
        }
    }
    // Joined outside the lock; their workers have already returned.
}

Engine::Lists Engine::Connections() const
{
    Lists out;
    std::lock_guard lk(lock_);
    for (int t = 0; t < 2; ++t) {
        for (auto& c : active_[t])
            out.active[t].push_back(c->Address());
        for (auto& c : idle_[t])
            out.idle[t].push_back(c->Address());
    }
    return out;
}

} // namespace lanpost
