// Ctrl+S in the real main window after one key typed into a text region,
// as the user feels it: from the save command until the project file has
// been replaced. The goal: the window's thread never stalls more than
// 200 ms, whatever the size of the project.
//
//   BM_SaveAfterKey/0: a small project (a text of 2,000 characters).
//   BM_SaveAfterKey/1: the same text after two 12-megapixel photos stored
//   as PNG (a project file of about 35 MB).
//   BM_SaveSteps: the steps of a save of that project, each timed alone.
//
// Counters: longest_stall_ms (the largest gap of a 5 ms timer on the
// window's thread), file_mb. The time is the command's until the file has
// been replaced (a new inode: the file is written through a temporary file).
#include "bench/mainwin/BenchMainWindow.h"
#include "bench/support/BenchPhotos.h"
#include "editor/app/TMainForm.h"

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"
#include "frames/richtext/RichEdit.h"

#include "document/FileRead.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "document/WholeFile.h"
#include "display/richtext/RichContent.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace {

using benchphotos::Photos;

ino_t Inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Runs the event loop for `ms`.
void Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct Window {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    QString path;
    RichEdit* rve = nullptr;

    explicit Window(Photos photos)
    {
        form = MakeBenchMainWindow(dir);
        form->CreateWindows();
        form->resize(1280, 800);
        form->show();
        QCoreApplication::processEvents();

        NkqFile doc;
        doc.type = 11;
        doc.width = 128;
        doc.height = 32;
        NkqRegion* text = doc.AddProgram()->AddRegion(RegionText);
        text->SetRegionW(128);
        text->SetRegionH(32);
        QString words;
        for (int i = 0; words.size() < 2000; ++i)
            words += QStringLiteral("Word%1 ").arg(i);
        text->content.Assign(benchphotos::ContentWithPhotos(
            richtext::FromPlainText(words, QStringLiteral("DejaVu Sans"), 16, 0xFF0000), photos));
        path = AppPaths::ForProgramDir(dir.path()).projDir + QStringLiteral("photos.kq3");
        doc.SaveToFile(path);
        form->Control().OpenFile(path);
        form->Control().SelectRegion(0, 0, 0);
        Settle(1000);
        for (RichEdit* e : form->findChildren<RichEdit*>())
            if (e->isVisible())
                rve = e;
        if (rve)
            rve->setFocus();
    }
};

void BM_SaveAfterKey(benchmark::State& state)
{
    Window w(state.range(0) ? Photos::Png : Photos::None);
    if (!w.rve) {
        state.SkipWithError("no text editor shown");
        return;
    }
    bool letter = true;
    qint64 worst = 0;
    for (auto _ : state) {
        QTest::keyClick(w.rve, letter ? Qt::Key_A : Qt::Key_Backspace);
        letter = !letter;
        Settle(1500);

        const ino_t before = Inode(w.path);
        QElapsedTimer total;
        total.start();
        qint64 last = 0, longest = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = total.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        tick.start();
        w.form->Action(QStringLiteral("fSave"))->trigger();
        while (Inode(w.path) == before && total.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 finished = total.elapsed();
        longest = std::max(longest, finished - last);
        tick.stop();
        state.SetIterationTime(double(finished) / 1000.0);
        worst = std::max(worst, longest);
        // The end of the save (its answer to the window) is not timed.
        Settle(300);
    }
    state.counters["longest_stall_ms"] = double(worst);
    state.counters["file_mb"] = double(QFileInfo(w.path).size()) / 1e6;
}
BENCHMARK(BM_SaveAfterKey)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Where a save of the photo project goes, step by step, after the region's
// content changed (a new array, as a key leaves it): the XML made afresh
// (toXml_edited_ms) and again with nothing changed (toXml_again_ms), the
// file read back (read_ms) and compared (compare_ms), and written and
// synced through a temporary file (write_ms).
void BM_SaveSteps(benchmark::State& state)
{
    QTemporaryDir dir;
    NkqFile doc;
    doc.type = 11;
    NkqRegion* text = doc.AddProgram()->AddRegion(RegionText);
    const QByteArray content = benchphotos::ContentWithPhotos(
        richtext::FromPlainText(QStringLiteral("Word"), QStringLiteral("DejaVu Sans"), 16, 0xFF0000), Photos::Png);
    const QString path = dir.filePath(QStringLiteral("steps.kq3"));
    double toXml = 0, again = 0, read = 0, compare = 0, write = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        // A copy of its own, as typing leaves the content.
        text->content.Assign(QByteArray(content.constData(), content.size()));
        t.start();
        const QByteArray bytes = doc.ToXml();
        toXml += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        benchmark::DoNotOptimize(doc.ToXml());
        again += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        if (!WriteWholeFile(path, bytes))
            state.SkipWithError("not written");
        write += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        const fileread::Result back = fileread::Read(path, fileread::Kind::Project);
        read += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        benchmark::DoNotOptimize(back.bytes == bytes);
        compare += double(t.nsecsElapsed()) / 1e6;
    }
    const double n = double(state.iterations());
    state.counters["toXml_edited_ms"] = toXml / n;
    state.counters["toXml_again_ms"] = again / n;
    state.counters["read_ms"] = read / n;
    state.counters["compare_ms"] = compare / n;
    state.counters["write_ms"] = write / n;
    state.counters["file_mb"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_SaveSteps)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
