// Our share of a send: writing the temporary image file and building the
// lanpost request (the post itself is a no-op here, nothing leaves the
// process), and the USB export's copy through the scratch file with its
// flushes, onto a directory posing as a removable volume.
#include "document/NStream.h"
#include "comm/send/LanImageSend.h"
#include "comm/send/UsbExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QByteArray Image(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + 7);
    return bytes;
}

void BM_PostImageOverLan(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString temp = dir.path() + QStringLiteral("/temp/");
    const QByteArray image = Image(state.range(0));
    const sending::SendTarget target{4, 1, QStringLiteral("127.0.0.1"), QStringLiteral("a.kq3")};
    std::size_t posted = 0;
    const sending::LanPostFn post = [&posted](const KQP_Packet& p) { posted += p.length; };
    for (auto _ : state) {
        const auto outcome = sending::PostImageOverLan(image, target, sending::LanAddressing::ByMode, 70, 0, temp,
                                                       post, nullptr);
        benchmark::DoNotOptimize(outcome.posted);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * image.size());
}
BENCHMARK(BM_PostImageOverLan)->Arg(16 << 10)->Arg(256 << 10)->Arg(2 << 20)->Unit(benchmark::kMicrosecond);

void BM_UsbExport(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString sys = dir.path() + QStringLiteral("/sys");
    QDir().mkpath(sys + QStringLiteral("/block/sdz/sdz1"));
    QFile removable(sys + QStringLiteral("/block/sdz/removable"));
    removable.open(QIODevice::WriteOnly);
    removable.write("1\n");
    removable.close();
    QFile partition(sys + QStringLiteral("/block/sdz/sdz1/partition"));
    partition.open(QIODevice::WriteOnly);
    partition.close();
    const QString volume = dir.path() + QStringLiteral("/volume");
    QDir().mkpath(volume);

    const NStream image(Image(state.range(0)));
    sending::ExportServices services;
    services.scratchDir = dir.path() + QStringLiteral("/temp/");
    services.mounts = [volume] {
        return std::vector<sending::MountedVolume>{{volume, QStringLiteral("/dev/sdz1"), {}}};
    };
    services.sysfsRoot = sys;
    sending::ExportFileSession session(image, services);
    session.exportTime = true;
    for (auto _ : state) {
        const auto result = session.Export();
        if (result.kind != sending::ExportResult::Exported) {
            state.SkipWithError("export failed");
            break;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * image.Size());
}
BENCHMARK(BM_UsbExport)->Arg(16 << 10)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
