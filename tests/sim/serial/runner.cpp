// Runs one simulated serial controller on a pseudo-terminal for a while and
// prints the device path to type into Tavrel's communication settings.
//   sim_serial_runner [seconds=600] [rate=57600]
#include "tests/sim/serial/SerialControllerSim.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 86400) : 600;
    const int rate = argc > 2 ? std::atoi(argv[2]) : 57600;
    SerialControllerSim sim;
    if (!sim.Ok()) {
        std::fprintf(stderr, "no pseudo-terminal could be opened\n");
        return 1;
    }
    sim.SetRate(rate);
    std::printf("serial port: %s\n", sim.SlavePath().toLocal8Bit().constData());
    std::printf("bit rate: %d\n", rate);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::fprintf(stderr, "serial controller received %zu requests\n", sim.Requests().size());
    return 0;
}
