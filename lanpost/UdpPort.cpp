/*
 * Owns one nonblocking UDP socket with broadcast enabled, plus an eventfd used only for waking.
 * Open binds the socket and starts a thread that polls both descriptors, reads every waiting
 * datagram and hands each to the deliver function with its sender, port and arrival time. The
 * destructor requests a stop and writes the eventfd so the poll returns. It joins the thread and
 * only then closes the descriptors, so the thread never polls a closed one.
 */
#include "lanpost/UdpPort.h"

#include "lanpost/EthFrame.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace lanpost {

namespace {

sockaddr_in MakeAddress(std::uint32_t address, std::uint16_t port)
{
    // The address is stored as given, already in network order; only the port is converted with
    // htons.
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = address;
    sa.sin_port = htons(port);
    return sa;
}

} // namespace

UdpPort::UdpPort(Deliver deliver) : deliver_(std::move(deliver)) {}

std::unique_ptr<UdpPort> UdpPort::Open(const Config& config, Deliver deliver, int& err, int& bindError)
{
    std::unique_ptr<UdpPort> port(new UdpPort(std::move(deliver)));
    port->wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    port->socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Returning null destroys the port through the unique_ptr. The destructor closes only
    // descriptors that opened, since both fields start at -1, and stopping a jthread that never
    // started does nothing.
    if (port->wake_ < 0 || port->socket_ < 0) {
        err = errno;
        return nullptr;
    }
    const int on = 1;
    // Without SO_BROADCAST, the kernel refuses a sendto to 255.255.255.255.
    if (::setsockopt(port->socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        err = errno;
        return nullptr;
    }
    // No SO_REUSEADDR: a second program on the same port would share the
    // answers at random. When the port is taken, send from a free one;
    // controllers answer the sender's port.
    const auto local = MakeAddress(config.localAddress, config.localUdpPort);
    if (::bind(port->socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        bindError = errno;
        // Port 0 lets the kernel pick any free port. bindError keeps the first failure, and err
        // stays untouched when this second bind succeeds.
        const auto any = MakeAddress(config.localAddress, 0);
        if (::bind(port->socket_, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
            err = errno;
            return nullptr;
        }
    }
    try {
        // The thread holds a raw pointer, which stays valid because the destructor joins the
        // thread before the object is gone.
        port->receiver_ = std::jthread([p = port.get()](std::stop_token st) { p->Receive(st); });
    } catch (const std::system_error& e) {
        err = e.code().value();
        return nullptr;
    }
    return port;
}

UdpPort::~UdpPort()
{
    receiver_.request_stop();
    if (wake_ >= 0) {
        const std::uint64_t one = 1;
        // Poll waits with no time-out, so without this write the join would hang until the next
        // datagram arrived.
        [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
    }
    if (receiver_.joinable())
        receiver_.join();
    if (socket_ >= 0)
        ::close(socket_);
    if (wake_ >= 0)
        ::close(wake_);
}

int UdpPort::SendTo(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> bytes) const
{
    const auto peer = MakeAddress(address, port);
    if (::sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) < 0)
        return errno;
    return 0;
}

void UdpPort::Receive(std::stop_token stop)
{
    FrameBuffer buffer{};
    while (!stop.stop_requested()) {
        pollfd fds[2] = {{wake_, POLLIN, 0}, {socket_, POLLIN, 0}};
        // After EINTR, revents are still zero and the loop polls again; any other poll error ends
        // the thread with no report.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (stop.stop_requested())
            return;
        if (fds[1].revents & POLLERR) {
            // An ICMP error of an earlier send: not an answer; clear it.
            int soErr = 0;
            socklen_t errLen = sizeof soErr;
            ::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &soErr, &errLen);
        }
        if (!(fds[1].revents & POLLIN))
            continue;
        for (;;) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            // Reads until recvfrom fails with nothing left; each copy is trimmed to the n bytes
            // received.
            const ssize_t n = ::recvfrom(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0)
                break;  // drained
            deliver_(Datagram{from.sin_addr.s_addr, ntohs(from.sin_port),
                              std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + n),
                              std::chrono::steady_clock::now()});
        }
    }
}

} // namespace lanpost
