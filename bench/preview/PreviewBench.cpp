// Costs of the preview's hot paths: rebuilding the zoomed picture from the
// planes (once a millisecond while a preview runs), a whole transition, and
// one pass of a live clock region.
#include "display/preview/Effects.h"
#include "display/preview/PreviewBitmap.h"
#include "display/preview/RegionPlayer.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace preview;

static void BM_PaintPlanes(benchmark::State& state)
{
    const int w = 256, h = 64;
    const int zoom = int(state.range(0));
    // Each plane holds w / 8 * h bytes, 2,048 for 256 x 64. The fixed seed fills them the same way
    // on every run, so results can be compared.
    std::vector<std::uint8_t> red(std::size_t(w / 8 * h)), green(red.size());
    std::mt19937 rng(1);
    for (auto& b : red)
        b = std::uint8_t(rng());
    for (auto& b : green)
        b = std::uint8_t(rng());
    QImage bitmap;
    // The bitmap lives outside the loop, so every iteration paints into the same QImage. The zoom
    // argument, 1 or 3, picks the case.
    for (auto _ : state) {
        PaintPlanes(bitmap, red, green, w, h, true, zoom);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(BM_PaintPlanes)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

static void BM_WholeEffect(benchmark::State& state)
{
    const int code = int(state.range(0));
    RegionFrames f(3, 128, 32, true);
    std::mt19937 rng(2);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x) {
            f.SetBit(f.Red(Buf::Incoming), x, y, rng() & 1);
            f.SetBit(f.Green(Buf::Incoming), x, y, rng() & 1);
        }
    // The step count depends on the effect code and the 128 x 32 size. One iteration runs every
    // step of the transition, from 0 to n - 1.
    const int n = StepCount(code, 128, 32);
    for (auto _ : state) {
        for (int s = 0; s < n; ++s)
            RunStep(code, s, f);
        benchmark::DoNotOptimize(f.Red(Buf::Shown).data());
    }
    state.counters["steps"] = n;
}
BENCHMARK(BM_WholeEffect)->Arg(0)->Arg(1)->Arg(13)->Arg(19)->Arg(28)->Arg(32)->Arg(39)->Unit(benchmark::kMicrosecond);

static void BM_ClockPass(benchmark::State& state)
{
    QByteArray program(80, '\0');
    // The region's head and data are appended right after the 80-byte program, so their offset is
    // 80. That offset is written into the program and passed to the player.
    const std::uint32_t offset = 80;
    program[48 + 3] = char(offset);
    QByteArray head(40, '\0');
    head[1] = '3';
    head[7] = 64;
    head[9] = 64;
    QByteArray data(20, '\0');
    data[1] = 30;
    data[2] = 2;
    data[4] = 1;
    data += QByteArray(2 * 8 * 64, '\0');
    // The data length goes into bytes 34 and 35, high byte first: 20 + 1,024 = 1,044 gives 4 and
    // 20.
    head[34] = char(data.size() >> 8);
    head[35] = char(data.size() & 0xFF);
    program += head + data;
    PreviewParams params;
    params.twoColor = 1;
    params.width = 64;
    params.height = 64;
    params.program = program;
    ScreenPlanes planes(64, 64);
    RegionPlayer player(params, offset, planes);
    // Start runs once before the loop, so only Pass is timed.
    player.Start();
    for (auto _ : state)
        benchmark::DoNotOptimize(player.Pass());
}
BENCHMARK(BM_ClockPass)->Unit(benchmark::kMicrosecond);
