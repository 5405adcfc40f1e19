// Reading and rendering a text content that holds a photo: reading checks
// that the stored bytes are a picture before it takes them in.
#include "display/render/NDispData.h"
#include "display/richtext/RichContent.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// One paragraph of text and a `side` x 3/4 `side` JPEG photo.
QByteArray PhotoContent(int side)
{
    QImage photo(side, side * 3 / 4, QImage::Format_RGB32);
    QPainter p(&photo);
    QLinearGradient g(0, 0, side, side);
    g.setColorAt(0, Qt::red);
    g.setColorAt(1, Qt::blue);
    p.fillRect(photo.rect(), g);
    p.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPG", 85);
    return "<tavrel-rich version=\"1\"><p><r>photo</r><img name=\"picture1\">" + jpeg.toBase64() +
           "</img></p></tavrel-rich>";
}

void BM_ReadPhotoContent(benchmark::State& state)
{
    const QByteArray content = PhotoContent(int(state.range(0)));
    for (auto _ : state) {
        QTextDocument doc;
        benchmark::DoNotOptimize(richtext::Read(content, doc));
    }
}
BENCHMARK(BM_ReadPhotoContent)->Arg(640)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_RenderPhotoContent(benchmark::State& state)
{
    const QByteArray content = PhotoContent(int(state.range(0)));
    const display::RenderRegion region{0, 0, 128, 32, 0, 0, false};
    display::NDispData d;
    for (auto _ : state)
        benchmark::DoNotOptimize(d.RenderText(content, &region));
}
BENCHMARK(BM_RenderPhotoContent)->Arg(640)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
