/*
 * Runs simulated controllers on a loopback block of its own, all served by one background thread.
 * The constructor picks a 127.A.B.0/24 block and binds each controller's UDP socket and TCP
 * listener on one shared port, plus a relay socket at .255, then starts Run. Run polls every
 * descriptor and turns datagrams or TCP stream bytes into frames for Handle. Handle records each
 * frame, follows image heads and queues the responder's output chunks by due time, and FlushDue
 * sends those that are due. Controller state and the queue share one mutex; public setters set
 * flags and write the eventfd so the thread applies them on its next pass.
 */
#include "tests/sim/ethernet/EthernetSim.h"

#include "tests/sim/ScreenHead.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Sock(std::uint32_t addr, std::uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = addr;
    sa.sin_port = htons(port);
    return sa;
}

// Every socket is non-blocking, so a read after readiness that has gone away returns EAGAIN
// instead of stalling the poll loop; on any failure the descriptor is closed and -1 returned.
int BoundSocket(int type, std::uint32_t addr, std::uint16_t port)
{
    const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // SO_REUSEADDR lets a listener closed by RefuseTcp be bound again on the same address and port
    // while earlier connections on it linger.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const auto sa = Sock(addr, port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
        (type == SOCK_STREAM && ::listen(fd, 16) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads back the port the kernel chose when the socket was bound to port 0.
std::uint16_t LocalPort(int fd)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
}

// Counts simulators made in this process, so each new one starts its address search from a
// different block.
std::atomic<unsigned> g_simCounter{0};

} // namespace

struct EthernetSim::Impl {
    struct TcpConn {
        int fd = -1;
        std::uint64_t id = 0;
        std::vector<std::uint8_t> stream;
    };
    struct Controller {
        std::uint32_t address = 0;
        std::array<std::uint8_t, 6> mac{};
        int udp = -1;
        int listener = -1;
        bool refuse = false;
        bool drop = false;
        // Accepted connections, each with its own receive buffer of stream bytes not yet framed.
        std::vector<TcpConn> conns;
        // Total number of connections ever accepted; dropping connections does not lower it.
        int accepted = 0;
        std::vector<Received> received;
        Responder responder;
        // The head of an image being received (command 9) and the head of
        // the last image received whole (its end frame, command 15).
        std::vector<std::uint8_t> incomingHead;
        // Left empty until an image is completed; DefaultReply then falls back to
        // DefaultScreenHead.
        std::vector<std::uint8_t> screenHead;
    };
    struct Pending {
        int controller = 0;
        bool tcp = false;
        // Identifies the TCP connection by id rather than by descriptor, so a reply for a dropped
        // connection finds no match and is discarded.
        std::uint64_t connId = 0;
        sockaddr_in to{};
        std::vector<std::uint8_t> bytes;
    };

    EthernetSim* self = nullptr;
    std::uint32_t base = 0;  // 127.A.B.0, host order
    std::uint16_t port = 0;
    int relay = -1;
    int wake = -1;
    // Grows by one for each accepted connection and is never reset, so connection ids are not
    // reused.
    std::uint64_t nextConnId = 1;
    mutable std::mutex m;
    mutable std::condition_variable cv;
    std::vector<Controller> controllers;
    // Outgoing chunks keyed by due time; equal keys keep insertion order, so chunks due at the
    // same moment go out in the order they were scheduled.
    std::multimap<Clock::time_point, Pending> pending;
    std::atomic<long long> cpuNs{0};
    std::atomic<bool> quit{false};
    std::thread thread;

    std::uint32_t Addr(unsigned host) const { return htonl(base | host); }

    // Adds one to the eventfd counter, which makes the poll in Run return at once so control flags
    // and quit are seen without waiting out the timeout.
    void Wake() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wake, &one, sizeof one);
    }

    // Only the first controller binds with port 0; the kernel's choice is then reused for every
    // other socket, so all controllers and the relay share one port. Returns false at the first
    // bind that fails.
    bool OpenAll(std::uint16_t p)
    {
        for (auto& c : controllers) {
            c.udp = BoundSocket(SOCK_DGRAM, c.address, p);
            if (c.udp < 0)
                return false;
            if (p == 0)
                p = LocalPort(c.udp);
            c.listener = BoundSocket(SOCK_STREAM, c.address, p);
            if (c.listener < 0)
                return false;
        }
        relay = BoundSocket(SOCK_DGRAM, Addr(255), p);
        port = p;
        return relay >= 0;
    }

    void CloseAll()
    {
        for (auto& c : controllers) {
            for (int* fd : {&c.udp, &c.listener})
                if (*fd >= 0)
                    ::close(std::exchange(*fd, -1));
            for (auto& t : c.conns)
                ::close(t.fd);
            c.conns.clear();
        }
        if (relay >= 0)
            ::close(std::exchange(relay, -1));
    }

    // Delays add up: chunks with delays 0 ms and 50 ms are due now and 50 ms after now. The caller
    // must hold the lock.
    void Schedule(int index, bool tcp, std::uint64_t connId, const sockaddr_in& to, std::vector<Output> outs)
    {
        auto due = Clock::now();
        for (auto& o : outs) {
            due += o.delay;
            pending.emplace(due, Pending{index, tcp, connId, to, std::move(o.bytes)});
        }
    }

    // Follows an image transfer far enough to know the screen it carries.
    static void KeepScreenHead(Controller& c, const SimFrame& f)
    {
        // Command 8 discards any half-seen head, a 200-byte command 9 keeps a candidate, and
        // command 15 makes it the shown head. A 15 with no candidate leaves the previous head in
        // place.
        if (f.command == 8)
            c.incomingHead.clear();
        else if (f.command == 9 && f.data.size() == kScreenHeadSize)
            c.incomingHead = f.data;
        else if (f.command == 15 && !c.incomingHead.empty())
            c.screenHead = std::exchange(c.incomingHead, {});
    }

    // Records a request and asks the controller's responder; called without the lock.
    void Handle(int index, bool tcp, bool broadcast, std::uint64_t connId, const sockaddr_in& from, SimFrame frame)
    {
        Received r{tcp, broadcast, std::move(frame), Clock::now()};
        // The responder is copied under the lock and called after it is released. A responder may
        // then call back into the simulator, for example DefaultReply or ReceivedBy, which lock
        // the non-recursive mutex themselves.
        Responder responder;
        {
            std::lock_guard lk(m);
            auto& c = controllers[index];
            c.received.push_back(r);
            responder = c.responder;
            KeepScreenHead(c, r.frame);
        }
        // Wakes any WaitForFrames caller, whose predicate checks the recorded count.
        cv.notify_all();
        auto outs = responder ? responder(r, index, *self) : self->DefaultReply(r, index);
        std::lock_guard lk(m);
        Schedule(index, tcp, connId, from, std::move(outs));
    }

    // Due chunks are taken off the queue in one locked pass. Each is then sent under the lock
    // again, with its socket looked up at send time, so a connection closed in the meantime is
    // skipped.
    void FlushDue()
    {
        std::vector<Pending> due;
        {
            std::lock_guard lk(m);
            const auto now = Clock::now();
            while (!pending.empty() && pending.begin()->first <= now) {
                due.push_back(std::move(pending.begin()->second));
                pending.erase(pending.begin());
            }
        }
        for (auto& p : due) {
            std::lock_guard lk(m);
            auto& c = controllers[p.controller];
            // A UDP reply leaves from the controller's own socket, even for a request that came
            // through the relay.
            if (!p.tcp) {
                ::sendto(c.udp, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.to),
                         sizeof p.to);
                continue;
            }
            for (auto& t : c.conns)
                if (t.id == p.connId)
                    ::send(t.fd, p.bytes.data(), p.bytes.size(), MSG_NOSIGNAL);
        }
    }

    // Applies the flags set by RefuseTcp and DropTcpConnections. If rebinding the listener fails,
    // it stays -1 and the bind is retried on the next pass.
    void ApplyControl()
    {
        std::lock_guard lk(m);
        for (auto& c : controllers) {
            if (c.refuse && c.listener >= 0)
                ::close(std::exchange(c.listener, -1));
            if (!c.refuse && c.listener < 0)
                c.listener = BoundSocket(SOCK_STREAM, c.address, port);
            if (c.drop) {
                for (auto& t : c.conns)
                    ::close(t.fd);
                c.conns.clear();
                c.drop = false;
            }
        }
    }

    void ReadUdp(int fd, int index, bool broadcast)
    {
        // A datagram longer than the buffer is truncated, fails to decode and is ignored, as is
        // anything that is not a valid frame.
        std::uint8_t buf[2048];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0)
            return;
        auto frame = DecodeFrame(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)));
        if (!frame)
            return;
        if (broadcast) {
            // Every controller handles its own copy of a relayed frame, in index order, marked as
            // broadcast.
            for (int i = 0; i < static_cast<int>(controllers.size()); ++i)
                Handle(i, false, true, 0, from, *frame);
        } else {
            Handle(index, false, false, 0, from, std::move(*frame));
        }
    }

    void Accept(int index)
    {
        int fd = -1;
        {
            std::lock_guard lk(m);
            auto& c = controllers[index];
            if (c.listener < 0)
                return;
            // The listener is non-blocking, so a connection that vanished before accept just
            // returns without adding anything.
            fd = ::accept4(c.listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            c.conns.push_back(TcpConn{fd, nextConnId++, {}});
            ++c.accepted;
        }
    }

    void ReadTcp(int index, std::uint64_t id)
    {
        std::vector<SimFrame> frames;
        {
            std::lock_guard lk(m);
            auto& c = controllers[index];
            auto it = std::find_if(c.conns.begin(), c.conns.end(), [&](auto& t) { return t.id == id; });
            if (it == c.conns.end())
                return;
            std::uint8_t buf[4096];
            const ssize_t n = ::recv(it->fd, buf, sizeof buf, 0);
            // Zero means the peer closed; other errors except EAGAIN and EINTR also close the
            // connection. A spurious wakeup keeps it open.
            if (n <= 0) {
                if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    ::close(it->fd);
                    c.conns.erase(it);
                }
                return;
            }
            it->stream.insert(it->stream.end(), buf, buf + n);
            // Whole frames come off the buffer here and an incomplete tail stays for the next
            // read, so frames split over several sends or merged into one are handled.
            frames = TakeFrames(it->stream);
        }
        // Frames are handled after the lock is released, because Handle takes the lock itself.
        for (auto& f : frames)
            Handle(index, true, false, id, sockaddr_in{}, std::move(f));
    }

    void Run()
    {
        while (!quit.load()) {
            // The watch list is rebuilt on every pass, because listeners and connections change
            // between passes.
            ApplyControl();
            // Gather the descriptors to watch.
            struct Watch {
                int kind;  // 0 wake, 1 relay, 2 udp, 3 listener, 4 tcp
                int index;
                std::uint64_t id;
            };
            std::vector<pollfd> fds;
            std::vector<Watch> what;
            int timeoutMs = 200;
            {
                std::lock_guard lk(m);
                fds.push_back({wake, POLLIN, 0});
                what.push_back({0, 0, 0});
                fds.push_back({relay, POLLIN, 0});
                what.push_back({1, 0, 0});
                for (int i = 0; i < static_cast<int>(controllers.size()); ++i) {
                    auto& c = controllers[i];
                    fds.push_back({c.udp, POLLIN, 0});
                    what.push_back({2, i, 0});
                    if (c.listener >= 0) {
                        fds.push_back({c.listener, POLLIN, 0});
                        what.push_back({3, i, 0});
                    }
                    for (auto& t : c.conns) {
                        fds.push_back({t.fd, POLLIN, 0});
                        what.push_back({4, i, t.id});
                    }
                }
                // The wait ends when the earliest chunk is due, rounded up and kept within 0–200
                // ms. Example: a chunk due in 12.3 ms gives a 13 ms timeout.
                if (!pending.empty()) {
                    const auto left = pending.begin()->first - Clock::now();
                    timeoutMs = static_cast<int>(std::clamp<long long>(
                        std::chrono::ceil<std::chrono::milliseconds>(left).count(), 0, 200));
                }
            }
            const int rc = ::poll(fds.data(), fds.size(), timeoutMs);
            if (rc > 0) {
                for (std::size_t k = 0; k < fds.size(); ++k) {
                    if (!fds[k].revents)
                        continue;
                    const auto& w = what[k];
                    switch (w.kind) {
                    case 0: {
                        std::uint64_t v;
                        // Reading the eventfd resets its counter, so it stops reporting readiness.
                        [[maybe_unused]] auto n = ::read(wake, &v, sizeof v);
                        break;
                    }
                    case 1: ReadUdp(relay, 0, true); break;
                    case 2: ReadUdp(fds[k].fd, w.index, false); break;
                    case 3: Accept(w.index); break;
                    case 4: ReadTcp(w.index, w.id); break;
                    }
                }
            }
            // Runs on every pass, whether poll reported events or timed out.
            FlushDue();
            timespec ts{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
            // Publishes this thread's CPU time for CpuTime.
            cpuNs.store(static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec);
        }
    }
};

EthernetSim::EthernetSim(int count) : d(std::make_unique<Impl>())
{
    d->self = this;
    d->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // A block of loopback addresses of our own: 127.A.B.0/24 from the process
    // id and a counter, so that simulators of parallel tests do not meet.
    const unsigned n = g_simCounter.fetch_add(1);
    const unsigned pid = static_cast<unsigned>(::getpid());
    for (int attempt = 0; attempt < 64; ++attempt) {
        // Example: pid 1000, first simulator, first attempt gives a = 10 + 1000 % 240 = 50 and b =
        // 1 + 4 % 250 = 5, so the block is 127.50.5.0. Each retry moves both bytes to another
        // block.
        const unsigned a = 10 + (pid + attempt * 7) % 240;
        const unsigned b = 1 + (pid / 240 + n * 13 + attempt) % 250;
        d->base = (127u << 24) | (a << 16) | (b << 8);
        d->controllers.assign(static_cast<std::size_t>(count), {});
        for (int i = 0; i < count; ++i) {
            auto& c = d->controllers[i];
            c.address = d->Addr(static_cast<unsigned>(i + 1));
            c.mac = {0x02, 0x4B, 0x51, std::uint8_t(a), std::uint8_t(b), std::uint8_t(i + 1)};
        }
        // A failed bind anywhere in the block closes all sockets and tries the next block; after
        // 64 failures construction throws.
        if (d->OpenAll(0))
            break;
        d->CloseAll();
        if (attempt == 63)
            throw std::runtime_error("EthernetSim: no free loopback port");
    }
    d->thread = std::thread([this] { d->Run(); });
}

// The thread must be joined before CloseAll, since it polls and uses the descriptors being closed.
EthernetSim::~EthernetSim()
{
    d->quit = true;
    d->Wake();
    d->thread.join();
    d->CloseAll();
    ::close(d->wake);
}

int EthernetSim::Count() const { return static_cast<int>(d->controllers.size()); }
std::uint16_t EthernetSim::Port() const { return d->port; }
std::uint32_t EthernetSim::Address(int i) const { return d->controllers.at(i).address; }
std::uint32_t EthernetSim::BroadcastAddress() const { return d->Addr(255); }
std::uint32_t EthernetSim::ClientAddress() const { return d->Addr(254); }
std::array<std::uint8_t, 6> EthernetSim::Mac(int i) const { return d->controllers.at(i).mac; }

// Example: written order 02-4B-51-32-05-01 becomes 01-05-32-51-4B-02.
std::array<std::uint8_t, 6> EthernetSim::MacRecord(int i) const
{
    auto record = Mac(i);
    std::reverse(record.begin(), record.end());
    return record;
}

std::string EthernetSim::AddressText(int i) const
{
    char buf[INET_ADDRSTRLEN];
    in_addr a{Address(i)};
    return ::inet_ntop(AF_INET, &a, buf, sizeof buf);
}

std::vector<Received> EthernetSim::ReceivedBy(int i) const
{
    std::lock_guard lk(d->m);
    return d->controllers.at(i).received;
}

bool EthernetSim::WaitForFrames(int i, std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lk(d->m);
    return d->cv.wait_for(lk, timeout, [&] { return d->controllers.at(i).received.size() >= count; });
}

void EthernetSim::ClearReceived(int i)
{
    std::lock_guard lk(d->m);
    d->controllers.at(i).received.clear();
}

void EthernetSim::SetResponder(int i, Responder r)
{
    std::lock_guard lk(d->m);
    d->controllers.at(i).responder = std::move(r);
}

// Polls for up to about 200 ms until the listener state matches the request. If the thread has not
// applied it by then, the method returns anyway.
void EthernetSim::RefuseTcp(int i, bool refuse)
{
    {
        std::lock_guard lk(d->m);
        d->controllers.at(i).refuse = refuse;
    }
    d->Wake();
    // Let the simulator's thread apply it before the caller goes on.
    for (int k = 0; k < 200; ++k) {
        {
            std::lock_guard lk(d->m);
            if ((d->controllers[i].listener < 0) == refuse)
                return;
        }
        std::this_thread::sleep_for(1ms);
    }
}

// Unlike RefuseTcp, this returns without waiting for the thread to close the connections.
void EthernetSim::DropTcpConnections(int i)
{
    {
        std::lock_guard lk(d->m);
        d->controllers.at(i).drop = true;
    }
    d->Wake();
}

int EthernetSim::AcceptedConnections(int i) const
{
    std::lock_guard lk(d->m);
    return d->controllers.at(i).accepted;
}

std::vector<std::uint8_t> EthernetSim::Reply(const Received& request, std::uint16_t status,
                                             std::span<const std::uint8_t> data)
{
    // The reply sets the command's high bit, carries the status in word1 and echoes the request's
    // word2.
    return EncodeFrame(std::uint8_t(request.frame.command | 0x80), status, request.frame.word2, data);
}

std::vector<Output> EthernetSim::DefaultReply(const Received& request, int index) const
{
    const auto& f = request.frame;
    std::vector<std::uint8_t> data;
    switch (f.command) {
    // The lock is taken here, which is allowed because Handle calls responders without it. Handle
    // has already run KeepScreenHead for this frame.
    case 4: {  // screen parameters: the head of the screen it shows
        std::lock_guard lk(d->m);
        data = d->controllers.at(index).screenHead;
        if (data.empty()) {
            const auto head = DefaultScreenHead(kDefaultModel);
            data.assign(head.begin(), head.end());
        }
        break;
    }
    case 5: data = {'V', '1', '.', '0', '0'}; break;
    case 7: data = {0x50, 0x00, 0x00, 0x00}; break;
    case 17: {
        // Controllers already listed in the search stay silent.
        const auto mac = MacRecord(index);
        // The search data is read as a list of 6-byte records; a trailing remainder shorter than 6
        // bytes is ignored.
        for (std::size_t at = 0; at + 6 <= f.data.size(); at += 6)
            if (std::equal(mac.begin(), mac.end(), f.data.begin() + static_cast<std::ptrdiff_t>(at)))
                return {};
        // The controller's record: MAC (last written pair first), two unused
        // bytes, then its address, mask 255.0.0.0 and gateway 127.0.0.1, each
        // lowest byte first.
        data.assign(mac.begin(), mac.end());
        data.insert(data.end(), {0, 0});
        for (const std::uint32_t a : {ntohl(Address(index)), 0xFF000000u, 0x7F000001u})
            for (int s = 0; s <= 24; s += 8)
                data.push_back(std::uint8_t(a >> s));
        break;
    }
    default:
        // Other commands without the high bit get a status-0 reply with no data.
        if (f.command & 0x80)
            return {};  // never answer something that is itself a reply
        break;
    }
    return {Output{Reply(request, 0, data)}};
}

std::chrono::nanoseconds EthernetSim::CpuTime() const
{
    return std::chrono::nanoseconds(d->cpuNs.load());
}

} // namespace sim
