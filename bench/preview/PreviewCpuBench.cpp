// How much CPU a running preview costs. Plays a busy program in the real
// preview window (offscreen unless a platform is chosen) for a while and
// prints the process's CPU time over the wall time as a share of one core:
// a 512 x 128 two-colour screen at zoom 1, 2 and 3 with two texts moving left at
// speed 0, a time, a clock and a count-down region, and a classic border of
// style 13 running at speed 0.
//
// Then the same for pages whose changes are scattered: a text region over the
// whole screen showing a new page every 15 ms, each differing from the one
// before in 5 % (and then 10 %) of its bytes, at random places.
//
// It then runs a classic border of style 13 at speed 0 on its own and
// prints how many LED steps a second it makes.
//
//   preview_cpu_bench [seconds]      (default 10, for each measurement)
#include "display/preview/BorderPlayers.h"
#include "display/preview/LiveRegions.h"
#include "display/preview/PreviewThreads.h"
#include "display/widgets/preview/TNPreviewForm.h"
#include "tests/preview/ProgramBlock.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

using namespace preview;
using previewtest::Put16;
using previewtest::Put32;
using namespace std::chrono_literals;

namespace {

constexpr int kScreenW = 512;
constexpr int kScreenH = 128;

// Frames of a region whose x is a multiple of 8, red and green planes.
QByteArray Frames(int w, int h, int count, std::mt19937& rng)
{
    QByteArray b(w / 8 * h * 2 * count, '\0');
    for (auto& c : b)
        c = char(rng() & rng());
    return b;
}

QByteArray LiveHead(std::initializer_list<int> bytes)
{
    QByteArray h(20, '\0');
    int i = 0;
    for (const int v : bytes)
        h[i++] = char(v);
    return h;
}

QByteArray BusyProgram()
{
    std::mt19937 rng(5);
    QByteArray head(80, '\0');
    head[0] = 1;      // classic border
    head[19] = 13;    // half the ring running
    Put16(head, 20, 0);
    head[22] = 0;
    head[23] = 2;     // red and green

    QByteArray countHead = LiveHead({15, 1, 0, 1});
    Put32(countHead, 4, std::uint32_t(LocalSeconds(QDateTime::currentDateTime()) + 100 * 86400 + 3723));
    Put16(countHead, 8, 0xFFFF);
    Put16(countHead, 10, 0xFFFF);
    countHead[12] = 2;

    const QByteArray clockHead = [] {
        QByteArray h = LiveHead({0, 28, 2, 0, 1, 1, 0, 2});
        return h;
    }();

    // Every region plays at speed 0 and is never cleared.
    const auto region = [](char kind, int x, int y, int w, int h, int effect, QByteArray data) {
        return previewtest::RegionSpec{kind, x, y, w, h, effect, 0, 201, 0, 0, std::move(data)};
    };
    previewtest::ProgramSpec program;
    program.head = head;
    program.regions = {
        region('0', 8, 8, 240, 32, 202, Frames(240, 32, 2, rng)),
        region('0', 264, 8, 240, 32, 202, Frames(240, 32, 2, rng)),
        region('2', 8, 48, 240, 24, 0, LiveHead({0, 1, 2, 0, 1, 0, 0, 1, 2, 0})),
        region('3', 264, 48, 64, 64, 0, clockHead + Frames(64, 64, 1, rng)),
        region('4', 336, 48, 168, 24, 0, countHead + QByteArray(168 / 8 * 24 * 2, '\0')),
    };
    return previewtest::BuildProgram(std::move(program));
}

// Pages over the whole screen, each differing from the one before in
// `percent` % of its bytes.
QByteArray ScatteredProgram(int percent)
{
    std::mt19937 rng(7);
    constexpr int kPages = 32;
    const int frameBytes = kScreenW / 8 * kScreenH * 2;
    QByteArray page(frameBytes, '\0');
    for (auto& c : page)
        c = char(rng());
    QByteArray frames;
    for (int i = 0; i < kPages; ++i) {
        for (int n = 0; n < frameBytes * percent / 100; ++n)
            page[int(rng() % std::uint32_t(frameBytes))] ^= char(1 + rng() % 255);
        frames += page;
    }
    previewtest::ProgramSpec program;
    program.head[23] = 2;   // red and green
    program.regions = {previewtest::RegionSpec{'0', 0, 0, kScreenW, kScreenH, 0, 15, 201, 0, 0, frames}};
    return previewtest::BuildProgram(std::move(program));
}

double ProcessCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Where the lit half of the ring starts: the first lit ring bit after an
// unlit one.
int RunStart(const ClassicBorder& ring, ScreenPlanes& planes)
{
    const int n = ring.RingLength();
    std::vector<bool> lit(static_cast<std::size_t>(n));
    planes.Modify([&](PlaneBits& red, PlaneBits&) {
        for (int p = 0; p < n; ++p) {
            int x = 0, y = 0;
            ring.RingLed(p, x, y);
            lit[std::size_t(p)] = red.Get(x, y);
        }
    });
    for (int p = 0; p < n; ++p)
        if (lit[std::size_t(p)] && !lit[std::size_t((p + n - 1) % n)])
            return p;
    return 0;
}

// Steps a second of a running classic border of style 13 at speed 0,
// sampled often enough that no sample misses a whole turn of the ring.
double BorderStepsPerSecond(double seconds)
{
    BorderParams p;
    p.kind = kBorderClassic;
    p.classicStyle = 13;
    p.classicSpeed = 0;
    p.screenW = kScreenW;
    p.screenH = kScreenH;
    ScreenPlanes mapPlanes(kScreenW, kScreenH);
    const ClassicBorder ring(p, mapPlanes);
    ScreenPlanes planes(kScreenW, kScreenH);
    NBdrThread thread(p, planes);
    std::this_thread::sleep_for(50ms);
    const int n = ring.RingLength();
    long long steps = 0;
    int last = RunStart(ring, planes);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < qint64(seconds * 1000)) {
        std::this_thread::sleep_for(10ms);
        const int now = RunStart(ring, planes);
        steps += (now - last + n) % n;
        last = now;
    }
    const double elapsed = double(t.nsecsElapsed()) / 1e9;
    thread.PostStop();
    thread.Join();
    return double(steps) / elapsed;
}

// The process's CPU share of one core while the preview window plays
// `program` for `seconds`.
double PreviewCpuShare(QApplication& app, QByteArray program, double seconds, int zoom = 3)
{
    auto params = std::make_shared<PreviewParams>();
    params->twoColor = 1;
    params->zoom = zoom;
    params->width = kScreenW;
    params->height = kScreenH;
    params->program = std::move(program);

    TNPreviewForm form;
    form.StartPreview(params);
    form.show();

    double cpu0 = 0;
    QElapsedTimer wall;
    // Let the window settle for half a second, then measure.
    QTimer::singleShot(500, [&] {
        cpu0 = ProcessCpuSeconds();
        wall.start();
        QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &app, [&] { app.quit(); });
    });
    app.exec();
    const double cpu = ProcessCpuSeconds() - cpu0;
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    form.StopPreview();
    form.close();
    return 100.0 * cpu / elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;

    for (const int zoom : {1, 2, 3})
        std::printf("preview %dx%d zoom %d, two texts at speed 0, time, clock, count-down, classic border 13 at speed "
                    "0: %.1f %% of one core\n",
                    kScreenW, kScreenH, zoom, PreviewCpuShare(app, BusyProgram(), seconds, zoom));
    for (const int percent : {5, 10})
        std::printf("preview %dx%d zoom 3, a new page every 15 ms differing in %d %% of its bytes: %.1f %% of one core\n",
                    kScreenW, kScreenH, percent, PreviewCpuShare(app, ScatteredProgram(percent), seconds));
    std::printf("classic border style 13 at speed 0: %.0f LED steps a second\n", BorderStepsPerSecond(3.0));
    return 0;
}
