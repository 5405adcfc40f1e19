// BitmapToPlanes against a plain copy of the same image, re-rendering a
// long moving text after a one-character edit, and paging a photo.
#include "display/render/NDispData.h"
#include "display/richtext/RichContent.h"

#include <QBuffer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QRandomGenerator>

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

QImage TwoColourFrame()
{
    QImage img(512, 800, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    const QRgb palette[] = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0)};
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = palette[rng.bounded(4)];
    }
    return img;
}

void BM_MemcpyRgb32(benchmark::State& state)
{
    const QImage img = TwoColourFrame();
    std::vector<std::uint8_t> out(std::size_t(img.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(out.data(), img.constBits(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * img.sizeInBytes());
}
BENCHMARK(BM_MemcpyRgb32);

void BM_BitmapToPlanes(benchmark::State& state)
{
    const QImage img = TwoColourFrame();
    display::NDispData d;
    d.SetTwoColor(true);
    std::vector<std::uint8_t> buf(512 * 800 / 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.BitmapToPlanes(img, buf, 127, 0xFFFFFF));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * img.sizeInBytes());
}
BENCHMARK(BM_BitmapToPlanes);

void BM_MovingTextAfterEdit(benchmark::State& state)
{
    QString text;
    for (int i = 0; text.size() < 2000; ++i)
        text += QStringLiteral("Word%1 ").arg(i);
    text.truncate(2000);
    display::NDispData d;
    const display::RenderRegion region{0, 0, 256, 32, 0, 202, true};
    int edit = 0;
    for (auto _ : state) {
        text[1000] = QChar(u'a' + (edit++ % 26));  // one edit, then the region re-renders
        const QByteArray content = richtext::FromPlainText(text, QStringLiteral("SimSun"), 16, 0xFF0000);
        benchmark::DoNotOptimize(d.RenderText(content, &region));
    }
    state.counters["frames"] = double(d.OutStream().Size() / d.FrameSize());
}
BENCHMARK(BM_MovingTextAfterEdit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A text of `chars` characters moving left (202) in a 240 x 32 region: the
// cost should follow the length, not its square (the frame count stops
// growing at 1001 region widths; the drawing must still stay linear).
void BM_MovingTextLength(benchmark::State& state)
{
    QString text;
    for (int i = 0; text.size() < state.range(0); ++i)
        text += QStringLiteral("Word%1 ").arg(i);
    text.truncate(int(state.range(0)));
    const QByteArray content = richtext::FromPlainText(text, QStringLiteral("DejaVu Sans"), 16, 0xFF0000);
    display::NDispData d;
    const display::RenderRegion region{0, 0, 240, 32, 0, 202, false};
    for (auto _ : state)
        benchmark::DoNotOptimize(d.RenderText(content, &region));
    state.counters["frames"] = double(d.OutStream().Size() / d.FrameSize());
}
BENCHMARK(BM_MovingTextLength)->Arg(2500)->Arg(5000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The same text paged in a 128 x 16 region (one line a page).
void BM_PagedTextLength(benchmark::State& state)
{
    QString text;
    for (int i = 0; text.size() < state.range(0); ++i)
        text += QStringLiteral("Word%1 ").arg(i);
    text.truncate(int(state.range(0)));
    const QByteArray content = richtext::FromPlainText(text, QStringLiteral("DejaVu Sans"), 16, 0xFF0000);
    display::NDispData d;
    const display::RenderRegion region{0, 0, 128, 16, 0, 0, false};
    for (auto _ : state)
        benchmark::DoNotOptimize(d.RenderText(content, &region));
    state.counters["frames"] = double(d.OutStream().Size() / d.FrameSize());
}
BENCHMARK(BM_PagedTextLength)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// A table of rows x cols, a short text in every cell, paged in a 128 x 32
// region: what the LEDs cost for the tables the cell budget lets through.
void BM_PagedTable(benchmark::State& state)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.beginEditBlock();
    QTextTableFormat tf;
    tf.setBorder(1);
    QTextTable* table = c.insertTable(int(state.range(0)), int(state.range(1)), tf);
    for (int r = 0; r < table->rows(); ++r)
        for (int col = 0; col < table->columns(); ++col)
            table->cellAt(r, col).firstCursorPosition().insertText(QStringLiteral("%1:%2").arg(r % 24).arg(col));
    c.endEditBlock();
    const QByteArray content = richtext::Write(doc);
    display::NDispData d;
    const display::RenderRegion region{0, 0, 128, 32, 0, 0, false};
    for (auto _ : state)
        benchmark::DoNotOptimize(d.RenderText(content, &region));
    state.counters["frames"] = double(d.OutStream().Size() / d.FrameSize());
}
BENCHMARK(BM_PagedTable)->Args({45, 45})->Args({400, 6})->Args({100, 100})->Args({200, 100})
    ->Unit(benchmark::kMillisecond);

// A photo (JPEG, width range(0), 4:3) paged in a 128 x 64 region: a page for
// every 64 rows of it. The photo is decoded once per render, not per page.
void BM_PagedPhoto(benchmark::State& state)
{
    const int width = int(state.range(0));
    QImage small(40, 30, QImage::Format_RGB32);
    QRandomGenerator rng(3);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            small.setPixel(x, y, rng.generate() | 0xFF000000u);
    const QImage photo = small.scaled(width, width * 3 / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPEG", 75);
    }
    QTextDocument doc;
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("photo")), jpeg);
    QTextImageFormat f;
    f.setName(QStringLiteral("photo"));
    QTextCursor(&doc).insertImage(f);
    const QByteArray content = richtext::Write(doc);
    display::NDispData d;
    const display::RenderRegion region{0, 0, 128, 64, 0, 0, false};
    for (auto _ : state)
        benchmark::DoNotOptimize(d.RenderText(content, &region));
    state.counters["frames"] = double(d.OutStream().Size() / d.FrameSize());
}
BENCHMARK(BM_PagedPhoto)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

