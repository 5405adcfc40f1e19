// A 1 MB display image sent to a simulated controller over loopback with the
// normal pacing (10 ms after every acknowledgement). The floor is what the
// protocol itself costs: 10 ms per pause plus one round trip per frame, the
// round trip measured here on a plain socket against the same simulator.
#include "tests/lanpost/Fixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>

using namespace lanpost_test;
using sim::EthernetSim;

namespace {

constexpr std::size_t kImageSize = 1 << 20;

double ProcessCpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Mean round trip of a 1000-byte block frame and its acknowledgement over TCP.
std::chrono::duration<double> MeasureRoundTrip(const EthernetSim& net)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{AF_INET, 0, {net.ClientAddress()}, {}};
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in peer{AF_INET, htons(net.Port()), {net.Address(0)}, {}};
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        ::close(fd);
        return {};
    }
    const auto frame = sim::EncodeFrame(10, 0, 1, std::vector<std::uint8_t>(1000, 0x33));
    constexpr int kRounds = 200;
    std::uint8_t buf[64];
    const auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
        ::send(fd, frame.data(), frame.size(), 0);
        std::size_t got = 0;
        while (got < 12) {
            const auto n = ::recv(fd, buf + got, sizeof buf - got, 0);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
    }
    const auto took = Clock::now() - start;
    ::close(fd);
    return std::chrono::duration<double>(took) / kRounds;
}

void BM_ImageTransfer(benchmark::State& state)
{
    const auto transport = static_cast<std::uint32_t>(state.range(0));
    TempDir dir;
    const auto path = dir.Write("image.hs", Pattern(kImageSize));
    const std::size_t blocks = (kImageSize - 200 + 999) / 1000;
    const std::size_t frames = blocks + 3;  // announcement, head, blocks, end

    EthernetSim net(1);
    const auto rtt = MeasureRoundTrip(net);
    Recorder win;
    auto cfg = ConfigFor(net);
    const lanpost::Config normal;
    cfg.dispatcherTurn = normal.dispatcherTurn;
    cfg.phasePause = normal.phasePause;
    cfg.tcpTimeout = normal.tcpTimeout;
    cfg.udpLadder = normal.udpLadder;
    lanpost::Engine engine(cfg);
    engine.Startup(0);

    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const auto expected = win.Count() + frames;
        const double cpu0 = ProcessCpuSeconds();
        const auto sim0 = net.CpuTime();
        const auto start = Clock::now();
        Request{transport, 8, net.Address(0), win.Handle(), 1, PathData(path)}.PostTo(engine);
        if (!win.WaitForCount(expected, 120s)) {
            state.SkipWithError("transfer did not finish");
            break;
        }
        const std::chrono::duration<double> took = Clock::now() - start;
        wall = took.count();
        cpu = ProcessCpuSeconds() - cpu0 - std::chrono::duration<double>(net.CpuTime() - sim0).count();
        state.SetIterationTime(wall);
    }
    for (auto& n : win.Notes())
        if (n.msg != WM_KQP_REPLY || n.reply.status != 0)
            state.SkipWithError("a frame was not acknowledged");

    // The gaps between frames as the controller received them: each is the
    // pause, one round trip and whatever both sides add.
    std::vector<double> gapsUs;
    const auto received = net.ReceivedBy(0);
    for (std::size_t i = 1; i < received.size(); ++i)
        gapsUs.push_back(std::chrono::duration<double, std::micro>(received[i].when - received[i - 1].when).count());
    std::sort(gapsUs.begin(), gapsUs.end());
    if (!gapsUs.empty()) {
        const double expectedUs = 10'000.0 + rtt.count() * 1e6;
        const auto at = [&](double q) { return gapsUs[std::size_t(q * double(gapsUs.size() - 1))] - expectedUs; };
        state.counters["gap_over_p50_us"] = at(0.5);
        state.counters["gap_over_p90_us"] = at(0.9);
        state.counters["gap_over_max_us"] = at(1.0);
        // How much of the time over the floor the few long gaps account for.
        double longCount = 0, longOverMs = 0;
        for (const double g : gapsUs)
            if (g - expectedUs > 2'000.0) {
                ++longCount;
                longOverMs += (g - expectedUs) / 1000.0;
            }
        state.counters["long_gaps"] = longCount;
        state.counters["long_gaps_over_ms"] = longOverMs;
    }

    const double floor = double(frames - 1) * 0.010 + double(frames) * rtt.count();
    state.counters["blocks"] = double(blocks);
    state.counters["rtt_us"] = rtt.count() * 1e6;
    state.counters["floor_s"] = floor;
    state.counters["wall_s"] = wall;
    state.counters["over_floor_%"] = (wall / floor - 1.0) * 100.0;
    state.counters["lanpost_cpu_ms"] = cpu * 1e3;
}

// What the machine itself adds to a 10 ms pause: a plain thread sleeping to
// absolute deadlines 1,000 times, with the same timer slack as lanpost's
// worker. Read beside the transfer's gaps: where this shows long wake-ups
// too, the transfer's long gaps are the machine's, not the protocol's.
void BM_PlainPauseLateness(benchmark::State& state)
{
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::vector<double> lateUs;
    for (auto _ : state) {
        lateUs.clear();
        auto deadline = Clock::now();
        for (int i = 0; i < 1000; ++i) {
            deadline += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(deadline);
            const auto woke = Clock::now();
            lateUs.push_back(std::chrono::duration<double, std::micro>(woke - deadline).count());
            deadline = woke;
        }
    }
    std::sort(lateUs.begin(), lateUs.end());
    double longCount = 0, longOverMs = 0;
    for (const double l : lateUs)
        if (l > 2'000.0) {
            ++longCount;
            longOverMs += l / 1000.0;
        }
    state.counters["late_p50_us"] = lateUs[lateUs.size() / 2];
    state.counters["late_p90_us"] = lateUs[lateUs.size() * 9 / 10];
    state.counters["late_max_us"] = lateUs.back();
    state.counters["long_wakes"] = longCount;
    state.counters["long_wakes_late_ms"] = longOverMs;
}

} // namespace

BENCHMARK(BM_PlainPauseLateness)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ImageTransfer)
    ->Arg(KQP_TRANSPORT_TCP)
    ->Arg(KQP_TRANSPORT_UDP)
    ->ArgName("udp")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
