/*
 * Drives one controller address over one transport on its own worker thread. Run repeatedly takes
 * the queue's head under the engine's lock. A file command (8 or 11) is opened as a Transfer whose
 * phase packets go to the queue's front. Any other head is sent by Exchange, which waits for a
 * matching reply. With nothing queued, Idle drops stray input. Waits end on the wake eventfd,
 * which Enqueue, Retire and RequestStop write. UDP datagrams arrive through PushDatagram and
 * datagramReady_. Results reach windows through the engine's Notify and NotifyReply.
 */
#include "lanpost/Connection.h"

#include "lanpost/Engine.h"
#include "lanpost/Reply.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace lanpost {

namespace {

// Connect returns this instead of an errno when a stop is requested. Errno values are positive, so
// -1 cannot be mistaken for one.
constexpr int kStopped = -1;
// The longest Idle wait before Run looks at the queue again.
constexpr auto kIdleWait = std::chrono::milliseconds(500);

bool IsFileCommand(std::uint32_t command)
{
    // Only the low byte names the command, so 0x108 also counts as 8.
    const auto c = command & 0xFF;
    return c == 8 || c == 11;
}

sockaddr_in MakeAddress(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // The address is already in network order; only the port needs converting.
    sa.sin_addr.s_addr = address;
    sa.sin_port = htons(port);
    return sa;
}

} // namespace

Fd& Fd::operator=(Fd&& o) noexcept
{
    if (this != &o) {
        // Closes this object's descriptor and takes over o's, leaving o empty. A self-move does
        // nothing.
        Reset(o.fd_);
        o.fd_ = -1;
    }
    return *this;
}

void Fd::Reset(int fd)
{
    // Closes the held descriptor, if there is one, before storing the new one.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

Connection::Connection(Engine& engine, std::uint32_t transport, std::uint32_t address)
    : engine_(engine), transport_(transport), address_(address)
{
}

std::unique_ptr<Connection> Connection::Create(Engine& engine, std::uint32_t transport, std::uint32_t address,
                                               int& err)
{
    // The connection is fully built before its worker starts. It returns null with `err` set when
    // the wake eventfd, the datagram eventfd, the engine's UDP socket or the thread cannot be
    // made. A missing UDP socket is reported as EBADF.
    std::unique_ptr<Connection> c(new Connection(engine, transport, address));
    c->wake_.Reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!c->wake_) {
        err = errno;
        return nullptr;
    }
    if (transport == KQP_TRANSPORT_UDP) {
        c->datagramReady_.Reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
        if (!c->datagramReady_ || !engine.Udp()) {
            err = c->datagramReady_ ? EBADF : errno;
            return nullptr;
        }
    }
    try {
        // The raw pointer outlives Run because the destructor joins the thread before any member
        // is destroyed.
        c->worker_ = std::jthread([conn = c.get()](std::stop_token st) { conn->Run(st); });
    } catch (const std::system_error& e) {
        err = e.code().value();
        return nullptr;
    }
    return c;
}

Connection::~Connection()
{
    RequestStop();
    if (worker_.joinable())
        worker_.join();
}

void Connection::RequestStop()
{
    // A stop request alone does not end a ppoll in progress; writing the wake eventfd does.
    worker_.request_stop();
    if (wake_) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wake_.Get(), &one, sizeof one);
    }
}

void Connection::Retire()
{
    // Ends the Run loop after its current step without a stop request. The write wakes a waiting
    // worker so that it sees `retired_`.
    retired_.store(true);
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_.Get(), &one, sizeof one);
}

void Connection::PushDatagram(Datagram datagram)
{
    // The worker reads `datagrams_` under the engine's lock. The write makes ArrivalFd readable
    // for the worker.
    datagrams_.push_back(std::move(datagram));
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(datagramReady_.Get(), &one, sizeof one);
}

bool Connection::Awaits(std::span<const std::uint8_t> frame) const
{
    KQP_Reply reply{};
    // True when `frame` would answer the packet at the queue's head; the filled reply is
    // discarded.
    return !queue_.empty() && MatchReply(*queue_.front(), address_, frame, reply);
}

void Connection::Enqueue(std::unique_ptr<PacketNode> packet)
{
    queue_.push_back(std::move(packet));
    const std::uint64_t one = 1;
    // Wakes the worker so that an Idle wait ends and Run takes the new packet at once.
    [[maybe_unused]] auto n = ::write(wake_.Get(), &one, sizeof one);
}

std::uint32_t Connection::Destination(std::uint32_t address) const
{
    // 0xFFFFFFFF stands for broadcast and is replaced by the configured broadcast address.
    return address == 0xFFFFFFFFu ? engine_.GetConfig().broadcastAddress : address;
}

// ------------------------------------------------------------------ sockets

int Connection::ArrivalFd() const
{
    // UDP waits on the datagram eventfd, not on a socket. TCP without a socket gives -1, so
    // WaitFor polls only the wake eventfd.
    if (transport_ == KQP_TRANSPORT_UDP)
        return datagramReady_.Get();
    return socket_ ? socket_.Get() : -1;
}

int Connection::Connect(Clock::time_point deadline, std::stop_token stop)
{
    const auto& cfg = engine_.GetConfig();
    // A non-blocking connect bounded by `deadline`. It returns 0, an errno, ETIMEDOUT or kStopped,
    // and `s` closes the socket on every failure.
    Fd s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!s)
        return errno;
    const int on = 1;
    ::setsockopt(s.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A nonzero local address fixes the source address; port 0 lets the kernel pick the port.
    if (cfg.localAddress != 0) {
        const auto local = MakeAddress(cfg.localAddress, 0);
        if (::bind(s.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
            return errno;
    }
    const auto peer = MakeAddress(Destination(address_), cfg.controllerPort);
    if (::connect(s.Get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS)
            return errno;
        switch (WaitFor(s.Get(), POLLOUT, deadline, stop)) {
        case Wake::Stopped: return kStopped;
        case Wake::Timeout: return ETIMEDOUT;
        case Wake::Ready: break;
        }
        // After POLLOUT, SO_ERROR holds the connect's outcome, since a failed connect also makes
        // the socket writable.
        int soErr = 0;
        socklen_t len = sizeof soErr;
        if (::getsockopt(s.Get(), SOL_SOCKET, SO_ERROR, &soErr, &len) != 0)
            return errno;
        if (soErr != 0)
            return soErr;
    }
    socket_ = std::move(s);
    // Keeps partial frames from an earlier socket from joining bytes from the new one.
    assembler_.Reset();
    return 0;
}

void Connection::CloseTcp()
{
    if (transport_ == KQP_TRANSPORT_TCP) {
        socket_.Reset();
        assembler_.Reset();
    }
}

bool Connection::SendFrame(const PacketNode& packet, Clock::time_point deadline, std::stop_token stop)
{
    // Returns false when no frame can be built, a send fails, or TCP's wait for buffer space times
    // out or is stopped.
    const std::size_t len = BuildFrame(packet, sendBuffer_);
    if (len == 0)
        return false;
    if (transport_ == KQP_TRANSPORT_UDP) {
        const int err = engine_.Udp()->SendTo(Destination(address_), engine_.GetConfig().controllerPort,
                                              std::span<const std::uint8_t>(sendBuffer_.data(), len));
        if (err != 0) {
            engine_.SetLastError(err);
            return false;
        }
        return true;
    }
    std::size_t sent = 0;
    // Loops because send may take only part of the frame. MSG_NOSIGNAL makes a closed peer give
    // EPIPE instead of raising SIGPIPE.
    while (sent < len) {
        const ssize_t n = ::send(socket_.Get(), sendBuffer_.data() + sent, len - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            if (WaitFor(socket_.Get(), POLLOUT, deadline, stop) != Wake::Ready)
                return false;
        } else if (n < 0 && errno != EINTR) {
            engine_.SetLastError(errno);
            return false;
        }
    }
    return true;
}

void Connection::DrainWake()
{
    std::uint64_t v;
    // Reading resets the eventfd's counter. The descriptor is non-blocking, so the loop ends at
    // EAGAIN.
    while (::read(wake_.Get(), &v, sizeof v) > 0) {
    }
}

void Connection::DropDatagrams()
{
    std::uint64_t v;
    // Clears the signal before emptying `datagrams_`, so that a datagram pushed afterwards signals
    // again.
    [[maybe_unused]] auto n = ::read(datagramReady_.Get(), &v, sizeof v);
    std::size_t dropped = 0;
    {
        std::lock_guard lk(engine_.Lock());
        dropped = datagrams_.size();
        datagrams_.clear();
    }
    if (dropped > 0)
        engine_.CountStrays(dropped);
}

Connection::Wake Connection::WaitFor(int fd, short events, Clock::time_point deadline, std::stop_token stop,
                                     bool wakeIsReady)
{
    // Waits on `fd` until `deadline`, or only on the wake eventfd when `fd` is below 0. A wake
    // write ends the wait only when `wakeIsReady` is set. Otherwise it is drained and the wait
    // goes on, so an Enqueue never cuts a reply wait short. Any ppoll error other than EINTR is
    // recorded and returned as Timeout.
    for (;;) {
        if (stop.stop_requested())
            return Wake::Stopped;
        const auto now = Clock::now();
        if (now >= deadline)
            return Wake::Timeout;
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
        // Splits the remaining time into seconds and nanoseconds: 1.5 s gives 1 s and 500000000
        // ns.
        timespec ts{static_cast<time_t>(left.count() / 1'000'000'000), static_cast<long>(left.count() % 1'000'000'000)};
        pollfd fds[2] = {{wake_.Get(), POLLIN, 0}, {fd, events, 0}};
        const int rc = ::ppoll(fds, fd >= 0 ? 2 : 1, &ts, nullptr);
        if (stop.stop_requested())
            return Wake::Stopped;
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            engine_.SetLastError(errno);
            return Wake::Timeout;
        }
        if (fds[0].revents & POLLIN) {
            DrainWake();
            if (wakeIsReady)
                return Wake::Ready;
        }
        if (fd >= 0 && fds[1].revents)
            return Wake::Ready;
    }
}

bool Connection::Sleep(Clock::duration d, std::stop_token stop)
{
    // False only on a stop; reaching the end of the pause counts as success.
    return WaitFor(-1, 0, Clock::now() + d, stop) != Wake::Stopped;
}

bool Connection::SleepUntilOnTime(Clock::time_point deadline, std::stop_token stop)
{
    // A timed wait ends when the kernel next runs this thread, tens to
    // hundreds of microseconds late: 2-4 % of a 10 ms pause between transfer
    // frames. Waking early by the lateness seen lately and watching the
    // clock for the rest keeps the pause at its length, for about that
    // lateness of one core's time per pause.
    constexpr Clock::duration kMostEarly = std::chrono::microseconds(500);
    // For example, with `wakeLateness_` at 80 µs, the timed wait ends 80 µs before the deadline
    // and the spin below covers the rest.
    const auto wakeAt = deadline - wakeLateness_;
    if (WaitFor(-1, 0, wakeAt, stop) == Wake::Stopped)
        return false;
    // Clamped to 0..500 µs so that one very late wake cannot make later waits end far too early.
    const auto late = std::clamp<Clock::duration>(Clock::now() - wakeAt, Clock::duration::zero(), kMostEarly);
    // Follows a later wake at once and an earlier one slowly, so that a wait
    // rarely ends past its deadline.
    wakeLateness_ = late > wakeLateness_ ? late : wakeLateness_ - (wakeLateness_ - late) / 8;
    // Spins on the clock, checking for a stop, until the deadline itself.
    while (Clock::now() < deadline) {
        if (stop.stop_requested())
            return false;
    }
    return true;
}

// ------------------------------------------------------------------ worker

void Connection::Run(std::stop_token stop)
{
    // Transfers pause 10 ms between frames; keep the kernel from stretching those waits.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // Each turn does one thing: it turns a queued file command into a transfer when none is
    // running, exchanges the head packet, or idles.
    while (!stop.stop_requested() && !retired_.load()) {
        std::unique_ptr<PacketNode> request;
        // `head` stays in `queue_` throughout Exchange; only TakeHead or a phase replacement
        // removes it.
        PacketNode* head = nullptr;
        {
            std::lock_guard lk(engine_.Lock());
            if (!transfer_ && !queue_.empty() && IsFileCommand(queue_.front()->command)) {
                request = std::move(queue_.front());
                queue_.pop_front();
                transferRunning_ = true;  // keeps the connection active while the transfer is set up
            } else if (!queue_.empty()) {
                head = queue_.front().get();
            }
        }
        if (request)
            StartTransfer(*request, stop);
        else if (head)
            Exchange(*head, stop);
        else
            Idle(stop);
    }
    // Set once the loop has ended, so that the thread's end can be observed.
    ended_.store(true);
}

void Connection::Idle(std::stop_token stop)
{
    const int fd = ArrivalFd();
    // A wake write counts as Ready here, so that a new request ends the idle wait at once. With
    // `fd` below 0 there is nothing to read.
    if (WaitFor(fd, POLLIN, Clock::now() + kIdleWait, stop, true) != Wake::Ready || fd < 0)
        return;
    if (transport_ == KQP_TRANSPORT_UDP) {
        DropDatagrams();
        return;
    }
    // Nothing is waiting for these bytes: drop them; a closed TCP peer is
    // noticed here so that the next request connects anew.
    const ssize_t n = ::recv(fd, receiveBuffer_.data(), receiveBuffer_.size(), MSG_DONTWAIT);
    if (transport_ == KQP_TRANSPORT_TCP) {
        // `n` is 0 when the peer closes. EAGAIN means a wake write, not data, ended the wait.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            CloseTcp();
        else
            assembler_.Reset();
    }
}

void Connection::StartTransfer(const PacketNode& request, std::stop_token stop)
{
    // If opening fails, the request is already off the queue and is answered with WM_KQP_ERROR. On
    // success, the first phase packet goes to the queue's front, where Exchange sends it next.
    auto opened = Transfer::Open(request);
    if (const int* err = std::get_if<int>(&opened)) {
        engine_.SetLastError(*err);
        {
            std::lock_guard lk(engine_.Lock());
            transferRunning_ = false;
        }
        // Free before the error is delivered; a connection given away
        // meanwhile is retired, which lets this notification finish.
        engine_.Notify(request.window, WM_KQP_ERROR, static_cast<std::uintptr_t>(*err), request.tag, stop);
        return;
    }
    transfer_.emplace(std::move(std::get<Transfer>(opened)));
    auto first = std::make_unique<PacketNode>(transfer_->PhasePacket());
    std::lock_guard lk(engine_.Lock());
    queue_.push_front(std::move(first));
}

std::unique_ptr<PacketNode> Connection::TakeHead()
{
    // Ends any transfer and removes the finished packet. The caller notifies its window after the
    // lock is released.
    transfer_.reset();
    std::lock_guard lk(engine_.Lock());
    transferRunning_ = false;
    std::unique_ptr<PacketNode> head;
    if (!queue_.empty()) {
        head = std::move(queue_.front());
        queue_.pop_front();
    }
    return head;
}

void Connection::GiveUp(PacketNode& head, std::stop_token stop)
{
    // Answers the head request with KQP_STATUS_NO_ANSWER. It drops the TCP socket so that the next
    // request connects anew. `head` must be the queue's front, because TakeHead removes whatever
    // is there.
    KQP_Reply reply{};
    reply.address = head.address;
    reply.command = head.command;
    reply.status = KQP_STATUS_NO_ANSWER;
    CloseTcp();
    const auto done = TakeHead();
    engine_.NotifyReply(done->window, reply, done->tag, stop);
}

// Sends the head packet and waits for its reply. UDP: up to one send per
// step of the ladder, each wait measured from its send. TCP: one send; the
// whole request, connecting included, is bounded by the TCP time-out. Frames
// that are not the reply never extend a wait.
void Connection::Exchange(PacketNode& head, std::stop_token stop)
{
    const auto& cfg = engine_.GetConfig();
    const bool tcp = transport_ == KQP_TRANSPORT_TCP;
    // UDP's first wait is the ladder's first step. For TCP this one deadline also bounds
    // connecting and every reconnect.
    auto deadline = Clock::now() + (tcp ? cfg.tcpTimeout : cfg.udpLadder[0]);
    std::size_t sends = 0;
    bool needSend = true;
    bool connectErrorReported = false;
    if (!tcp)
        DropDatagrams();  // arrived before this request went out: not its answer

    for (;;) {
        if (stop.stop_requested())
            return;
        if (needSend) {
            if (tcp && !socket_) {
                const int err = Connect(deadline, stop);
                if (err == kStopped)
                    return;
                if (err != 0) {
                    engine_.SetLastError(err);
                    if (Clock::now() >= deadline) {
                        GiveUp(head, stop);
                        return;
                    }
                    // Report the first failure only; then retry after a pause
                    // until the request's time is up.
                    if (!connectErrorReported) {
                        connectErrorReported = true;
                        engine_.Notify(head.window, WM_KQP_ERROR, static_cast<std::uintptr_t>(err), head.tag, stop);
                    }
                    // Never sleeps past the deadline: with 300 ms left and a 1000 ms pause, it
                    // sleeps 300 ms.
                    const auto pause = std::min<Clock::duration>(cfg.reconnectPause, deadline - Clock::now());
                    if (!Sleep(pause, stop))
                        return;
                    continue;
                }
            }
            const bool ok = SendFrame(head, deadline, stop);
            if (stop.stop_requested())
                return;
            // A failed UDP send is not retried here. The wait below times out, and the ladder
            // sends again.
            if (!ok && tcp) {
                CloseTcp();
                if (!Sleep(std::min<Clock::duration>(cfg.reconnectPause, deadline - Clock::now()), stop))
                    return;
                if (Clock::now() >= deadline) {
                    GiveUp(head, stop);
                    return;
                }
                continue;
            }
            ++sends;
            needSend = false;
            // Each UDP wait counts from its own send. The second send waits `udpLadder[1]`, 1020
            // ms by default.
            if (!tcp)
                deadline = Clock::now() + cfg.udpLadder[sends - 1];
        }

        switch (WaitFor(ArrivalFd(), POLLIN, deadline, stop)) {
        case Wake::Stopped: return;
        case Wake::Timeout:
            // The request is given up after the last ladder step times out on UDP, or after any
            // TCP time-out.
            if (!tcp && sends < cfg.udpLadder.size()) {
                needSend = true;
                continue;
            }
            GiveUp(head, stop);
            return;
        case Wake::Ready: break;
        }

        switch (Receive(head, stop)) {
        case Step::Done: return;
        case Step::Continue: break;
        case Step::Reconnect:
            // The controller closed the connection: connect again and resend
            // after a pause, still within the request's time.
            if (!Sleep(std::min<Clock::duration>(cfg.reconnectPause, deadline - Clock::now()), stop))
                return;
            if (Clock::now() >= deadline) {
                GiveUp(head, stop);
                return;
            }
            needSend = true;
            break;
        }
    }
}

Connection::Step Connection::ReceiveDatagrams(PacketNode& head, std::stop_token stop)
{
    // Clear the signal before taking the datagrams, so that one pushed
    // meanwhile signals again.
    std::uint64_t v;
    [[maybe_unused]] auto n = ::read(datagramReady_.Get(), &v, sizeof v);
    std::deque<Datagram> arrived;
    {
        std::lock_guard lk(engine_.Lock());
        arrived.swap(datagrams_);
    }
    for (std::size_t i = 0; i < arrived.size(); ++i) {
        // Records each datagram's own arrival time, from which a transfer's pause is measured.
        arrived_ = arrived[i].arrived;
        if (HandleFrame(head, arrived[i].sender, arrived[i].bytes, stop) == Step::Done) {
            // What came with the answer belongs to no later request.
            if (const auto rest = arrived.size() - i - 1)
                engine_.CountStrays(rest);
            return Step::Done;
        }
    }
    return Step::Continue;
}

Connection::Step Connection::Receive(PacketNode& head, std::stop_token stop)
{
    if (transport_ == KQP_TRANSPORT_UDP)
        return ReceiveDatagrams(head, stop);
    // TCP uses the time of the read as the arrival time.
    arrived_ = Clock::now();
    // The wait may have ended on a wake write without data; EAGAIN then just resumes waiting.
    const ssize_t n = ::recv(socket_.Get(), receiveBuffer_.data(), receiveBuffer_.size(), MSG_DONTWAIT);
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR)
            return Step::Continue;
        const int err = errno;
        engine_.SetLastError(err);
        engine_.Notify(head.window, WM_KQP_ERROR, static_cast<std::uintptr_t>(err), head.tag, stop);
        if (transport_ == KQP_TRANSPORT_TCP) {
            CloseTcp();
            return Step::Reconnect;
        }
        return Step::Continue;
    }
    const auto bytes = std::span<const std::uint8_t>(receiveBuffer_.data(), static_cast<std::size_t>(n));
    if (n == 0) {
        CloseTcp();
        return Step::Reconnect;
    }
    assembler_.Append(bytes);
    // One read can hold several frames or part of one; the assembler keeps the remainder for the
    // next read.
    while (auto frame = assembler_.Next()) {
        if (HandleFrame(head, address_, *frame, stop) == Step::Done)
            return Step::Done;
    }
    return Step::Continue;
}

Connection::Step Connection::HandleFrame(PacketNode& head, std::uint32_t sender, std::span<const std::uint8_t> frame,
                                         std::stop_token stop)
{
    KQP_Reply reply{};
    // A frame that does not answer the head is skipped. On UDP it is counted as a stray.
    if (!MatchReply(head, sender, frame, reply)) {
        if (transport_ == KQP_TRANSPORT_UDP)
            engine_.CountStrays();
        return Step::Continue;
    }

    if (transfer_)
        return HandleTransferReply(head, reply, stop);

    // A search is never Done here. It ends at the ladder's last time-out, through GiveUp.
    if (reply.command == 17) {
        // The search gathers answers until the ladder ends; repeats carry the
        // MAC addresses found so far so that those controllers stay silent.
        RememberSearchAnswer(head, reply);
        engine_.NotifyReply(head.window, reply, head.tag, stop);
        return Step::Continue;
    }

    const auto done = TakeHead();
    engine_.NotifyReply(done->window, reply, done->tag, stop);
    return Step::Done;
}

Connection::Step Connection::HandleTransferReply(PacketNode& head, KQP_Reply& reply, std::stop_token stop)
{
    // The pause before the next frame runs from the acknowledgement's arrival.
    const auto acknowledged = std::min(arrived_, Clock::now());
    // Acknowledge sorts the frame. An ignored frame changes nothing. An ended transfer finishes
    // the request. Otherwise the window is told the progress, and the next phase packet replaces
    // the front.
    const auto outcome = transfer_->Acknowledge(static_cast<std::uint8_t>(reply.command), reply.status, reply.word2);
    if (outcome.ignored) {
        if (transport_ == KQP_TRANSPORT_UDP)
            engine_.CountStrays();
        return Step::Continue;
    }
    reply.status = outcome.status;
    if (outcome.ended) {
        const auto done = TakeHead();
        engine_.NotifyReply(done->window, reply, done->tag, stop);
        return Step::Done;
    }
    engine_.NotifyReply(head.window, reply, head.tag, stop);

    // When the controller is busy, the TCP socket is dropped and the whole busy wait passes before
    // the next phase packet.
    if (outcome.busy) {
        CloseTcp();
        if (!Sleep(engine_.GetConfig().controllerBusyWait, stop))
            return Step::Done;
    } else if (!SleepUntilOnTime(acknowledged + engine_.GetConfig().phasePause, stop)) {
        return Step::Done;
    }
    auto next = std::make_unique<PacketNode>(transfer_->PhasePacket());
    std::lock_guard lk(engine_.Lock());
    queue_.front() = std::move(next);  // replaces the acknowledged phase packet
    // Returns Done while the transfer goes on, so that Exchange returns and Run sends the new
    // front with a fresh deadline. `head` itself has been replaced at this point.
    return Step::Done;
}

} // namespace lanpost
