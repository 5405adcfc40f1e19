/*
 * Exercises the editor model through the EditorTest fixture: naming and default attributes of new
 * screens, programs and regions, the limits on how many may be added, file naming, opening,
 * saving, renaming and closing, zoom, setters that clamp, and moving or deleting programs and
 * regions. Each test drives NControl or the model objects directly. It then checks the fake host's
 * balloons, errors and settings, what FakeFrames was bound to, and the files written under the
 * temporary directory. Several tests pin an order, for example which refusal comes first, which
 * neighbour is selected after a close, and that the tree flag is raised around every tree change.
 */
#include "tests/editor/model/EditorFixture.h"

#include "tests/support/TestFiles.h"
#include "editor/model/TreeNodes.h"
#include "ui/DirectionMarks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The tests expect a node's state index to equal the object's position among its siblings, and to
// be renumbered after each insert, delete or move.
int State(QStandardItem* node) { return treenodes::StateIndex(node); }
using testsupport::ReadAll;
} // namespace

TEST_F(EditorTest, NewObjectsAreNamedAndGetDefaultAttributes)
{
    NFile* f = NewScreen();
    // In an empty project directory the first screen is named screen-1.kq3.
    EXPECT_EQ(f->document->fileName, "screen-1.kq3");
    f->AddProgram();
    f->AddProgram();
    ASSERT_EQ(f->GetProgramCount(), 2);
    EXPECT_EQ(f->programs[0]->GetName(), "program 0");
    EXPECT_EQ(f->programs[1]->GetName(), "program 1");
    // Adding a program makes it the current one, so the second program added leaves currentProgram
    // at 1 with state index 1.
    EXPECT_EQ(f->currentProgram, 1);
    EXPECT_EQ(State(f->programs[1]->node), 1);

    NProgram* p = f->programs[0].get();
    f->currentProgram = 0;
    // Region names number by position in the program, whatever the kind: time, clock and
    // count-down added in turn become "time 0", "Clock 1" and "Count 2", each with exactly the
    // listed attributes.
    struct Case {
        std::uint32_t type;
        const char* name;
        std::vector<std::pair<const char*, int>> attributes;
    } cases[] = {
        {RegionTime, "time 0", {{"showDate", 1}, {"showWeek", 1}, {"showTime", 1}}},
        {RegionClock, "Clock 1", {{"HourRadius", 1}, {"HourHand", 2}, {"MinuteHand", 1}, {"SecondHand", 0}}},
        {RegionCountDown, "Count 2", {{"Unit", 8}}},
    };
    for (const auto& c : cases) {
        control->AddRegion(c.type);
        NRegion* r = p->regions.back().get();
        EXPECT_EQ(r->document->name, c.name);
        EXPECT_EQ(r->node->text(), c.name);
        EXPECT_EQ(r->document->attributes.size(), c.attributes.size()) << c.name;
        for (const auto& [key, value] : c.attributes)
            EXPECT_EQ(r->document->GetAttribute(key), value) << c.name << " " << key;
        EXPECT_EQ(p->currentRegion, p->GetRegionCount() - 1);
        EXPECT_EQ(State(r->node), p->GetRegionCount() - 1);
        EXPECT_EQ(r->node->parent(), p->node);
        EXPECT_EQ(r->panel->parentWidget(), p->canvas.get());
    }
    // Setting currentProgram by hand redirects AddRegion to program 1, whose first region is "text
    // 0"; text regions get no attributes at all.
    f->currentProgram = 1;
    control->AddRegion(RegionText);
    EXPECT_EQ(f->programs[1]->regions[0]->document->name, "text 0");
    EXPECT_TRUE(f->programs[1]->regions[0]->document->attributes.empty());
    EXPECT_FALSE(host->treeUpdating) << "tree flag restored";
}

TEST_F(EditorTest, RefusalsAtTheLimitsInOrder)
{
    // With no file, AddProgram is refused with PleaseSelectAFile; with no program, AddRegion is
    // refused with PleaseSelectAProgram, and both only leave a balloon.
    control->AddProgram();
    control->AddRegion(RegionText);
    EXPECT_EQ(host->balloons, QStringList({"PleaseSelectAFile", "PleaseSelectAProgram"}));
    host->balloons.clear();

    NFile* f = NewScreen(128, 32, 11);
    // The limit comes from the screen model (type 11 at 128x32); the test needs room for at least
    // three regions before the one-of-a-kind refusals.
    const unsigned maxRegions = f->document->GetMaxRegions();
    ASSERT_GE(maxRegions, 3u);
    control->AddProgram();
    control->AddRegion(RegionTime);
    // The second time region and the second clock region are each refused with their own balloon,
    // while a count-down is still accepted.
    control->AddRegion(RegionTime);
    control->AddRegion(RegionClock);
    control->AddRegion(RegionClock);
    control->AddRegion(RegionCountDown);
    EXPECT_EQ(host->balloons, QStringList({"OnlyAllowContainsATimeRegion", "OnlyAllowContainsAClockRegion"}));
    host->balloons.clear();
    // Fills the program up to the model's limit with count-down regions so the next additions hit
    // the count refusal.
    while (unsigned(control->GetCurrentProgram()->GetRegionCount()) < maxRegions)
        control->AddRegion(RegionCountDown); // count-down repeats freely
    // At the model's limit the count refusal comes before the one-of-a-kind ones.
    control->AddRegion(RegionTemperature);
    control->AddRegion(RegionTime);
    EXPECT_EQ(host->balloons,
              QStringList({"NumberOfRegionHasReachedItsMaximum", "NumberOfRegionHasReachedItsMaximum"}));
    EXPECT_EQ(unsigned(control->GetCurrentProgram()->GetRegionCount()), maxRegions);
    host->balloons.clear();

    // One program already exists, so 19 more make 20; the 21st is refused and neither the model
    // list nor the document grows.
    for (int i = 1; i < 20; ++i)
        control->AddProgram();
    EXPECT_EQ(f->GetProgramCount(), 20);
    NProgram* last = f->programs.back().get();
    control->AddProgram();
    EXPECT_EQ(host->balloons, QStringList({"NumberOfProgramHasReachedItsMaximum"}));
    EXPECT_EQ(f->GetProgramCount(), 20);
    EXPECT_EQ(f->programs.back().get(), last);
    EXPECT_EQ(f->document->GetProgramCount(), 20u);
}

TEST_F(EditorTest, UnknownModelAllowsNoRegion)
{
    // Model type 9999 is unknown, so its limit allows no region and even the first one is refused
    // with the count message.
    NewScreen(128, 32, 9999);
    control->AddProgram();
    control->AddRegion(RegionText);
    EXPECT_EQ(host->balloons, QStringList({"NumberOfRegionHasReachedItsMaximum"}));
    EXPECT_EQ(control->GetCurrentProgram()->GetRegionCount(), 0);
}

TEST_F(EditorTest, NewFileNamesSkipFilesOnDiskAndOpenScreens)
{
    const QString proj = host->settings.projDir;
    ASSERT_FALSE(proj.isEmpty());
    EXPECT_EQ(control->NewFileName(), "screen-1.kq3");
    // A file already on disk named screen-1.kq3 makes NewFileName move on to screen-2.kq3; once
    // that screen is saved, screen-3.kq3 comes next.
    QFile(proj + "screen-1.kq3").open(QIODevice::WriteOnly);
    EXPECT_EQ(control->NewFileName(), "screen-2.kq3");
    NewScreen();
    EXPECT_EQ(control->files.back()->document->fileName, "screen-2.kq3");
    control->files.back()->Save();
    EXPECT_EQ(control->NewFileName(), "screen-3.kq3");

    // A cancelled wizard leaves nothing behind.
    const QStringList before = QDir(proj).entryList(QDir::Files);
    // When the wizard is cancelled, NewFile returns false, writes no file and leaves the file
    // count at 1.
    host->wizardAnswer = false;
    EXPECT_FALSE(control->NewFile());
    EXPECT_EQ(QDir(proj).entryList(QDir::Files), before);
    EXPECT_EQ(control->GetFileCount(), 1);
    // GetFile returns nullptr for indices outside 0 to count minus 1, here -1 and 1.
    EXPECT_EQ(control->GetFile(-1), nullptr);
    EXPECT_EQ(control->GetFile(1), nullptr);
}

TEST_F(EditorTest, ClosingRenumbersAndSelectsANeighbour)
{
    NewScreen();
    NewScreen();
    NewScreen();
    NFile* second = control->files[1].get();
    NFile* third = control->files[2].get();
    // Closing index 0 of three renumbers the rest to 0 and 1, makes the new index 0 current and
    // moves the tree's current index to its node.
    control->CloseFile(0);
    ASSERT_EQ(control->GetFileCount(), 2);
    EXPECT_EQ(State(second->node), 0);
    EXPECT_EQ(State(third->node), 1);
    EXPECT_EQ(Model()->rowCount(), 2);
    EXPECT_EQ(control->current, 0);
    EXPECT_EQ(tree->currentIndex(), second->node->index());
    EXPECT_FALSE(host->treeUpdating);

    // Closing the last file selects its left neighbour; closing the only one leaves current at -1
    // and the host's frame set to nullptr.
    control->CloseFile(1);
    EXPECT_EQ(control->current, 0) << "the last one closed: its left neighbour";
    control->CloseFile(0);
    EXPECT_EQ(control->current, -1);
    EXPECT_EQ(host->frame, nullptr);
    EXPECT_FALSE(host->onFrameRefresh);
    EXPECT_EQ(control->GetCurrentFile(), nullptr);
    EXPECT_EQ(Model()->rowCount(), 0);
}

TEST_F(EditorTest, SaveReopenAndOpenTwice)
{
    NFile* f = NewScreen(64, 32);
    control->AddProgram();
    control->AddRegion(RegionText);
    control->GetCurrentRegion()->SetWidth(20);
    control->AddProgram();
    const QString path = f->document->dir + f->document->fileName;
    // CloseFile writes the screen to disk, so the path exists afterwards and can be reopened.
    control->CloseFile(0);
    ASSERT_TRUE(QFileInfo::exists(path));

    NFile* again = control->OpenFile(path);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetProgramCount(), 2);
    ASSERT_EQ(again->programs[0]->GetRegionCount(), 1);
    EXPECT_EQ(again->programs[0]->regions[0]->GetWidth(), 20);
    EXPECT_EQ(again->programs[1]->node->parent(), again->node);
    EXPECT_EQ(State(again->programs[1]->node), 1);

    // The same file through another spelling of its path: no second screen.
    const QString other = QFileInfo(path).absolutePath() + "/../" + QFileInfo(path).dir().dirName() + "/" +
                          QFileInfo(path).fileName();
    EXPECT_EQ(control->OpenFile(other), again);
    EXPECT_EQ(control->GetFileCount(), 1);
    // A path that does not exist yields nullptr and adds nothing to the host's errors.
    EXPECT_EQ(control->OpenFile(tmp.filePath("missing.kq3")), nullptr);
    EXPECT_TRUE(host->errors.isEmpty()) << "a missing path is ignored silently";
}

TEST_F(EditorTest, UnreadableProjectIsReportedAndNeverWritten)
{
    const QString path = tmp.filePath("broken.kq3");
    // Truncated XML with a non-numeric width; opening it must fail with exactly one error.
    const QByteArray junk("<kqfile><screen width=\"abc\"");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    EXPECT_EQ(control->OpenFile(path), nullptr);
    EXPECT_EQ(host->errors.size(), 1);
    EXPECT_EQ(control->GetFileCount(), 0);
    // Destroying the control saves open screens as at exit; the unreadable file was never opened,
    // so its bytes must stay as written.
    control.reset();
    EXPECT_EQ(ReadAll(path), junk);
}

// A region placed by the file at values no screen holds. Negative text is
// refused at opening, naming the attribute; the largest unsigned values open
// and are brought inside the screen.
TEST_F(EditorTest, RegionAtTheEdgesOfTheNumbersOpensOrIsRefused)
{
    NFile* f = NewScreen(64, 32);
    control->AddProgram();
    control->AddRegion(RegionText);
    const QString path = f->document->dir + f->document->fileName;
    control->CloseFile(0);
    const QByteArray saved = ReadAll(path);
    // The helper below finds attributes by exact text, so it needs the saved region to be at X 0
    // and Y 0.
    ASSERT_TRUE(saved.contains("RegionX=\"0\"")) << saved.constData();

    // X and Y are replaced by matching their zero values. W and H are found by name and replaced
    // through the closing quote: `RegionW="` is 9 characters, so with "64" at p the quote is at
    // p+11 and the replaced length is 12.
    const auto withRegion = [&](const QByteArray& x, const QByteArray& y, const QByteArray& w, const QByteArray& h) {
        QByteArray xml = saved;
        xml.replace("RegionX=\"0\"", "RegionX=\"" + x + "\"");
        xml.replace("RegionY=\"0\"", "RegionY=\"" + y + "\"");
        const qsizetype at = xml.indexOf("RegionW=\"");
        xml.replace(at, xml.indexOf('"', at + 9) - at + 1, "RegionW=\"" + w + "\"");
        const qsizetype hat = xml.indexOf("RegionH=\"");
        xml.replace(hat, xml.indexOf('"', hat + 9) - hat + 1, "RegionH=\"" + h + "\"");
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(xml);
    };

    // INT_MIN as text and -1: opening fails with one error naming RegionX and the given text, and
    // no screen is added.
    for (const char* negative : {"-2147483648", "-1"}) {
        SCOPED_TRACE(negative);
        host->errors.clear();
        withRegion(negative, "0", "8", "8");
        EXPECT_EQ(control->OpenFile(path), nullptr) << "negative text taken for an unsigned field";
        ASSERT_EQ(host->errors.size(), 1);
        EXPECT_TRUE(host->errors[0].contains(QStringLiteral("RegionX")) && host->errors[0].contains(QLatin1String(negative)))
            << host->errors[0].toStdString();
        EXPECT_EQ(control->GetFileCount(), 0);
    }

    // 4294967295 is the largest uint32 and 2147483648 lies just above INT_MAX; the file opens and
    // the region ends within the 64x32 screen.
    withRegion("4294967295", "2147483648", "4294967295", "2147483648");
    host->errors.clear();
    NFile* opened = control->OpenFile(path);
    ASSERT_NE(opened, nullptr) << host->errors.join('|').toStdString();
    const NRegion* region = opened->programs[0]->regions[0].get();
    EXPECT_LE(region->GetX() + region->GetWidth(), 64) << "brought inside the screen at opening";
    EXPECT_LE(region->GetY() + region->GetHeight(), 32);
}

TEST_F(EditorTest, FailedSaveAtExitIsReportedAndOthersAreSaved)
{
    NFile* bad = NewScreen();
    NFile* good = NewScreen();
    // A directory below a plain file can never be created.
    QFile blocker(tmp.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    bad->document->dir = tmp.filePath("blocker") + "/";
    const QString goodPath = good->document->dir + good->document->fileName;
    // Resetting the control saves every open screen. Only the bad one reports an error, the good
    // one is written, and both are listed in openFiles with the good path at index 1.
    control.reset();
    EXPECT_EQ(host->errors.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(goodPath));
    EXPECT_EQ(host->settings.openFiles.size(), 2) << "both noted as open at exit";
    EXPECT_EQ(host->settings.openFiles.value(1), goodPath);
}

TEST_F(EditorTest, RenameAndSaveAs)
{
    NFile* f = NewScreen();
    f->Save();
    const QString dir = f->document->dir;
    QFile(dir + "taken.kq3").open(QIODevice::WriteOnly);
    // Names with a parent step, a subdirectory, a backslash, an empty name or the name of an
    // existing file are refused; only shop.kq3 is accepted.
    struct Case { QString name; bool ok; } cases[] = {
        {"../escape.kq3", false}, {"sub/x.kq3", false}, {"a\\b.kq3", false}, {"", false},
        {"taken.kq3", false},     {"shop.kq3", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f->Rename(c.name), c.ok) << c.name.toStdString();
    EXPECT_EQ(f->document->fileName, "shop.kq3");
    EXPECT_EQ(f->window->windowTitle(), ui::IsolatedName("shop.kq3"));
    EXPECT_EQ(f->node->text(), "shop.kq3");
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("escape.kq3")));

    // An extension differing only in case is kept; any other gets .kq3 appended. In both cases the
    // screen keeps its name shop.kq3.
    struct SaveCase { QString given, written; } saves[] = {
        {tmp.filePath("copy.KQ3"), tmp.filePath("copy.KQ3")},
        {tmp.filePath("copy.txt"), tmp.filePath("copy.txt.kq3")},
    };
    for (const auto& s : saves) {
        EXPECT_TRUE(f->SaveAs(s.given));
        EXPECT_TRUE(QFileInfo::exists(s.written)) << s.written.toStdString();
    }
    EXPECT_EQ(f->document->fileName, "shop.kq3");
}

TEST_F(EditorTest, ZoomIsClampedAndPanelsFollow)
{
    NFile* f = NewScreen(64, 32);
    control->AddProgram();
    control->AddRegion(RegionText);
    NRegion* r = control->GetCurrentRegion();
    // Zoom 0 is raised to 1 and 4 is lowered to 3. The full-screen panel scales with it, for
    // example 64x32 at zoom 3 becomes 192x96.
    for (auto [in, out] : {std::pair{0, 1}, {4, 3}, {2, 2}}) {
        f->SetZoom(in);
        EXPECT_EQ(f->document->preview, std::uint32_t(out));
        EXPECT_EQ(r->panel->geometry(), QRect(0, 0, 64 * out, 32 * out));
    }
}

TEST_F(EditorTest, DeletingUnbindsFramesAndRenumbers)
{
    NewScreen();
    control->AddProgram();
    control->AddRegion(RegionText);
    control->AddRegion(RegionCountDown);
    control->AddRegion(RegionText);
    NProgram* p = control->GetCurrentProgram();
    NRegion* middle = p->regions[1].get();
    // Selects file 0, program 0, region 1, which binds the middle region to the frame.
    control->SelectRegion(0, 0, 1);
    ASSERT_EQ(frames.bound, middle);
    // Deleting the middle region unbinds it. The last region moves to index 1 with state index 1,
    // stays current, and is bound to the frame.
    control->DeleteRegion();
    EXPECT_TRUE(frames.unbound.count(middle));
    ASSERT_EQ(p->GetRegionCount(), 2);
    EXPECT_EQ(State(p->regions[1]->node), 1);
    EXPECT_EQ(p->document->GetRegionCount(), 2u);
    // The region that took its place is the current one, in the frame too.
    EXPECT_EQ(p->currentRegion, 1);
    EXPECT_EQ(frames.bound, p->regions[1].get());

    // The window's move buttons are bound to the program; deleting it clears them.
    control->SelectRegion(0, 0, 0);
    TG_NWindow* w = control->GetCurrentFile()->window;
    ASSERT_TRUE(w->OnMoveLeft);
    control->DeleteProgram();
    EXPECT_FALSE(w->OnMoveLeft);
    EXPECT_EQ(w->hostedCanvas, nullptr);
    EXPECT_TRUE(frames.unbound.count(p));
    EXPECT_EQ(control->GetCurrentFile()->document->GetProgramCount(), 0u);
}

TEST_F(EditorTest, ProgramOrderMoves)
{
    NFile* f = NewScreen();
    f->AddProgram();
    f->AddProgram();
    f->AddProgram();
    NProgram* a = f->programs[0].get();
    NProgram* c = f->programs[2].get();
    f->currentProgram = 0;
    // Moving the first program up or the last one down does nothing. A real move swaps the model
    // list, the document list, the tree row and the state index together.
    a->MoveUp();
    EXPECT_EQ(f->programs[0].get(), a) << "first program up: nothing";
    f->currentProgram = 2;
    c->MoveDown();
    EXPECT_EQ(f->programs[2].get(), c) << "last program down: nothing";
    c->MoveUp();
    EXPECT_EQ(f->programs[1].get(), c);
    EXPECT_EQ(f->currentProgram, 1);
    EXPECT_EQ(f->document->programs[1].get(), c->document);
    EXPECT_EQ(c->node->row(), 1);
    EXPECT_EQ(State(c->node), 1);
    EXPECT_EQ(State(f->programs[2]->node), 2);
    f->currentProgram = 0;
    a->MoveDown();
    EXPECT_EQ(f->programs[1].get(), a);
    EXPECT_EQ(a->node->row(), 1);
    // After the moves, each child's state role equals its row 0, 1, 2.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f->node->child(i)->data(treenodes::kStateIndexRole).toInt(), i);
}

TEST_F(EditorTest, SettersClampAndFeedTheFrameAndPanel)
{
    NFile* f = NewScreen(128, 32);
    f->SetZoom(2);
    control->AddProgram();
    control->AddRegion(RegionText);
    NRegion* r = control->GetCurrentRegion();
    // With width 64 on a 128-wide screen, X 200 is clamped to 128 - 64 = 64. The frame's X edit
    // gets 64, and at zoom 2 the panel sits at pixel 128.
    r->SetWidth(64);
    r->SetX(200);
    EXPECT_EQ(r->GetX(), 64);
    EXPECT_EQ(frames.edits[NParamsFrames::Edit::X], 64);
    EXPECT_EQ(r->panel->x(), 128);
    r->SetX(-7);
    EXPECT_EQ(r->GetX(), 0) << "a negative value is below the lower bound";
    // Height -1 is raised to the minimum of 8, which is 16 pixels at zoom 2.
    r->SetHeight(-1);
    EXPECT_EQ(r->GetHeight(), 8);
    EXPECT_EQ(r->panel->height(), 16);
    // At X 100, width 500 is clamped to 128 - 100 = 28.
    r->SetWidth(20);
    r->SetX(100);
    r->SetWidth(500);
    EXPECT_EQ(r->GetWidth(), 28);
}

TEST_F(EditorTest, ArrowButtonsMoveTheCurrentRegion)
{
    NFile* f = NewScreen(128, 32);
    control->AddProgram();
    control->AddRegion(RegionText);
    control->AddRegion(RegionText);
    NProgram* p = control->GetCurrentProgram();
    NRegion* left = p->regions[0].get();
    NRegion* right = p->regions[1].get();
    left->SetWidth(40);
    right->SetWidth(40);
    // Left spans LEDs 0 to 39 and right starts at 45.
    right->SetX(45);
    control->SelectRegion(0, 0, 1);
    // The first click stops the right region at 40, against the left one's edge; the second
    // carries it past to 0, overlapping.
    f->window->leftBtnClick();
    EXPECT_EQ(right->GetX(), 40);
    f->window->leftBtnClick();
    EXPECT_EQ(right->GetX(), 0) << "touching neighbour is no stop";
    EXPECT_TRUE(p->HasOverlap());
    // Moving right takes it to 128 - 40 = 88, where it no longer overlaps.
    f->window->rightBtnClick();
    EXPECT_EQ(right->GetX(), 88) << "to the right bound minus the width";
    EXPECT_FALSE(p->HasOverlap());
    f->window->upBtnClick();
    EXPECT_EQ(right->GetY(), 0);
}

TEST_F(EditorTest, BorderCheckLimitsWidthAndFitsRegions)
{
    // Per the test's own arithmetic, a 16-high screen allows borders up to (16 - 8) / 2 = 4 LEDs.
    NFile* f = NewScreen(64, 16); // limit (16 - 8) / 2 = 4
    control->AddProgram();
    control->AddRegion(RegionText);
    NProgram* p = control->GetCurrentProgram();
    NRegion* r = p->regions[0].get();
    EXPECT_EQ(p->GetMaxBorderWidth(), 4);
    p->document->BorderMode = 2;
    p->document->magic_mode = 0;
    p->document->magic_purity_id = 7; // stub: width 8, too wide
    p->document->BorderWidth = 8;
    control->SelectProgram(0, 0);
    // The stub gives width 8 for index 7, which exceeds 4. CheckBorder resets the pattern to index
    // 0 (width 1) and BorderWidth to 1, and shrinks the region inside the ring: X 1, width 64 - 2
    // = 62, height 16 - 2 = 14.
    p->CheckBorder(true);
    EXPECT_EQ(p->document->magic_purity_id, 0);
    EXPECT_EQ(p->document->BorderWidth, 1);
    EXPECT_EQ(r->GetX(), 1);
    EXPECT_EQ(r->GetWidth(), 62);
    EXPECT_EQ(r->GetHeight(), 14);
    // The ring is drawn on the hosted canvas: LED (0, 0) lit red.
    const QImage ring = f->window->hostedCanvas->Picture();
    EXPECT_EQ(ring.pixel(1, 1) & 0xFFFFFF, 0xFF0000u);
    // One grid step to the right the LED is unlit, because the stub pattern lights only the first
    // of every four LEDs.
    EXPECT_EQ(ring.pixel(3 * 1 + 1, 1) & 0xFFFFFF, 0x444444u);
}

TEST_F(EditorTest, TreeChangesOfTheModelRaiseTheTreeFlag)
{
    int changes = 0, unflagged = 0;
    // Counts every change of the tree's current index, and how many of them happened while
    // treeUpdating was false.
    auto watch = [&] {
        QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, tree.get(), [&] {
            ++changes;
            unflagged += host->treeUpdating ? 0 : 1;
        });
    };
    watch();
    NewScreen();
    NewScreen();
    control->AddProgram();
    control->AddRegion(RegionText);
    control->AddRegion(RegionClock);
    control->AddProgram();
    control->GetCurrentFile()->programs[1]->MoveUp();
    control->SelectRegion(1, 0, 0);
    control->GetCurrentFile()->Activate();
    control->DeleteRegion();
    control->DeleteProgram();
    control->CloseFile(0);
    control->CloseFile(0);
    // Adding, moving, selecting, deleting and closing cause well over five changes, and each must
    // have the flag raised.
    EXPECT_GT(changes, 5);
    EXPECT_EQ(unflagged, 0) << "the tree's change event would have called back into the model";
    EXPECT_FALSE(host->treeUpdating);
}
