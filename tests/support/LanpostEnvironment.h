// Pointing the lanpost library's next start-up at the Ethernet simulator
// through its environment overrides, so its broadcasts and connections stay
// on the simulator's loopback block.
#pragma once

#include "tests/sim/ethernet/EthernetSim.h"

#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace testsupport {

// An IPv4 address held in network order, written as dotted numbers.
inline std::string Dotted(std::uint32_t networkOrder)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{networkOrder};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// Broadcast target, local address and controller port from `net`, an
// ephemeral local UDP port, and lanpost's waits scaled by `timeScale`.
inline void PointLanpostAt(const sim::EthernetSim& net, const char* timeScale)
{
    ::setenv("LANPOST_BROADCAST_ADDR", Dotted(net.BroadcastAddress()).c_str(), 1);
    ::setenv("LANPOST_LOCAL_ADDR", Dotted(net.ClientAddress()).c_str(), 1);
    ::setenv("LANPOST_CONTROLLER_PORT", std::to_string(net.Port()).c_str(), 1);
    ::setenv("LANPOST_LOCAL_UDP_PORT", "0", 1);
    ::setenv("LANPOST_TIME_SCALE", timeScale, 1);
}

// Undoes PointLanpostAt for the tests that follow; the broadcast target stays
// on loopback, so no later start-up can broadcast beyond this machine.
inline void ResetLanpostEnvironment()
{
    ::setenv("LANPOST_BROADCAST_ADDR", "127.0.0.1", 1);
    ::unsetenv("LANPOST_LOCAL_ADDR");
    ::unsetenv("LANPOST_CONTROLLER_PORT");
    ::unsetenv("LANPOST_LOCAL_UDP_PORT");
    ::unsetenv("LANPOST_TIME_SCALE");
}

}  // namespace testsupport
