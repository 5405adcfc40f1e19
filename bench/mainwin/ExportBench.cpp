// Exporting a heavy screen from the real main window: 20 programs of five
// texts of 20,000 characters moving left. Timed as the user feels it, with
// the memory the program holds before, at the end of the export and after
// its window has closed.
//
//   BM_ExportKqs: File > Export .kqs.
//   BM_ExportToFolder: Operations > Export to USB disk, into a folder.
//   BM_PreviewFirstProgram: Ctrl+P on the first program (five of the
//   texts), until the preview opens.
//   BM_MovingPictureItem: a hypertext item of a GIF of 3,000 frames (or a
//   1 x 1 canvas of 60,000) selected, until its panel shows the frames.
//
// Counters: total_ms (click to file written), longest_stall_ms (the largest
// gap of a 5 ms timer on the main thread), rss_before_mb, rss_peak_mb (the
// largest resident size seen by the timer), rss_after_mb (once the export
// and its window are done).
#include "bench/mainwin/BenchMainWindow.h"
#include "editor/app/TMainForm.h"

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"
#include "editor/model/NProgram.h"
#include "editor/model/NRegion.h"
#include "editor/widgets/NPanel.h"
#include "tests/support/TestGif.h"
#include "comm/widgets/send/TExportFileForm.h"

#include "document/NCardType.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "display/richtext/RichContent.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

double ResidentMb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

QString Words(int chars)
{
    QString text;
    for (int i = 0; text.size() < chars; ++i)
        text += QStringLiteral("Word%1 ").arg(i);
    text.truncate(chars);
    return text;
}

std::uint32_t DiskModel()
{
    for (const NCARDTYPE& c : CardTable())
        if (c.commFlags & CardCommDisk)
            return c.id;
    return 12;
}

struct Window {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    QString kqsAnswer;

    Window()
    {
        form = MakeBenchMainWindow(dir);
        form->prompts.saveFile = [this](const QString&, const QString&, const QString&) { return kqsAnswer; };
        form->CreateWindows();
        form->resize(1280, 800);
        form->show();
        QCoreApplication::processEvents();

        NkqFile doc;
        doc.type = DiskModel();
        doc.width = 256;
        doc.height = 80;
        for (int p = 0; p < 20; ++p) {
            NkqProgram* program = doc.AddProgram();
            for (int r = 0; r < 5; ++r) {
                NkqRegion* text = program->AddRegion(RegionText);
                text->SetRegionY(std::uint32_t(r * 16));
                text->SetRegionW(256);
                text->SetRegionH(16);
                text->DispEffect = 202;
                text->content.Assign(
                    richtext::FromPlainText(Words(20000), QStringLiteral("DejaVu Sans"), 12, 0xFF0000));
            }
        }
        const QString path = AppPaths::ForProgramDir(dir.path()).projDir + QStringLiteral("heavy.kq3");
        doc.SaveToFile(path);
        form->Control().OpenFile(path);
        form->Control().SelectFile(0);
        Settle(2000);
    }

    // Runs the event loop for `ms`.
    static void Settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

// Runs `start`, then the event loop until `done`; reports the figures.
void Measure(benchmark::State& state, const std::function<void()>& start, const std::function<bool()>& done)
{
    const double before = ResidentMb();
    double peak = before;
    QElapsedTimer total;
    total.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = total.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        peak = std::max(peak, ResidentMb());
    });
    tick.start();
    start();
    while (!done() && total.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 finished = total.elapsed();
    longest = std::max(longest, finished - last);
    tick.stop();
    peak = std::max(peak, ResidentMb());
    state.SetIterationTime(double(finished) / 1000.0);
    Window::Settle(500);
    state.counters["total_ms"] = double(finished);
    state.counters["longest_stall_ms"] = double(longest);
    state.counters["rss_before_mb"] = before;
    state.counters["rss_peak_mb"] = peak;
    state.counters["rss_after_mb"] = ResidentMb();
}

void BM_ExportKqs(benchmark::State& state)
{
    Window w;
    w.kqsAnswer = w.dir.filePath(QStringLiteral("out.kqs"));
    for (auto _ : state) {
        QFile::remove(w.kqsAnswer);
        Measure(
            state, [&] { w.form->fExportKQSClick(); },
            [&] { return QFile::exists(w.kqsAnswer) && !w.form->KqsExportBusy(); });
    }
    state.counters["image_mb"] = double(QFile(w.kqsAnswer).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ExportKqs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_ExportToFolder(benchmark::State& state)
{
    Window w;
    const QString folder = w.dir.filePath(QStringLiteral("disk"));
    QDir().mkpath(folder);
    for (auto _ : state) {
        QFile::remove(folder + QStringLiteral("/default.kqs"));
        bool closed = false;
        // Answers the export window as a user would: the folder, then the
        // export button once it can be pressed; the note that follows is
        // closed.
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* window = dynamic_cast<TExportFileForm*>(modal)) {
                if (window->Session().Folder().isEmpty())
                    window->Session().ChooseFolder(folder);
                if (window->exportFile->isEnabled())
                    window->exportFile->click();
            } else if (auto* d = qobject_cast<QDialog*>(modal)) {
                d->accept();
            }
        });
        user.start(20);
        Measure(
            state,
            [&] {
                QTimer::singleShot(0, [&] {
                    w.form->exportFileClick();
                    closed = true;
                });
            },
            [&] { return closed; });
        user.stop();
    }
}
BENCHMARK(BM_ExportToFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

void BM_PreviewFirstProgram(benchmark::State& state)
{
    Window w;
    int previews = 0;
    w.form->windows.preview = [&](NFile&, NProgram&, NStream&) { ++previews; };
    w.form->Control().SelectProgram(0, 0);
    for (auto _ : state) {
        const int before = previews;
        Measure(state, [&] { w.form->preveiwBtnClick(); }, [&] { return previews > before; });
    }
}
BENCHMARK(BM_PreviewFirstProgram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_MovingPictureItem(benchmark::State& state)
{
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form = MakeBenchMainWindow(dir);
    form->CreateWindows();
    form->resize(1280, 800);
    form->show();
    const QString gif = dir.filePath(QStringLiteral("moving.gif"));
    {
        QFile f(gif);
        if (!f.open(QIODevice::WriteOnly))
            state.SkipWithError("no file");
        f.write(state.range(0) == 0 ? testsupport::MovingDotGif(64, 16, 3000)
                                    : testsupport::DotsOnLargeCanvas(1, 1, 60000));
    }
    NkqFile doc;
    doc.type = 11;
    doc.width = 128;
    doc.height = 32;
    NkqRegion* items = doc.AddProgram()->AddRegion(RegionHypertext);
    items->SetRegionW(64);
    items->SetRegionH(16);
    items->AddItem(gif, 1);
    const QString path = AppPaths::ForProgramDir(dir.path()).projDir + QStringLiteral("moving.kq3");
    doc.SaveToFile(path);
    form->Control().OpenFile(path);
    Window::Settle(1000);
    NRegion* region = form->Control().GetFile(0)->GetProgram(0)->regions[0].get();
    for (auto _ : state) {
        region->panel->ShowFault(QString());
        Measure(state, [&] { region->RefreshPreview(); }, [&] { return region->panel->pageCount > 0; });
        state.counters["frames"] = region->panel->pageCount;
    }
}
BENCHMARK(BM_MovingPictureItem)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
