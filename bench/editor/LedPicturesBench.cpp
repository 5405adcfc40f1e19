// The LED pictures the editor redraws on zoom changes, selections and
// re-renders: the full-screen grid, the border ring and one region page.
#include "editor/core/LedPictures.h"

#include <benchmark/benchmark.h>

namespace {

// The largest screen of the widest model: 1536 x 32 LEDs.
constexpr int kW = 1536, kH = 32;

void BM_DrawGrid(benchmark::State& state)
{
    const int zoom = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(editor::DrawGrid(zoom, kW, kH));
}
BENCHMARK(BM_DrawGrid)->Arg(1)->Arg(2)->Arg(3);

void BM_DrawBorderOnGrid(benchmark::State& state)
{
    editor::BorderPattern p;
    p.length = 16;
    p.width = 4;
    p.twoColor = true;
    p.planes = QByteArray(2 * 4 * 2, char(0xA5));
    for (auto _ : state)
        benchmark::DoNotOptimize(editor::DrawBorderOnGrid(3, kW, kH, p));
}
BENCHMARK(BM_DrawBorderOnGrid);

void BM_DrawPagePicture(benchmark::State& state)
{
    const int zoom = int(state.range(0));
    const int x = 3, w = 509, h = 32;
    QByteArray page(int(editor::PageSize(x, w, h, true)), char(0x5A));
    for (auto _ : state)
        benchmark::DoNotOptimize(editor::DrawPagePicture(page, zoom, x, w, h, true));
}
BENCHMARK(BM_DrawPagePicture)->Arg(1)->Arg(3);

} // namespace
