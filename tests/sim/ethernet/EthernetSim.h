// Simulated controllers on loopback speaking the Ethernet protocol.
//
// Each controller has its own address 127.A.B.(i+1), its own MAC address, a
// UDP socket and a TCP listener on one shared port. A relay socket on
// 127.A.B.255 stands in for the local broadcast: a datagram sent to it
// reaches every controller, and each answers from its own socket, as
// controllers on a real network do. Nothing here leaves 127.0.0.0/8.
//
// Every received frame is recorded. What a controller answers is decided by
// its responder; the default one answers like a healthy controller, and tests
// replace it to inject faults: silence, corrupt or partial frames, delays,
// frames split over several TCP sends or merged into one, error statuses.
#pragma once

#include "tests/sim/ethernet/SimFrame.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sim {

using namespace std::chrono_literals;

struct Received {
    bool tcp = false;
    bool broadcast = false;  // came through the broadcast relay
    SimFrame frame;
    std::chrono::steady_clock::time_point when;
};

// One chunk the controller writes: a datagram (UDP) or one send (TCP),
// written `delay` after the chunk before it (the first: after the request).
struct Output {
    std::vector<std::uint8_t> bytes;
    std::chrono::milliseconds delay{0};
};

class EthernetSim;
// Decides the answer of controller `index` to a received request.
using Responder = std::function<std::vector<Output>(const Received& request, int index, EthernetSim& sim)>;

class EthernetSim {
public:
    explicit EthernetSim(int controllers = 1);
    ~EthernetSim();
    EthernetSim(const EthernetSim&) = delete;
    EthernetSim& operator=(const EthernetSim&) = delete;

    int Count() const;
    std::uint16_t Port() const;                // the controllers' port, host order
    std::uint32_t Address(int index) const;    // network order
    std::uint32_t BroadcastAddress() const;    // the relay, network order
    std::uint32_t ClientAddress() const;       // a free loopback address for the client side
    std::string AddressText(int index) const;
    // The controller's MAC address in written order (the pairs of
    // "02-4B-51-..." from left to right), as the program shows it.
    std::array<std::uint8_t, 6> Mac(int index) const;
    // The same six bytes as the controller carries them in a scan answer
    // (and as a search repeat lists them): the last written pair first.
    std::array<std::uint8_t, 6> MacRecord(int index) const;

    std::vector<Received> ReceivedBy(int index) const;
    // Waits until controller `index` has received at least `count` frames.
    bool WaitForFrames(int index, std::size_t count, std::chrono::milliseconds timeout) const;
    void ClearReceived(int index);

    void SetResponder(int index, Responder responder);
    // Closes (or reopens) the controller's TCP listener: connections are refused.
    void RefuseTcp(int index, bool refuse);
    // Closes every accepted TCP connection of the controller.
    void DropTcpConnections(int index);
    int AcceptedConnections(int index) const;

    // The model of the head a controller that was sent no image yet answers
    // a read-back with: one with Ethernet.
    static constexpr std::uint8_t kDefaultModel = 3;

    // The answer of a healthy controller. A read-back (command 4) gets the
    // head of the last image received whole.
    std::vector<Output> DefaultReply(const Received& request, int index) const;
    static std::vector<std::uint8_t> Reply(const Received& request, std::uint16_t status,
                                           std::span<const std::uint8_t> data = {});

    // CPU time used by the simulator's thread so far.
    std::chrono::nanoseconds CpuTime() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace sim
