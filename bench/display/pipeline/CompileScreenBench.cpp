// Compiling a large screen: the largest panel of model 16, 20 programs of 5
// regions (three text regions and two picture pages each). Run with text
// scale 1 and 10: the time should grow no faster than the text.
#include "display/pipeline/DispDataRenderer.h"
#include "display/pipeline/ScreenCompiler.h"

#include "display/render/NDispData.h"
#include "display/richtext/RichContent.h"

#include "document/NStream.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"

#include <QColor>
#include <QStringList>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class NoBorders : public pipeline::IBorderPatternSource {
public:
    int MagicData(int, int, NStream&, QString&) override { return 0; }
    bool MagicDataFromBmp(NStream&, NStream&, QString&) override { return true; }
};

QString Words(int characters)
{
    static const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    QString text;
    while (text.size() < characters)
        text += sentence;
    text.truncate(characters);
    return text;
}

std::unique_ptr<NkqFile> LargeScreen(const QString& picture, int textScale)
{
    auto doc = std::make_unique<NkqFile>();
    doc->type = 16;
    doc->color = 0;
    doc->SetHeight(512);
    doc->SetWidth(3072);   // capped by the model's pixel count
    const QByteArray content =
        richtext::FromPlainText(Words(200 * textScale), QStringLiteral("Arial"), 16, 0xFF0000);
    for (int p = 0; p < 20; ++p) {
        NkqProgram& program = *doc->AddProgram();
        program.name = QStringLiteral("P%1").arg(p + 1);
        for (int r = 0; r < 5; ++r) {
            const bool text = r < 3;
            program.regions.push_back(std::make_unique<NkqRegion>(&program, text ? RegionText : RegionHypertext));
            NkqRegion& region = *program.regions.back();
            region.RegionX = 0;
            region.RegionY = std::uint32_t(r * 100);
            region.RegionW = doc->width;
            region.RegionH = 100;
            region.DispEffect = 0;
            if (text)
                region.content.Assign(content);
            else
                region.AddItem(picture, 1);
        }
    }
    return doc;
}

void BM_CompileLargeScreen(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("photo.png"));
    QImage image(320, 200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor((x * 7) & 255, (y * 5) & 255, (x ^ y) & 255));
    image.save(picture);

    const int textScale = int(state.range(0));
    const auto doc = LargeScreen(picture, textScale);
    display::NDispData disp;
    pipeline::DispDataRenderer renderer(disp);
    NoBorders borders;
    pipeline::CompileServices services;
    services.renderer = &renderer;
    services.patterns = &borders;

    qsizetype imageSize = 0;
    for (auto _ : state) {
        NStream out;
        QString error;
        if (!pipeline::CompileScreen(*doc, out, error, services)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        imageSize = out.Size();
    }
    state.counters["image_MB"] = double(imageSize) / (1024.0 * 1024.0);
    state.counters["width"] = doc->width;
    state.counters["height"] = doc->height;
}
BENCHMARK(BM_CompileLargeScreen)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A screen of LC-11 (1536 x 64) whose image would be far larger than a
// controller takes: `programs` programs of one text of 5,600 pages each
// (69 MB of frames apiece). Goal: refused at the first long text, before
// any of its pages is drawn, in about the time its layout takes, whatever
// the number of programs (the refusal once came after every page of every
// program was drawn and held). Peak memory: run alone under /usr/bin/time.
void BM_RefuseImageOverLimit(benchmark::State& state)
{
    const int programs = int(state.range(0));
    QStringList lines;
    for (int i = 0; i < 5600; ++i)
        lines << QStringLiteral("Page %1").arg(i + 1);
    const QByteArray content =
        richtext::FromPlainText(lines.join(QLatin1Char('\n')), QStringLiteral("DejaVu Sans"), 56, 0xFF0000);
    auto doc = std::make_unique<NkqFile>();
    doc->type = 11;
    doc->SetWidth(1536);
    doc->SetHeight(64);
    for (int p = 0; p < programs; ++p) {
        NkqProgram& program = *doc->AddProgram();
        program.regions.push_back(std::make_unique<NkqRegion>(&program, RegionText));
        NkqRegion& region = *program.regions.back();
        region.RegionW = doc->width;
        region.RegionH = doc->height;
        region.content.Assign(content);
    }
    display::NDispData disp;
    pipeline::DispDataRenderer renderer(disp);
    NoBorders borders;
    pipeline::CompileServices services;
    services.renderer = &renderer;
    services.patterns = &borders;
    for (auto _ : state) {
        NStream out;
        QString error;
        if (pipeline::CompileScreen(*doc, out, error, services)) {
            state.SkipWithError("an image over the limit was compiled");
            break;
        }
    }
}
BENCHMARK(BM_RefuseImageOverLimit)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);

// A text region one line high holding 70,000 short lines: 70,000 pages, more
// than a text may give. Goal: refused once the pages are counted, in about
// the time the layout takes (every page was drawn into the image before).
void BM_RefuseTextOfTooManyPages(benchmark::State& state)
{
    QStringList lines;
    for (int i = 0; i < 70000; ++i)
        lines << QString::number(i);
    auto doc = std::make_unique<NkqFile>();
    doc->type = 11;
    doc->SetWidth(64);
    doc->SetHeight(12);
    NkqProgram& program = *doc->AddProgram();
    program.regions.push_back(std::make_unique<NkqRegion>(&program, RegionText));
    NkqRegion& region = *program.regions.back();
    region.RegionW = 64;
    region.RegionH = 12;
    region.content.Assign(
        richtext::FromPlainText(lines.join(QLatin1Char('\n')), QStringLiteral("DejaVu Sans"), 10, 0xFF0000));
    display::NDispData disp;
    pipeline::DispDataRenderer renderer(disp);
    NoBorders borders;
    pipeline::CompileServices services;
    services.renderer = &renderer;
    services.patterns = &borders;
    qsizetype imageSize = 0;
    for (auto _ : state) {
        NStream out;
        QString error;
        pipeline::CompileScreen(*doc, out, error, services);
        imageSize = out.Size();
    }
    state.counters["image_MB"] = double(imageSize) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RefuseTextOfTooManyPages)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
