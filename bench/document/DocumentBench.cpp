// Load and save of a large screen: 20 programs of 5 regions, about 1 MB of
// rich content in all, plus the display image of the same screen; and the
// settings alone written, read and copied for a screen of many regions.
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Builds a screen of 20 programs with 5 hypertext regions each. Every region gets the same
// content, its own data block and four item paths, so save and load handle 100 regions of real
// weight.
std::unique_ptr<NkqFile> BigScreen()
{
    auto f = std::make_unique<NkqFile>();
    f->type = 12;
    // 1024 * 1024 / 100 = 10,485 bytes per region; over 100 regions that is 1,048,500 bytes, about
    // 1 MB.
    QByteArray content(1024 * 1024 / 100, '\0');
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 131) & 0xFF);
    for (int p = 0; p < 20; ++p) {
        NkqProgram* program = f->AddProgram();
        program->name = QStringLiteral("Program %1").arg(p);
        program->magicBorder.Assign(QByteArray(512, '\x42'));
        program->borderData.Assign(QByteArray(2048, '\x01'));
        for (int r = 0; r < 5; ++r) {
            NkqRegion* region = program->AddRegion(RegionHypertext);
            region->name = QStringLiteral("Region %1").arg(r);
            region->content.Assign(content);
            region->data.Assign(QByteArray(4096, '\x02'));
            for (int i = 0; i < 4; ++i)
                region->AddItem(QStringLiteral("/home/user/pages/page%1.hf").arg(i), 0);
            region->SetAttribute(QStringLiteral("Color"), r);
        }
    }
    return f;
}

void BM_SaveProject(benchmark::State& state)
{
    QTemporaryDir tmp;
    const auto file = BigScreen();
    const QString path = tmp.filePath(QStringLiteral("big.kq3"));
    // Each iteration overwrites the same file. A failed save marks the run as skipped.
    for (auto _ : state)
        if (!file->SaveToFile(path))
            state.SkipWithError("save failed");
    // The XML is built once more after the loop, so that call isn't timed. Bytes processed counts
    // the XML text, not the size of the file on disk.
    state.SetBytesProcessed(state.iterations() * file->ToXml().size());
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("big.kq3"));
    const auto file = BigScreen();
    // The file is saved once before timing and the result isn't checked, so a failed save shows up
    // as failed loads.
    file->SaveToFile(path);
    for (auto _ : state) {
        auto loaded = NkqFile::Open(path);
        // Checking for 20 programs catches a read that stops partway as well as one that fails
        // outright.
        if (!loaded || loaded->GetProgramCount() != 20)
            state.SkipWithError("load failed");
        // The loaded document is destroyed at the end of each iteration, so freeing it is timed
        // along with the load.
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(state.iterations() * file->ToXml().size());
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

// Settings only: 20 programs of 50 regions (more than any model takes, as
// the reader allows) with no content, so the attributes are the work.
std::unique_ptr<NkqFile> SettingsOnlyScreen()
{
    auto f = std::make_unique<NkqFile>();
    for (int p = 0; p < 20; ++p) {
        NkqProgram* program = f->AddProgram();
        program->name = QStringLiteral("Program %1").arg(p);
        for (int r = 0; r < 50; ++r) {
            // Regions are pushed straight into the list and given only a name, 1,000 in all, so
            // the written settings are the defaults of each.
            program->regions.push_back(std::make_unique<NkqRegion>(program, RegionText));
            program->regions.back()->name = QStringLiteral("Region %1").arg(r);
        }
    }
    return f;
}

void BM_WriteSettings(benchmark::State& state)
{
    const auto file = SettingsOnlyScreen();
    for (auto _ : state) {
        QByteArray xml = file->ToXml();
        benchmark::DoNotOptimize(xml);
    }
    state.SetBytesProcessed(state.iterations() * file->ToXml().size());
}
BENCHMARK(BM_WriteSettings)->Unit(benchmark::kMillisecond);

void BM_ReadSettings(benchmark::State& state)
{
    // The XML is produced once, outside the loop, so only parsing is timed.
    const QByteArray xml = SettingsOnlyScreen()->ToXml();
    for (auto _ : state) {
        auto read = NkqFile::FromXml(xml, QStringLiteral("/bench/settings.kq3"));
        if (!read || read->GetProgramCount() != 20)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * xml.size());
}
BENCHMARK(BM_ReadSettings)->Unit(benchmark::kMillisecond);

void BM_CopySettings(benchmark::State& state)
{
    const auto file = SettingsOnlyScreen();
    for (auto _ : state) {
        // Each copy is freed at the end of its iteration, so the measured time includes tearing
        // down the 1,000 copied regions.
        auto copy = file->Copy();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopySettings)->Unit(benchmark::kMillisecond);

void BM_CreateImage(benchmark::State& state)
{
    const auto file = BigScreen();
    for (auto _ : state) {
        NStream out;
        // A fresh NStream each iteration keeps the image from one run from adding to the next.
        file->CreateData(out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_CreateImage)->Unit(benchmark::kMillisecond);

} // namespace

// A plain benchmark main: this file creates no Qt application object.
BENCHMARK_MAIN();
