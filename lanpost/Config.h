// Where lanpost sends, which ports it uses, and how long it waits.
#pragma once

#include "lanpost/EthFrame.h"

#include <array>
#include <chrono>
#include <cstdint>

namespace lanpost {

using Millis = std::chrono::milliseconds;

struct Config {
    // Addresses are IPv4 in network byte order, ports in host order.
    std::uint32_t broadcastAddress = 0xFFFFFFFFu;  // target of requests to 255.255.255.255
    std::uint32_t localAddress = 0;                // INADDR_ANY
    std::uint16_t controllerPort = 6101;
    std::uint16_t localUdpPort = 6102;

    std::size_t maxTcpConnections = 20;
    std::size_t maxUdpConnections = 1;

    Millis dispatcherTurn{100};
    Millis tcpTimeout{9990};
    std::array<Millis, 5> udpLadder{Millis{1010}, Millis{1020}, Millis{2010}, Millis{2020}, Millis{3030}};
    Millis phasePause{10};          // between an acknowledgement and the next transfer frame
    Millis controllerBusyWait{3000}; // after status 9 on a firmware announcement
    Millis reconnectPause{1000};    // between TCP connection attempts

    // Every time-out and pause multiplied by `factor` (at least 1 ms each).
    Config Scaled(double factor) const;

    // The normal configuration, changed by the LANPOST_* environment variables
    // listed in lanpost.h.
    static Config FromEnvironment();
};

// Parses dotted IPv4 text into network byte order.
bool ParseIPv4(const char* text, std::uint32_t& out);

} // namespace lanpost
