// lanpost settings for tests against the Ethernet simulator: every address and
// port on the simulator's loopback block, with short waits so failures show
// quickly.
#pragma once

#include "tests/sim/ethernet/EthernetSim.h"
#include "lanpost/Engine.h"

#include <chrono>

namespace testsupport {

inline lanpost::Config LoopbackConfig(const sim::EthernetSim& net)
{
    using namespace std::chrono_literals;
    lanpost::Config c;
    c.broadcastAddress = net.BroadcastAddress();
    c.localAddress = net.ClientAddress();
    c.controllerPort = net.Port();
    c.localUdpPort = 0;
    c.dispatcherTurn = 2ms;
    c.tcpTimeout = 3000ms;
    c.udpLadder = {300ms, 300ms, 300ms, 300ms, 300ms};
    c.phasePause = 1ms;
    c.controllerBusyWait = 100ms;
    c.reconnectPause = 50ms;
    return c;
}

}  // namespace testsupport
