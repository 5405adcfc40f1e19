// The editor redraws its grid picture on every resize and paints one cell per
// pointer move; both must stay far below a frame even on the largest pattern
// (64 x 16 LEDs, a 1152 x 288 picture).
#include "display/borderedit/CustomBorderEditor.h"

#include <benchmark/benchmark.h>

using namespace borderedit;

static void BM_DrawGrid(benchmark::State& state)
{
    const int length = int(state.range(0));
    const int width = int(state.range(1));
    QImage picture(length, width, QImage::Format_RGB32);
    picture.fill(QColor(255, 255, 0));
    for (auto _ : state) {
        QImage grid = DrawGrid(&picture, length, width);
        benchmark::DoNotOptimize(grid.constBits());
    }
}
BENCHMARK(BM_DrawGrid)->Args({32, 4})->Args({64, 16});

static void BM_PaintStroke(benchmark::State& state)
{
    NStream stream;
    CustomBorderEditor editor(&stream);
    editor.SizeChanged(kMaxLength, kMaxWidth);
    const int right = kMaxLength * kPitch;
    for (auto _ : state) {
        editor.MouseDown({0, 8}, Qt::LeftButton);
        for (int x = 0; x < right; x += 6)  // a drag across the whole top row
            editor.MouseMove({x, 8});
        editor.MouseUp();
    }
    state.SetItemsProcessed(state.iterations() * (right / 6));
}
BENCHMARK(BM_PaintStroke);

static void BM_Confirm(benchmark::State& state)
{
    NStream stream;
    CustomBorderEditor editor(&stream);
    editor.SizeChanged(kMaxLength, kMaxWidth);
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.Confirm());
}
BENCHMARK(BM_Confirm);
