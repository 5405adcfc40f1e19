// lanpost's one UDP socket. Every UDP connection sends through it, and its
// receiving thread hands each datagram to whoever the engine says it belongs
// to, so that answers of one controller never land in another's connection.
#pragma once

#include "lanpost/Config.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

namespace lanpost {

struct Datagram {
    std::uint32_t sender = 0;  // IPv4, network order
    std::uint16_t port = 0;    // host order
    std::vector<std::uint8_t> bytes;
    std::chrono::steady_clock::time_point arrived{};  // when the receiving thread read it
};

class UdpPort {
public:
    using Deliver = std::function<void(Datagram)>;

    // Binds the socket to the configured local address and port, or to a free
    // port when that one is taken (`bindError` then holds the reason), and
    // starts the receiving thread. Null with `err` set on failure.
    static std::unique_ptr<UdpPort> Open(const Config& config, Deliver deliver, int& err, int& bindError);
    ~UdpPort();  // stops and joins the receiving thread, then closes the socket
    UdpPort(const UdpPort&) = delete;
    UdpPort& operator=(const UdpPort&) = delete;

    // Sends one datagram; 0 or the errno of the failure.
    int SendTo(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> bytes) const;

private:
    explicit UdpPort(Deliver deliver);
    void Receive(std::stop_token stop);

    Deliver deliver_;
    int socket_ = -1;
    int wake_ = -1;  // eventfd: the thread is being stopped
    std::jthread receiver_;
};

} // namespace lanpost
