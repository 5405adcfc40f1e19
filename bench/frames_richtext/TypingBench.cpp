// Typing in a text region's frame: real key events on the real frame, bound
// to a region of the editor model whose previews render the real LED pages
// as the main window renders them (long texts on the worker).
// BM_TypeKey is the cost of one key as the user feels it; BM_PauseAfterTyping
// is the work left for when typing pauses (the panel follows then);
// BM_KeyAfterPause is the key typed just after the pause's render began.
// Arguments: characters, display effect; the BesidePhotos ones add two
// 12-megapixel photos (stored as JPEG or as PNG) before the text.
#include "frames/family/NParamsFrameSet.h"
#include "editor/model/NControl.h"
#include "editor/model/NEditorHost.h"
#include "editor/model/NFile.h"
#include "editor/model/NProgram.h"
#include "editor/model/NRegion.h"
#include "editor/model/TextPreviewRenderer.h"
#include "display/render/NDispData.h"
#include "display/richtext/RichContent.h"
#include "display/richtext/StoredPicture.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"
#include "frames/text/TNTextParams.h"
#include "editor/widgets/NPanel.h"
#include "editor/widgets/TG_NWindow.h"

#include "document/AppPaths.h"
#include "bench/support/BenchPhotos.h"
#include "tests/support/EditorScreens.h"
#include "tests/support/FramePanelHost.h"
#include "tests/support/StubBorderPatterns.h"
#include "tests/support/TestGif.h"
#include "frames/richtext/RichTextTools.h"
#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "document/NkqRegion.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The main window's part, with previews rendered as the main window renders them.
class Host : public testsupport::FramePanelHost {
public:
    using FramePanelHost::FramePanelHost;
    display::NDispData disp;
    TextPreviewRenderer later;

    bool RenderPreview(NRegion& region, NStream& out, QString&) override
    {
        ++renders;
        const NkqRegion& doc = *region.document;
        const display::RenderRegion r{std::int32_t(doc.RegionX), std::int32_t(doc.RegionY),
                                      std::int32_t(doc.RegionW), std::int32_t(doc.RegionH),
                                      std::int32_t(doc.VAlign),  std::int32_t(doc.DispEffect),
                                      region.IsTwoColor()};
        if (later.QueueIfLong(region, r, disp.Settings()))
            return false;
        if (doc.content.Size() == 0 || disp.RenderText(doc.content, &r) <= 0)
            return false;
        out.Assign(disp.OutStream().Bytes());
        return true;
    }
};

using Borders = testsupport::StubBorderPatterns;

using benchphotos::ContentWithPhotos;
using benchphotos::PhotoBytes;
using benchphotos::Photos;

// A 128 x 32 screen with one text region holding `chars` characters of text
// in lines of 50, its frame shown with the caret in the middle.
struct Editor {
    explicit Editor(int chars, int effect = 0, Photos photos = Photos::None)
    {
        host = std::make_unique<Host>(tmp.path());
        host->settings.language = NLanguage::English;
        host->settings.projDir = tmp.path() + QLatin1Char('/');
        language = std::make_unique<NLanguage>(NLanguage::English, QStringLiteral(TAVREL_SOURCE_DIR "/language"));
        frames::FrameEnvironment env(host->settings);
        env.language = [this] { return language.get(); };
        env.patterns = &borders;
        env.showMessage = [](QWidget*, const QString&) {};
        set = std::make_unique<NParamsFrameSet>(env);
        tree = std::make_unique<QTreeView>();
        tree->setModel(new QStandardItemModel(tree.get()));
        control = std::make_unique<NControl>(tree.get(), *host, borders, set.get());
        control->NewFile();
        NFile* f = control->files.back().get();
        f->document->type = 11;
        f->document->width = 128;
        f->document->height = 32;
        f->Refresh();
        control->SelectFile(control->GetFileCount() - 1);
        control->AddProgram();
        control->AddRegion(RegionText);
        region = control->GetCurrentRegion();
        region->SetWidth(128);
        region->SetHeight(32);
        QStringList lines;
        const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog 0123");
        for (int n = 0; n < chars; n += int(line.size()) + 1)
            lines << line;
        // A moving text is one line.
        const QChar between = effect == 202 || effect == 203 ? QLatin1Char(' ') : QLatin1Char('\n');
        region->document->content.Assign(ContentWithPhotos(
            richtext::FromPlainText(lines.join(between), QStringLiteral("DejaVu Sans"), 16, 0xFF0000), photos));
        region->document->DispEffect = std::uint32_t(effect);
        // Another region shown first, so the frame loads this one afresh.
        control->AddRegion(RegionText);
        control->SelectRegion(0, 0, 0);
        frame = dynamic_cast<TNTextParams*>(set->RegionFrame(RegionText));
        frame->resize(900, 300);
        frame->show();
        rve = frame->richPanel->rve;
        QTextCursor c = rve->textCursor();
        c.setPosition(rve->document()->characterCount() / 2);
        rve->setTextCursor(c);
        rve->setFocus();
        QCoreApplication::processEvents();
    }
    ~Editor()
    {
        frame->hide();
        control.reset();
        tree.reset();
        set.reset();
    }

    QTemporaryDir tmp;
    Borders borders;
    std::unique_ptr<Host> host;
    std::unique_ptr<NLanguage> language;
    std::unique_ptr<NParamsFrameSet> set;
    std::unique_ptr<QTreeView> tree;
    std::unique_ptr<NControl> control;
    NRegion* region = nullptr;
    TNTextParams* frame = nullptr;
    RichEdit* rve = nullptr;
};

// One key: a letter, then a backspace, so the content keeps its size. The
// events the key posts are handled within it; work deferred to a pause is not.
void BM_TypeKey(benchmark::State& state)
{
    Editor e(int(state.range(0)), int(state.range(1)));
    bool letter = true;
    for (auto _ : state) {
        QTest::keyClick(e.rve, letter ? Qt::Key_A : Qt::Key_Backspace);
        QCoreApplication::sendPostedEvents();
        letter = !letter;
    }
    state.counters["renders"] = e.host->renders;
}
BENCHMARK(BM_TypeKey)
    ->Args({20000, 0})
    ->Args({100000, 0})
    ->Args({100000, 202})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Ten keys, then the pause: everything the keys left to do runs.
void BM_PauseAfterTyping(benchmark::State& state)
{
    Editor e(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        for (int k = 0; k < 10; ++k)
            QTest::keyClick(e.rve, k % 2 ? Qt::Key_Backspace : Qt::Key_A);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && (e.frame->HasPendingRender() || e.host->later.Outstanding() > 0))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}
BENCHMARK(BM_PauseAfterTyping)
    ->Args({20000, 0})
    ->Args({100000, 0})
    ->Args({100000, 202})
    ->Unit(benchmark::kMillisecond);

// A key, the pause in which the panel's render starts, then the next key:
// the time of that key, from its press until it has been handled.
void BM_KeyAfterPause(benchmark::State& state)
{
    Editor e(int(state.range(0)), int(state.range(1)));
    bool letter = true;
    for (auto _ : state) {
        state.PauseTiming();
        QTest::keyClick(e.rve, letter ? Qt::Key_A : Qt::Key_Backspace);
        letter = !letter;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2000 && e.frame->HasPendingRender())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
        QTest::keyClick(e.rve, letter ? Qt::Key_A : Qt::Key_Backspace);
        QCoreApplication::sendPostedEvents();
        letter = !letter;
        state.PauseTiming();
        t.restart();
        while (t.elapsed() < 10000 && (e.frame->HasPendingRender() || e.host->later.Outstanding() > 0))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeyAfterPause)
    ->Args({20000, 202})
    ->Args({100000, 202})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Typing beside two photos: one key (a letter, then a backspace), and ten
// keys at one per 150 ms followed by the pause in which the panel follows.
// The process's CPU time counts the workers as well.
void BM_TypeKeyBesidePhotos(benchmark::State& state)
{
    Editor e(int(state.range(0)), 0, Photos(state.range(1)));
    bool letter = true;
    for (auto _ : state) {
        QTest::keyClick(e.rve, letter ? Qt::Key_A : Qt::Key_Backspace);
        QCoreApplication::sendPostedEvents();
        letter = !letter;
    }
    state.counters["contentMB"] = double(e.region->document->content.Size()) / 1e6;
}
BENCHMARK(BM_TypeKeyBesidePhotos)
    ->Args({100000, int(Photos::Jpeg)})
    ->Args({100000, int(Photos::Png)})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Waits for `ms` without spinning: the process's CPU time then counts the
// work done, not the wait.
void Idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Handles events, sleeping between them, until the panel has what the keys
// left for it to render (at most 10 s).
void Settle(Editor& e)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && (e.frame->HasPendingRender() || e.host->later.Outstanding() > 0))
        Idle(2);
}

void BM_TypingBesidePhotosWithPauses(benchmark::State& state)
{
    Editor e(int(state.range(0)), 0, Photos(state.range(1)));
    Settle(e);
    for (auto _ : state) {
        for (int k = 0; k < 10; ++k) {
            QTest::keyClick(e.rve, k % 2 ? Qt::Key_Backspace : Qt::Key_A);
            Idle(150);
        }
        Settle(e);
    }
}
BENCHMARK(BM_TypingBesidePhotosWithPauses)
    ->Args({100000, int(Photos::Jpeg)})
    ->Args({100000, int(Photos::Png)})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(2);

// The worst pace: a pause after every key, so that every key is followed by
// the panel's render on the worker. One iteration is one key and its pause;
// the process's CPU time counts the worker. `pagesDrawn` is what the panel
// holds of `pages`.
void BM_KeyThenPauseBesidePhotos(benchmark::State& state)
{
    Editor e(int(state.range(0)), 0, Photos(state.range(1)));
    bool letter = true;
    Settle(e);
    for (auto _ : state) {
        QTest::keyClick(e.rve, letter ? Qt::Key_A : Qt::Key_Backspace);
        letter = !letter;
        Settle(e);
    }
    state.counters["pages"] = e.region->panel->pageCount;
    state.counters["pagesDrawn"] = e.region->panel->HeldCount();
}
BENCHMARK(BM_KeyThenPauseBesidePhotos)
    ->Args({20000, int(Photos::None)})
    ->Args({100000, int(Photos::None)})
    ->Args({100000, int(Photos::Jpeg)})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(10);

// What a browser offers for a copied photo: HTML naming the picture on the
// web, the picture as PNG and as the JPEG it is. Each fetch copies the bytes,
// as a transfer from another program does.
class BrowserPhoto : public QMimeData {
public:
    QStringList formats() const override
    {
        return {QStringLiteral("text/html"), QStringLiteral("image/png"), QStringLiteral("image/jpeg")};
    }

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override
    {
        if (format == QLatin1String("text/html"))
            return QStringLiteral("<img src=\"https://example.invalid/photo.jpg\">");
        if (format == QLatin1String("image/png"))
            return QByteArray(PhotoBytes(Photos::Png).constData(), PhotoBytes(Photos::Png).size());
        if (format == QLatin1String("image/jpeg"))
            return QByteArray(PhotoBytes(Photos::Jpeg).constData(), PhotoBytes(Photos::Jpeg).size());
        if (format == QLatin1String("application/x-qt-image"))
            return QImage::fromData(PhotoBytes(Photos::Png));
        return {};
    }
};

// Ctrl+V of a 12-megapixel photo copied in a browser into a text region
// holding `chars` characters, until the key has been handled; then undone.
void BM_PastePhoto(benchmark::State& state)
{
    Editor e(int(state.range(0)));
    PhotoBytes(Photos::Png);
    for (auto _ : state) {
        QGuiApplication::clipboard()->setMimeData(new BrowserPhoto);
        QTest::keyClick(e.rve, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents();
        state.PauseTiming();
        state.counters["contentMB"] = double(e.region->document->content.Size()) / 1e6;
        e.rve->undo();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PastePhoto)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The picture button of a text region's frame (1,000 characters) with a
// 4000 x 3000 photo (JPEG, argument 0) or a 3000 x 2000 GIF (argument 1)
// chosen: stallMs is the longest the window's thread stays busy at once from
// the click until the picture is in (the goal: under 200 ms); then undone.
void BM_InsertPictureStall(benchmark::State& state)
{
    Editor e(1000);
    const bool gif = state.range(0) == 1;
    const QString path = e.tmp.filePath(gif ? QStringLiteral("big.gif") : QStringLiteral("photo.jpg"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            state.SkipWithError("no file");
        file.write(gif ? testsupport::MovingDotGif(3000, 2000, 1) : PhotoBytes(Photos::Jpeg));
    }
    RichTextTools& tools = *e.frame->richPanel->tools;
    tools.choosePicture = [path] { return path; };
    const auto pictureIn = [&] { return e.rve->toPlainText().contains(QChar::ObjectReplacementCharacter); };
    qint64 worst = 0;
    for (auto _ : state) {
        QElapsedTimer turn;
        turn.start();
        QTest::mouseClick(tools.InsertPic, Qt::LeftButton);
        qint64 longest = turn.elapsed();
        QElapsedTimer clock;
        clock.start();
        while (!pictureIn() && clock.elapsed() < 20000) {
            turn.restart();
            QCoreApplication::processEvents();
            longest = std::max(longest, turn.elapsed());
            QThread::msleep(1);
        }
        worst = std::max(worst, longest);
        state.PauseTiming();
        e.rve->undo();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["stallMs"] = double(worst);
}
BENCHMARK(BM_InsertPictureStall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ctrl+S on a screen holding a text region with two photos stored as PNG
// (a project file of about 35 MB), saved once before, nothing changed since.
void BM_SaveUnchanged(benchmark::State& state)
{
    Editor e(int(state.range(0)), 0, Photos::Png);
    NFile& screen = *e.control->GetCurrentFile();
    if (!e.control->SaveFile(screen))
        state.SkipWithError("not saved");
    for (auto _ : state)
        e.control->SaveFile(screen);
    state.counters["fileMB"] = double(QFileInfo(screen.document->dir + screen.document->fileName).size()) / 1e6;
}
BENCHMARK(BM_SaveUnchanged)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same screen saved after each key typed into its text.
void BM_SaveAfterKey(benchmark::State& state)
{
    Editor e(int(state.range(0)), 0, Photos::Png);
    NFile& screen = *e.control->GetCurrentFile();
    bool letter = true;
    for (auto _ : state) {
        state.PauseTiming();
        QTest::keyClick(e.rve, letter ? Qt::Key_A : Qt::Key_Backspace);
        letter = !letter;
        state.ResumeTiming();
        if (!e.control->SaveFile(screen))
            state.SkipWithError("not saved");
    }
}
BENCHMARK(BM_SaveAfterKey)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
