// A long text's panel is drawn off the user-interface thread: the window
// keeps answering while a project with a 100,000-character scrolling text
// opens, the panel then shows the text's pages, and a panel whose text
// changed meanwhile shows the newer pages only.
#include "tests/mainwin/MainFixture.h"
#include "tests/support/QtWarnings.h"
#include "tests/support/WordText.h"
#include "tests/support/TimeBudget.h"

#include "display/render/NDispData.h"
#include "display/richtext/RichContent.h"
#include "editor/widgets/NPanel.h"

#include <QTimer>

#include <algorithm>

namespace {

using testsupport::Words;

QByteArray Content(const QString& text)
{
    return richtext::FromPlainText(text, QStringLiteral("DejaVu Sans"), 16, 0xFF0000);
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
    EXPECT_EQ(shown, reference.OutStream().Bytes());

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
