// A long text's panel is drawn off the user-interface thread: the window
// keeps answering while a project with a 100,000-character scrolling text
// opens, the panel then shows the text's pages, and a panel whose text
// changed meanwhile shows the newer pages only.
#include "tests/mainwin/MainFixture.h"
#include "tests/support/QtWarnings.h"
#include "tests/support/WordText.h"
#include "tests/support/TimeBudget.h"
#include "tests/support/NoisePhoto.h"
#include "tests/support/CpuTime.h"

#include "display/render/NDispData.h"
#include "display/richtext/RichContent.h"
#include "display/richtext/StoredPicture.h"
#include "editor/model/TextPreviewRenderer.h"
#include "editor/widgets/NPanel.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"
#include "frames/text/TNTextParams.h"

#include <QTest>
#include <QTimer>

#include <QAbstractTextDocumentLayout>
#include <QEventLoop>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <time.h>

#include <algorithm>
#include <limits>

namespace {

using testsupport::Words;

QByteArray Content(const QString& text)
{
    return richtext::FromPlainText(text, QStringLiteral("DejaVu Sans"), 16, 0xFF0000);
}

// The bytes of page n as the panel holds it; empty when it holds no such page.
QByteArray HeldPage(const NPanel& panel, int n)
{
    const int size = panel.GetPageSize();
    const int at = n - panel.FirstHeld();
    if (at < 0 || at >= panel.HeldCount())
        return {};
    return panel.pages.mid(qsizetype(at) * size, size);
}

// What the compiler renders of a region's text: every page.
QByteArray AllPages(display::NDispData& disp, NRegion& region, int* count)
{
    const display::RenderRegion rect = TextPreviewRenderer::RectOf(region);
    *count = disp.RenderText(region.document->content, &rect);
    return disp.OutStream().Bytes();
}

// `content` with the pictures of `photos` in front of its first paragraph.
QByteArray WithPhotos(const QByteArray& content, const std::vector<QByteArray>& photos)
{
    QTextDocument doc;
    if (!richtext::Read(content, doc))
        return {};
    QTextCursor c(&doc);
    for (std::size_t n = 0; n < photos.size(); ++n) {
        const QString name = QStringLiteral("photo%1").arg(n);
        richtext::AddPicture(doc, name, richtext::PictureFromBytes(photos[n]));
        QTextImageFormat f;
        f.setName(name);
        c.insertImage(f);
    }
    return richtext::Write(doc);
}

// Handles events until `done`, sleeping between them (a loop that polls
// for events would count its own CPU time); false after `timeoutMs`.
bool WaitIdly(const std::function<bool()>& done, int timeoutMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// CPU time of every thread of the process, in nanoseconds.
std::int64_t ProcessCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// What a key and the pause after it cost: the CPU time of the process, and
// of its threads other than the window's (the panel's worker).
struct PauseCost {
    std::int64_t process = std::numeric_limits<std::int64_t>::max();
    std::int64_t others = std::numeric_limits<std::int64_t>::max();
};

// The least cost of a key and its pause in each region of the screen's
// first program, over `rounds` keys into each, typed in turn: a letter or
// a backspace at the end of the region's text, then the pause until its
// panel holds the pages drawn after the key.
std::vector<PauseCost> KeyAndPauseCosts(RecordingForm& form, NFile& file, int rounds)
{
    NProgram& program = *file.GetProgram(0);
    const int screen = form.Control().GetFileCount() - 1;
    std::vector<PauseCost> best(std::size_t(program.GetRegionCount()));
    std::vector<bool> letter(best.size(), true);
    const auto once = [&](int row) {
        form.Control().SelectRegion(screen, 0, row);
        auto* frame = dynamic_cast<TNTextParams*>(form.ParamsFrame());
        NPanel* panel = program.GetRegion(row)->panel.get();
        const auto settled = [&] { return !frame->HasPendingRender() && form.TextRenderer().Outstanding() == 0; };
        if (!frame || !RunUntil([&] { return settled() && panel->pageCount > 0; }))
            return PauseCost{};
        RichEdit* edit = frame->richPanel->rve;
        edit->moveCursor(QTextCursor::End);
        // The editor lays a text it loaded out in steps on a timer; what
        // is measured starts after that.
        (void)edit->document()->documentLayout()->documentSize();
        QCoreApplication::processEvents();
        const char* before = panel->pages.constData();
        const std::int64_t process = ProcessCpuNs();
        const std::int64_t window = testsupport::ThreadCpuNs();
        QTest::keyClick(edit, letter[std::size_t(row)] ? Qt::Key_X : Qt::Key_Backspace);
        letter[std::size_t(row)] = !letter[std::size_t(row)];
        if (!WaitIdly([&] { return settled() && panel->pages.constData() != before; }))
            return PauseCost{};
        const std::int64_t all = ProcessCpuNs() - process;
        return PauseCost{all, all - (testsupport::ThreadCpuNs() - window)};
    };
    for (int row = 0; row < int(best.size()); ++row)
        once(row);  // the first render of each after its frame was shown
    for (int round = 0; round < rounds; ++round) {
        for (int row = 0; row < int(best.size()); ++row) {
            const PauseCost cost = once(row);
            best[std::size_t(row)].process = std::min(best[std::size_t(row)].process, cost.process);
            best[std::size_t(row)].others = std::min(best[std::size_t(row)].others, cost.others);
        }
    }
    return best;
}

}  // namespace

TEST_F(MainFixture, ALongScrollingTextOpensWithoutStallingTheWindow)
{
    CopyLanguages();
    NkqFile doc;
    doc.type = 11;
    doc.width = 256;
    doc.height = 32;
    NkqRegion* r = doc.AddProgram()->AddRegion(RegionText);
    r->SetRegionW(240);
    r->SetRegionH(32);
    r->DispEffect = 202;
    r->content.Assign(Content(Words(100000)));
    QDir().mkpath(Paths().projDir);
    const QString path = Paths().projDir + QStringLiteral("long.kq3");
    ASSERT_TRUE(doc.SaveToFile(path));

    auto form = Make();
    form->show();
    QCoreApplication::processEvents();

    // The longest time the event loop went without handling a 5 ms timer.
    // Drawn on the user-interface thread, the text now costs about as long
    // as a busy machine may keep the loop waiting anyway (some 100 ms), so
    // what tells the fault is that the panel has no pages yet when the file
    // is open; the bound on the stall catches only a window stuck for a
    // second. How long the window stalls is measured by the benchmark
    // BM_OpenLongMovingText.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start();
    NFile* file = form->Control().OpenFile(path);
    longest = std::max(longest, clock.elapsed() - last);
    last = clock.elapsed();
    ASSERT_TRUE(file);
    NPanel* panel = file->GetProgram(0)->GetRegion(0)->panel.get();
    EXPECT_EQ(panel->pageCount, 0) << "the text was drawn on the user-interface thread while the file opened";
    ASSERT_TRUE(RunUntil([&] { return panel->pageCount > 0; }, 20000));
    longest = std::max(longest, clock.elapsed() - last);
    EXPECT_LT(longest, testsupport::Budget(1000)) << "the event loop stalled";
    EXPECT_EQ(panel->pageCount, 1001) << "the strip of the whole text, up to its cap";
}

// Qt lays out a long text of many paragraphs in steps on a timer; the
// worker that draws it must be a thread Qt can keep timers for, or every
// text printed warnings while the project opened.
TEST_F(MainFixture, AProjectWithLongTextsOpensWithoutQtTimerWarnings)
{
    CopyLanguages();
    NkqFile doc;
    doc.type = 11;
    doc.width = 256;
    doc.height = 32;
    NkqRegion* r = doc.AddProgram()->AddRegion(RegionText);
    r->SetRegionW(240);
    r->SetRegionH(32);
    QString text;
    for (int i = 0; i < 300; ++i)
        text += Words(60) + QLatin1Char('\n');
    r->content.Assign(Content(text));
    QDir().mkpath(Paths().projDir);
    const QString path = Paths().projDir + QStringLiteral("paragraphs.kq3");
    ASSERT_TRUE(doc.SaveToFile(path));

    testsupport::QtWarnings warnings;
    auto form = Make();
    form->show();
    NFile* file = form->Control().OpenFile(path);
    ASSERT_TRUE(file);
    NPanel* panel = file->GetProgram(0)->GetRegion(0)->panel.get();
    ASSERT_TRUE(RunUntil([&] { return panel->pageCount > 0; }, 20000));
    EXPECT_EQ(warnings.Containing(QStringLiteral("QBasicTimer")).join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(MainFixture, APanelShowsThePagesOfItsNewestText)
{
    CopyLanguages();
    auto form = Make();
    NFile* file = form->Control().OpenFile(Project(QStringLiteral("p.kq3"), 11, 1));
    ASSERT_TRUE(file);
    form->Control().SelectProgram(0, 0);
    form->Control().AddRegion(RegionText);
    NRegion* region = file->GetProgram(0)->GetRegion(0);
    ASSERT_TRUE(region);
    region->SetWidth(64);
    region->SetHeight(16);
    region->document->DispEffect = 0;

    // Two long texts asked for in a row: the first may be under way on the
    // worker when the second comes; only the second's pages show.
    region->document->content.Assign(Content(Words(20000)));
    region->RefreshPreview();
    region->document->content.Assign(Content(Words(3000, QStringLiteral("Other"))));
    region->RefreshPreview();
    ASSERT_TRUE(RunUntil([&] { return region->panel->pageCount > 0; }));
    QCoreApplication::processEvents();
    const QByteArray shown = region->panel->pages;

    display::NDispData& reference = form->DispData();
    const display::RenderRegion rect{std::int32_t(region->document->RegionX), std::int32_t(region->document->RegionY),
                                     64, 16, 0, 0, region->IsTwoColor()};
    ASSERT_GT(reference.RenderText(region->document->content, &rect), 0);
    const qsizetype size = region->panel->GetPageSize();
    EXPECT_EQ(shown, reference.OutStream().Bytes().mid(region->panel->FirstHeld() * size,
                                                       region->panel->HeldCount() * size));

    // A short text renders at once and is not overwritten by a long one
    // that was still on its way.
    region->document->content.Assign(Content(Words(30000)));
    region->RefreshPreview();
    region->document->content.Assign(Content(QStringLiteral("Hi")));
    region->RefreshPreview();
    ASSERT_GT(reference.RenderText(region->document->content, &rect), 0);
    const QByteArray shortPages = reference.OutStream().Bytes();
    EXPECT_EQ(region->panel->pages, shortPages);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(region->panel->pages, shortPages);
}

// A long text's panel shows one page of thousands: the worker draws the
// pages about the one shown (and counts them all) after each pause in
// typing, not every page of the text, which cost a fifth of a second of
// processor time at every pause. The page shown is the compiler's page,
// after typing, after paging past the pages drawn, and after the screen is
// saved and opened again.
TEST_F(MainFixture, ALongTextsPanelDrawsThePagesAboutTheOneShown)
{
    CopyLanguages();
    NkqFile doc;
    doc.type = 11;
    doc.width = 128;
    doc.height = 32;
    NkqRegion* r = doc.AddProgram()->AddRegion(RegionText);
    r->SetRegionW(64);
    r->SetRegionH(16);
    r->content.Assign(Content(Words(20000)));
    QDir().mkpath(Paths().projDir);
    const QString path = Paths().projDir + QStringLiteral("pages.kq3");
    ASSERT_TRUE(doc.SaveToFile(path));

    // Page `n` shows on the panel as the compiler renders it, and the
    // counter counts every page; the panel holds no more than the pages
    // about the one shown.
    const auto showsPage = [](RecordingForm& form, NRegion& region, int n) {
        int total = 0;
        const QByteArray all = AllPages(form.DispData(), region, &total);
        NPanel& panel = *region.panel;
        const int size = panel.GetPageSize();
        const bool in = RunUntil([&] { return panel.pageCount == total && HeldPage(panel, n) == all.mid(qsizetype(n) * size, size); });
        EXPECT_TRUE(in) << "page " << n << " of " << total << " is not shown as compiled";
        EXPECT_EQ(panel.page, n);
        EXPECT_GT(total, 100);
        EXPECT_LE(panel.HeldCount(), 2 * TextPreviewRenderer::kPagesAround + 1) << "every page of the text was drawn";
    };

    auto form = Make();
    form->show();
    NFile* file = form->Control().OpenFile(path);
    ASSERT_TRUE(file);
    form->Control().SelectRegion(form->Control().GetFileCount() - 1, 0, 0);
    NRegion* region = file->GetProgram(0)->GetRegion(0);
    ASSERT_TRUE(region);
    {
        SCOPED_TRACE("opened");
        showsPage(*form, *region, 0);
    }

    auto* rich = form->ParamsFrame() ? form->ParamsFrame()->findChild<RichPanel*>(QStringLiteral("RichPanel")) : nullptr;
    ASSERT_TRUE(rich);
    QTextCursor c = rich->rve->textCursor();
    c.setPosition(0);
    rich->rve->setTextCursor(c);
    QTest::keyClicks(rich->rve, QStringLiteral("Hello "));
    ASSERT_TRUE(region->document->content.Bytes().contains("Hello Word0"));
    {
        SCOPED_TRACE("typed");
        showsPage(*form, *region, 0);
    }

    // Past the pages drawn, one page at a time as the window's buttons do,
    // and back.
    const int far = 3 * TextPreviewRenderer::kPagesAround;
    for (int n = 0; n < far; ++n)
        file->GetProgram(0)->NextPage();
    int lowest = far;
    RunUntil([&] {
        lowest = std::min(lowest, region->panel->page);
        return !HeldPage(*region->panel, far).isEmpty();
    });
    EXPECT_EQ(lowest, far) << "the counter stepped back while the pages came";
    {
        SCOPED_TRACE("paged forward");
        showsPage(*form, *region, far);
    }
    for (int n = 0; n < 2 * TextPreviewRenderer::kPagesAround; ++n)
        file->GetProgram(0)->PrevPage();
    {
        SCOPED_TRACE("paged back");
        showsPage(*form, *region, far - 2 * TextPreviewRenderer::kPagesAround);
    }

    ASSERT_TRUE(form->Control().SaveFile(*file));
    form.reset();
    form = Make();
    form->show();
    file = form->Control().OpenFile(path);
    ASSERT_TRUE(file);
    region = file->GetProgram(0)->GetRegion(0);
    ASSERT_TRUE(region->document->content.Bytes().contains("Hello Word0"));
    {
        SCOPED_TRACE("saved and opened again");
        showsPage(*form, *region, 0);
    }
}

// Typing into a long text beside two photos, pausing after each key: the
// panel follows each pause for about what it costs beside the text alone.
// Each render read the photos' base64 (megabytes) through the XML reader
// again, which made the pause beside photos cost several times the pause
// beside text.
TEST_F(MainFixture, APauseInTypingBesidePhotosCostsWhatItCostsBesideText)
{
    CopyLanguages();
    QStringList lines;
    for (int n = 0; n < 60; ++n)
        lines << Words(50);
    const QByteArray text = Content(lines.join(QLatin1Char('\n')));
    const std::vector<QByteArray> photos{testsupport::Encoded(testsupport::NoiseImage(2000, 1500, 1), "JPEG", 90),
                                         testsupport::Encoded(testsupport::NoiseImage(2000, 1500, 2), "JPEG", 90)};
    NkqFile doc;
    doc.type = 11;
    doc.width = 128;
    doc.height = 32;
    NkqProgram* program = doc.AddProgram();
    for (const QByteArray& content : {text, WithPhotos(text, photos)}) {
        NkqRegion* r = program->AddRegion(RegionText);
        r->SetRegionW(64);
        r->SetRegionH(16);
        r->content.Assign(content);
    }
    ASSERT_GT(program->regions.back()->content.Size(), 4 * 1024 * 1024);
    QDir().mkpath(Paths().projDir);
    const QString path = Paths().projDir + QStringLiteral("photos.kq3");
    ASSERT_TRUE(doc.SaveToFile(path));

    auto form = Make();
    form->show();
    NFile* file = form->Control().OpenFile(path);
    ASSERT_TRUE(file);
    const std::vector<PauseCost> costs = KeyAndPauseCosts(*form, *file, 5);
    const std::int64_t besideText = costs[0].process;
    const std::int64_t besidePhotos = costs[1].process;
    ASSERT_LT(besideText, std::numeric_limits<std::int64_t>::max()) << "the panel did not follow the text";
    ASSERT_LT(besidePhotos, std::numeric_limits<std::int64_t>::max()) << "the panel did not follow the text";
    EXPECT_LT(besidePhotos, 4 * besideText + 10'000'000)
        << "a key and its pause beside two photos: " << besidePhotos / 1000 << " us, beside the text alone: "
        << besideText / 1000 << " us";

    // What the user typed is stored beside the photos, and the panel shows
    // the compiler's first page.
    NRegion* region = file->GetProgram(0)->GetRegion(1);
    QTextDocument stored;
    ASSERT_TRUE(richtext::Read(region->document->content.Bytes(), stored));
    EXPECT_TRUE(stored.toPlainText().startsWith(QString(2, QChar::ObjectReplacementCharacter)));
    int total = 0;
    const QByteArray all = AllPages(form->DispData(), *region, &total);
    EXPECT_EQ(region->panel->pageCount, total);
    EXPECT_EQ(HeldPage(*region->panel, 0), all.left(region->panel->GetPageSize()));
}

// Typing into a long text, pausing after each key: the panel's worker reads
// and lays out again only the paragraphs the key changed, a small part of
// what rendering the pages about the one shown afresh costs. It read and
// laid out the whole text at every pause (some 40 ms at 100,000
// characters), for those pages and their count.
TEST_F(MainFixture, APauseInTypingALongTextLaysOutWhatTheKeyChanged)
{
    CopyLanguages();
    NkqFile doc;
    doc.type = 11;
    doc.width = 128;
    doc.height = 32;
    QStringList lines;
    for (int n = 0; n < 2000; ++n)
        lines << Words(49);
    NkqRegion* r = doc.AddProgram()->AddRegion(RegionText);
    r->SetRegionW(128);
    r->SetRegionH(32);
    r->content.Assign(Content(lines.join(QLatin1Char('\n'))));
    QDir().mkpath(Paths().projDir);
    const QString path = Paths().projDir + QStringLiteral("long.kq3");
    ASSERT_TRUE(doc.SaveToFile(path));

    auto form = Make();
    form->show();
    NFile* file = form->Control().OpenFile(path);
    ASSERT_TRUE(file);
    const PauseCost pause = KeyAndPauseCosts(*form, *file, 5)[0];
    ASSERT_LT(pause.others, std::numeric_limits<std::int64_t>::max()) << "the panel did not follow the text";
    // The same pages of the same text rendered afresh on this thread.
    NRegion* region = file->GetProgram(0)->GetRegion(0);
    const QByteArray content = region->document->content.Bytes();
    std::int64_t afresh = std::numeric_limits<std::int64_t>::max();
    for (int round = 0; round < 5; ++round) {
        display::NDispData disp;
        const std::int64_t start = testsupport::ThreadCpuNs();
        disp.RenderTextWindow(content, TextPreviewRenderer::RectOf(*region), {0, TextPreviewRenderer::kPagesAround});
        afresh = std::min(afresh, testsupport::ThreadCpuNs() - start);
    }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Sanitized builds add to every allocation and to their own threads a
    // cost this ratio cannot see past; the release build shows it.
    EXPECT_LT(3 * pause.others, afresh) << "the worker's time after a key in 100,000 characters: "
                                        << pause.others / 1000 << " us; the pages it shows rendered afresh: "
                                        << afresh / 1000 << " us";
#endif

    // The panel shows the compiler's first page and counts every page; so
    // it does after the screen is saved and opened again.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "typed" : "saved and opened again");
        region = file->GetProgram(0)->GetRegion(0);
        int total = 0;
        const QByteArray all = AllPages(form->DispData(), *region, &total);
        EXPECT_TRUE(RunUntil([&] { return region->panel->pageCount == total; }));
        EXPECT_EQ(HeldPage(*region->panel, 0), all.left(region->panel->GetPageSize()));
        if (pass == 0) {
            ASSERT_TRUE(form->Control().SaveFile(*file));
            form.reset();
            form = Make();
            form->show();
            file = form->Control().OpenFile(path);
            ASSERT_TRUE(file);
        }
    }
}
