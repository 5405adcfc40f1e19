// Runs simulated controllers on loopback for a while and prints how to point
// lanpost (or Tavrel) at them.
//   sim_ethernet_runner [controllers=3] [seconds=600] [slow=0]
// With `slow` milliseconds, every answer goes out that late (slow controllers).
#include "tests/sim/ethernet/EthernetSim.h"

#include <arpa/inet.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    // Non-numeric arguments read as 0 through atoi and are then clamped, so a bad count becomes 1
    // controller.
    const int count = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 200) : 3;
    const int seconds = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 86400) : 600;
    sim::EthernetSim net(count);
    const int slow = argc > 3 ? std::clamp(std::atoi(argv[3]), 0, 2000) : 0;
    // Only the first chunk is delayed, but delays add up, so every later chunk moves back by the
    // same amount. An empty answer, such as a search that already lists the controller, stays
    // silent.
    if (slow > 0)
        for (int i = 0; i < count; ++i)
            net.SetResponder(i, [slow](const sim::Received& request, int index, sim::EthernetSim& s) {
                std::vector<sim::Output> out = s.DefaultReply(request, index);
                if (!out.empty())
                    out.front().delay += std::chrono::milliseconds(slow);
                return out;
            });
    auto text = [](std::uint32_t a) {
        char buf[INET_ADDRSTRLEN];
        in_addr in{a};
        return std::string(::inet_ntop(AF_INET, &in, buf, sizeof buf));
    };
    // Prints shell export lines for the client: the relay as broadcast address, a free loopback
    // address as local address, and the shared port.
    std::printf("export LANPOST_BROADCAST_ADDR=%s\n", text(net.BroadcastAddress()).c_str());
    std::printf("export LANPOST_LOCAL_ADDR=%s\n", text(net.ClientAddress()).c_str());
    std::printf("export LANPOST_CONTROLLER_PORT=%u\n", net.Port());
    std::printf("export LANPOST_LOCAL_UDP_PORT=0\n");
    for (int i = 0; i < count; ++i) {
        const auto mac = net.Mac(i);
        std::printf("# controller %d: %s  %02X-%02X-%02X-%02X-%02X-%02X\n", i, net.AddressText(i).c_str(), mac[0],
                    mac[1], mac[2], mac[3], mac[4], mac[5]);
    }
    // Flushed so that a reader on a pipe sees the settings before the long sleep.
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // After the run, reports each controller's frame count to stderr.
    for (int i = 0; i < count; ++i)
        std::fprintf(stderr, "controller %d received %zu frames\n", i, net.ReceivedBy(i).size());
    return 0;
}
