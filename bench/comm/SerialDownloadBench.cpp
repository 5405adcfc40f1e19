// A 1 MB display image downloaded over a pseudo-terminal to the simulated
// controller at the default packet size. host_us_per_packet is the whole cycle
// per packet; host_turnaround_us is the part after the simulator's answer was
// written (reading it, the engine, the worker hand-off, writing the next
// request, and the pty both ways). wire_s_at_57600 is what an 8N1 line at
// 57600 bit/s would take for the same frames.
#include "comm/NCommBox.h"
#include "tests/sim/serial/SerialControllerSim.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kImageSize = 1 << 20;
constexpr int kPacketData = 1000;  // default PacketSize 1020 less 20

void BM_DownloadOneMegabyte(benchmark::State& state)
{
    SerialControllerSim sim;
    if (!sim.Ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    QSerialPort port;
    NCommBox box(&port);
    box.SetPort(sim.SlavePath());
    box.SetBaudrate(57600);
    box.SetPacketSource([] { return kPacketData; });
    if (!box.SetActive(true)) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    QByteArray image(kImageSize, 0);
    for (int i = 0; i < kImageSize; ++i)
        image[i] = char(i * 17);

    QEventLoop loop;
    bool failed = false;
    box.OnMainReport = [&](const QString& text, TColor color) {
        if (color == clReportRed)
            failed = true;
        if (color == clReportOrange || color == clReportRed)
            loop.quit();
        (void)text;
    };
    std::int64_t packets = 0;
    sim.ResetTurnaround();
    for (auto _ : state) {
        const int count = box.SendFile(image);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        if (failed || sim.Image() != image) {
            state.SkipWithError("transfer failed");
            return;
        }
        packets += count + 2;  // start, head and data packets
    }
    const double frameBytes = kPacketData + 20;  // a full data request
    const double replyBytes = 15;                // its acknowledgement
    const double wireSecondsPerPacket = (frameBytes + replyBytes) * 10 / 57600.0;  // 8N1: 10 bits a byte
    const double perImagePackets = double(packets) / double(state.iterations());
    state.counters["packets"] = perImagePackets;
    state.counters["host_us_per_packet"] =
        benchmark::Counter(double(packets), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // From the end of each acknowledgement's write to the whole next request
    // at the simulator: what the host adds per packet.
    state.counters["host_turnaround_us"] = sim.MeanTurnaroundMicros();
    state.counters["wire_s_at_57600"] = wireSecondsPerPacket * perImagePackets;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kImageSize);
}

BENCHMARK(BM_DownloadOneMegabyte)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
