// Opening projects in the real main window, timed as the user feels it: from
// the start of the opening to the moment the window answers again, and the
// longest stall of the event loop on the way (a 5 ms timer's largest gap).
//
//   BM_OpenBigProject: 10 screens of 20 programs of 5 regions (four texts of
//   2,000 characters and a picture each).
//   BM_OpenLongMovingText: one screen with one 100,000-character text moving
//   left (effect 202). The goal: the longest stall stays under 100 ms in the
//   release build (the text's panel is drawn on a worker thread).
#include "bench/mainwin/BenchMainWindow.h"
#include "editor/app/TMainForm.h"

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"

#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "display/richtext/RichContent.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

QString Words(int chars)
{
    QString text;
    for (int i = 0; text.size() < chars; ++i)
        text += QStringLiteral("Word%1 ").arg(i);
    text.truncate(chars);
    return text;
}

void AddText(NkqProgram& program, int x, int y, int w, int h, int chars, int effect)
{
    NkqRegion* r = program.AddRegion(RegionText);
    r->SetRegionX(std::uint32_t(x));
    r->SetRegionY(std::uint32_t(y));
    r->SetRegionW(std::uint32_t(w));
    r->SetRegionH(std::uint32_t(h));
    r->DispEffect = std::uint32_t(effect);
    r->content.Assign(richtext::FromPlainText(Words(chars), QStringLiteral("DejaVu Sans"), 16, 0xFF0000));
}

struct Window {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;

    Window()
    {
        form = MakeBenchMainWindow(dir);
        form->resize(1280, 800);
        form->show();
        QCoreApplication::processEvents();
    }

    QString ProjDir() const { return AppPaths::ForProgramDir(dir.path()).projDir; }
};

// Opens `paths` and runs the event loop until `settleMs` passes without a
// stall: reports the time to a window that answers and the longest stall.
void TimeOpening(benchmark::State& state, Window& w, const QStringList& paths)
{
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
    for (const QString& p : paths)
        w.form->Control().OpenFile(p);
    const qint64 opened = total.elapsed();
    longest = std::max(longest, opened - last);
    last = opened;
    // The window answers when a posted event is handled straight away.
    qint64 answered = opened;
    while (total.elapsed() - answered < 1500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 now = total.elapsed();
        if (now - last > 50)
            answered = now;
    }
    state.SetIterationTime(double(answered) / 1000.0);
    state.counters["open_ms"] = double(opened);
    state.counters["answers_ms"] = double(answered);
    state.counters["longest_stall_ms"] = double(longest);
}

void CloseAll(Window& w)
{
    while (w.form->Control().GetFileCount() > 0)
        w.form->Control().CloseFile(0);
    QCoreApplication::processEvents();
}

void BM_OpenBigProject(benchmark::State& state)
{
    Window w;
    QImage picture(128, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString png = w.ProjDir() + QStringLiteral("pic.png");
    picture.save(png);
    QStringList paths;
    for (int s = 0; s < 10; ++s) {
        NkqFile doc;
        doc.type = 12;
        doc.width = 256;
        doc.height = 64;
        for (int p = 0; p < 20; ++p) {
            NkqProgram* program = doc.AddProgram();
            for (int r = 0; r < 4; ++r)
                AddText(*program, (r % 2) * 128, (r / 2) * 16, 128, 16, 2000, r % 2 ? 202 : 0);
            NkqRegion* pic = program->AddRegion(RegionHypertext);
            pic->SetRegionX(0);
            pic->SetRegionY(32);
            pic->SetRegionW(128);
            pic->SetRegionH(32);
            pic->AddItem(png, 0);
        }
        paths << w.ProjDir() + QStringLiteral("big%1.kq3").arg(s);
        doc.SaveToFile(paths.back());
    }
    for (auto _ : state) {
        TimeOpening(state, w, paths);
        state.PauseTiming();
        CloseAll(w);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenBigProject)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_OpenLongMovingText(benchmark::State& state)
{
    Window w;
    NkqFile doc;
    doc.type = 12;
    doc.width = 256;
    doc.height = 32;
    AddText(*doc.AddProgram(), 0, 0, 240, 32, 100000, 202);
    const QString path = w.ProjDir() + QStringLiteral("long.kq3");
    doc.SaveToFile(path);
    for (auto _ : state) {
        TimeOpening(state, w, {path});
        state.PauseTiming();
        CloseAll(w);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLongMovingText)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace
