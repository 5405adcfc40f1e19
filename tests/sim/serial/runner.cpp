// Runs one simulated serial controller on a pseudo-terminal for a while and
// prints the device path to type into Tavrel's communication settings.
//   sim_serial_runner [seconds=600] [rate=57600] [slow=0] [zero-size-head=0]
// With `slow` milliseconds, every image packet is answered that late (a slow
// controller, to try a second send while one runs). With zero-size-head 1, a
// read-back is answered with a 200-byte "HS" head whose width and height are
// 0 (which no screen can take).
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
    const int slow = argc > 3 ? std::clamp(std::atoi(argv[3]), 0, 2000) : 0;
    if (slow > 0)
        sim.DelayReplies(11, std::chrono::milliseconds(slow));
    if (argc > 4 && std::atoi(argv[4]) == 1) {
        QByteArray head(200, '\0');
        head[0] = 'H';
        head[1] = 'S';
        head[2] = char(SerialControllerSim::kDefaultModel);
        sim.SetParameterHead(head);
    }
    std::printf("serial port: %s\n", sim.SlavePath().toLocal8Bit().constData());
    std::printf("bit rate: %d\n", rate);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::fprintf(stderr, "serial controller received %zu requests\n", sim.Requests().size());
    return 0;
}
