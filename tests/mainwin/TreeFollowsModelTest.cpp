// The tree, the editor model and the lower panel must agree after every
// command that changes the tree: the highlighted node is the node of the
// model's current object, and the frame below edits that very object.
// Commands go through the main window as the user gives them.
#include "tests/mainwin/MainFixture.h"

#include "frames/family/NRegionFrame.h"
#include "frames/program/TNProgParams.h"
#include "frames/screen/TNScreenParams.h"
#include "editor/widgets/NPanel.h"
#include "editor/widgets/PicturePanel.h"
#include "editor/widgets/TG_NWindow.h"

#include <QApplication>
#include <QLabel>
#include <QStandardItem>
#include <QTest>
#include <QTreeView>

namespace {

// What the editor model treats as current: the object's address (compared by identity with what
// the lower frame shows), its tree node, and a name used only in failure messages.
struct CurrentObject {
    const void* object = nullptr;
    QStandardItem* node = nullptr;
    QString name;
};

// The deepest current level wins: a current region is reported before its program, and a program
// before its file. With nothing current it returns an empty object whose null node stands for "no
// highlight".
CurrentObject ModelCurrent(NControl& control)
{
    if (NRegion* r = control.GetCurrentRegion())
        return {r, r->node, r->document->name};
    if (NProgram* p = control.GetCurrentProgram())
        return {p, p->node, p->GetName()};
    if (NFile* f = control.GetCurrentFile())
        return {f, f->node, f->document->fileName};
    return {};
}

// The object the frame in the lower panel edits (null: no frame).
const void* FramedObject(QWidget* frame)
{
    // Any widget that is none of the three frame kinds, or no widget, gives null. That matches the
    // null object ModelCurrent returns when nothing is current.
    if (auto* s = dynamic_cast<TNScreenParams*>(frame))
        return s->shown;
    if (auto* p = dynamic_cast<TNProgParams*>(frame))
        return p->shown;
    if (auto* r = dynamic_cast<NRegionFrame*>(frame))
        return r->shown;
    return nullptr;
}

::testing::AssertionResult TreeFollowsModel(RecordingForm& form)
{
    // Checks three agreements in order and reports the first that fails: tree highlight against
    // the model's node, lower frame against the current object, then the screen window against the
    // current program.
    NControl& control = form.Control();
    const CurrentObject current = ModelCurrent(control);
    const QModelIndex highlighted = form.treeView->currentIndex();
    // With no current node the expected index is invalid, so the tree must then highlight nothing
    // at all.
    const QModelIndex expected = current.node ? current.node->index() : QModelIndex();
    if (highlighted != expected)
        return ::testing::AssertionFailure() << "the tree highlights '" << highlighted.data().toString().toStdString()
                                             << "' while the model's current object is '"
                                             << current.name.toStdString() << "'";
    // Compared by address only: a frame showing an equal but different object fails.
    if (FramedObject(form.ParamsFrame()) != current.object)
        return ::testing::AssertionFailure() << "the lower panel does not show the frame of '"
                                             << current.name.toStdString() << "'";
    // The current screen's window hosts the current program's canvas.
    if (NFile* f = control.GetCurrentFile(); f && f->window) {
        // A current file with no current program must host no canvas, since the expected value is
        // then null.
        NProgram* p = control.GetCurrentProgram();
        if (f->window->hostedCanvas.data() != (p ? p->canvas.get() : nullptr))
            return ::testing::AssertionFailure() << "the screen window does not show '" << current.name.toStdString()
                                                 << "'";
    }
    return ::testing::AssertionSuccess();
}

// Joins names in their stored order with '|', so an order check is one string comparison, e.g.
// "Program 0|Program 2|Program 1" after moving the last of three programs up.
std::string ProgramNames(const NFile& f)
{
    QStringList names;
    for (const auto& p : f.programs)
        names << p->GetName();
    return names.join(QLatin1Char('|')).toStdString();
}

// Empty string when the tree has no current index.
std::string Highlighted(const QTreeView& tree) { return tree.currentIndex().data().toString().toStdString(); }

// Class and object name of the focus widget, or "nothing" when no widget has focus.
std::string WidgetName(const QWidget* w)
{
    return w ? w->metaObject()->className() + std::string(" ") + w->objectName().toStdString() : "nothing";
}

} // namespace

TEST_F(MainFixture, TreeHighlightsTheModelsCurrentObjectAfterEveryCommand)
{
    CopyLanguages();
    passwordAnswer = true;
    auto form = Make();
    form->show();
    QString openAnswer;
    // The open prompt returns whatever openAnswer holds when fOpen asks. That is why open()
    // assigns the path before triggering the command.
    form->prompts.openFile = [&](const QString&, const QString&) { return openAnswer; };
    // The wizard hook answers true at once for any file, so no dialog blocks the test.
    form->windows.screenWizard = [](NFile&) { return true; };
    NControl& control = form->Control();
    // Selects the node the way a click in the tree does, by making it the tree's current index.
    const auto click = [&](QStandardItem* node) { form->treeView->setCurrentIndex(node->index()); };
    const auto command = [&](const char* name) { form->Action(QLatin1String(name))->trigger(); };
    const auto open = [&](const QString& path) {
        openAnswer = path;
        command("fOpen");
    };
    // These lookups run when a step runs, not when the table is built. Indices therefore refer to
    // positions left by earlier steps: file 1 is lobby because it is opened second, and program(1,
    // 1) is the middle of the three programs added to it.
    const auto file = [&](int i) { return control.GetFile(i); };
    const auto program = [&](int i, int j) { return file(i)->GetProgram(j); };
    const auto region = [&](int i, int j, int k) { return program(i, j)->GetRegion(k); };
    const auto rename = [&](const QString& text) {
        form->treeViewEdited(ModelCurrent(control).node, text);
    };
    const QString hall = Project(QStringLiteral("hall.kq3"), 11, 2);
    const QString lobby = Project(QStringLiteral("lobby.kq3"));

    // The steps depend on one another: each acts on what the previous ones left, and the last
    // three close every screen.
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"open a screen with two programs", [&] { open(hall); }},
        {"open an empty screen", [&] { open(lobby); }},
        {"add a program", [&] { command("addProg"); }},
        {"add a second program", [&] { command("addProg"); }},
        {"add a third program", [&] { command("addProg"); }},
        {"click the middle program", [&] { click(program(1, 1)->node); }},
        {"move it up", [&] { command("ppMoveUp"); }},
        {"move it down", [&] { command("ppMoveDown"); }},
        {"move it down again", [&] { command("ppMoveDown"); }},
        {"move the last program down", [&] { command("ppMoveDown"); }},
        {"delete the last program", [&] { command("delUnit"); }},
        {"click the first program", [&] { click(program(1, 0)->node); }},
        {"move the first program up", [&] { command("ppMoveUp"); }},
        {"add a text region", [&] { command("addText"); }},
        {"add a time region", [&] { command("addTime"); }},
        {"add a count-down region", [&] { command("addCount"); }},
        {"click the first region", [&] { click(region(1, 0, 0)->node); }},
        {"move the region right", [&] { file(1)->window->rightBtnClick(); }},
        {"move the region down", [&] { file(1)->window->downBtnClick(); }},
        {"move the program holding the region down", [&] { command("ppMoveDown"); }},
        {"move it back up", [&] { command("ppMoveUp"); }},
        {"rename the region", [&] { rename(QStringLiteral("Welcome")); }},
        {"delete the first region", [&] { command("delUnit"); }},
        {"click the last region", [&] { click(region(1, 0, 1)->node); }},
        {"delete the last region", [&] { command("delUnit"); }},
        {"delete the only region left", [&] { command("delUnit"); }},
        {"rename the program", [&] { rename(QStringLiteral("Morning")); }},
        {"delete the first program", [&] { command("delUnit"); }},
        {"delete the only program left", [&] { command("delUnit"); }},
        {"rename the screen", [&] { rename(QStringLiteral("foyer")); }},
        {"click a program of the other screen", [&] { click(program(0, 1)->node); }},
        {"click the other screen", [&] { click(file(1)->node); }},
        {"close it", [&] { command("pfClose"); }},
        {"open the same screen again", [&] { open(hall); }},
        {"open the closed screen again", [&] { open(Paths().projDir + QStringLiteral("foyer.kq3")); }},
        {"add a new screen", [&] { command("fNew"); }},
        {"click a program of the first screen", [&] { click(program(0, 0)->node); }},
        {"close the screen holding it", [&] { click(file(0)->node), command("pfClose"); }},
        {"close the last screen", [&] { click(file(1)->node), command("pfClose"); }},
        {"close the only screen left", [&] { command("pfClose"); }},
    };
    // Events are processed once after each step so queued tree and frame updates land before the
    // check. The assertion stops at the first disagreement because later steps look objects up by
    // position.
    for (const Step& step : steps) {
        step.run();
        QCoreApplication::processEvents();
        ASSERT_TRUE(TreeFollowsModel(*form)) << "after: " << step.what;
    }
    // Every screen opened above has been closed by the final steps.
    EXPECT_EQ(control.GetFileCount(), 0);
    EXPECT_TRUE(form->balloons.isEmpty()) << form->balloons.join('|').toStdString();
}

// The moved program must be the one deleted, not whatever now sits at its old position. Here hall
// starts empty, three adds give Program 0..2, and moving Program 2 up gives "Program 0|Program
// 2|Program 1". Deleting must then leave "Program 0|Program 1".
TEST_F(MainFixture, DeleteAfterMovingAProgramRemovesTheProgramTheUserSees)
{
    CopyLanguages();
    auto form = Make();
    form->show();
    NFile* f = form->Control().OpenFile(Project(QStringLiteral("hall.kq3")));
    ASSERT_TRUE(f);
    for (int i = 0; i < 3; ++i)
        form->Action(QStringLiteral("addProg"))->trigger();
    ASSERT_EQ(ProgramNames(*f), "Program 0|Program 1|Program 2");
    form->treeView->setCurrentIndex(f->GetProgram(2)->node->index());
    form->Action(QStringLiteral("ppMoveUp"))->trigger();
    EXPECT_EQ(Highlighted(*form->treeView), "Program 2");
    form->Action(QStringLiteral("delUnit"))->trigger();
    EXPECT_EQ(ProgramNames(*f), "Program 0|Program 1");
    // The neighbour is highlighted and current: the next delete takes it.
    EXPECT_EQ(Highlighted(*form->treeView), "Program 1");
    form->Action(QStringLiteral("delUnit"))->trigger();
    EXPECT_EQ(ProgramNames(*f), "Program 0");
}

TEST_F(MainFixture, ScreensReopenedAtStartShowTheirProgramAtOnce)
{
    QStringList paths;
    // Each screen gets Morning, holding a time region, followed by Evening; only the first program
    // is checked below.
    for (const char* name : {"east.kq3", "west.kq3"}) {
        NkqFile doc;
        doc.type = 11;
        NkqProgram* program = doc.AddProgram();
        program->name = QStringLiteral("Morning");
        program->AddRegion(RegionTime)->name = QStringLiteral("Clock face");
        doc.AddProgram()->name = QStringLiteral("Evening");
        QDir().mkpath(Paths().projDir);
        paths << Paths().projDir + QLatin1String(name);
        ASSERT_TRUE(doc.SaveToFile(paths.back()));
    }
    {
        // The settings object lives only in this block, so it is gone before the form is made and
        // asked to reopen the recorded files.
        NSetting s(Paths(), QLocale(QLocale::English));
        for (const QString& p : paths)
            s.AddFile(p);
    }
    auto form = Make();
    form->show();
    // Given an empty list, so the screens come only from the files recorded in the settings above.
    form->OpenStartupProjects({});
    NControl& control = form->Control();
    ASSERT_EQ(control.GetFileCount(), 2);
    for (int i = 0; i < 2; ++i) {
        NFile* f = control.GetFile(i);
        NProgram* first = f->GetProgram(0);
        // Checked right after opening, with no event processing, so the first program must be
        // hosted at once.
        EXPECT_EQ(f->window->hostedCanvas.data(), first->canvas.get()) << "screen " << i << " shows no program";
        EXPECT_TRUE(first->regions[0]->panel->isVisibleTo(f->window)) << "screen " << i;
    }
    EXPECT_TRUE(TreeFollowsModel(*form));
}

// The screen-parameter wizard changes the document and refreshes the screen;
// with the screen selected, the lower panel shows the new values at once.
TEST_F(MainFixture, ScreenFrameShowsWhatTheWizardChanged)
{
    CopyLanguages();
    passwordAnswer = true;
    auto form = Make();
    form->show();
    // The settings hook changes the stored type and width itself, then refreshes the screen; the
    // frame is expected to follow those values.
    form->windows.screenSettings = [](NFile& file) {
        file.document->type = 8;
        file.document->width = 96;
        file.Refresh();
    };
    form->UpdateCommands();
    NControl& control = form->Control();
    ASSERT_TRUE(control.OpenFile(Project(QStringLiteral("hall.kq3"), 11, 1)));
    control.ShowFile(0);
    ASSERT_TRUE(TreeFollowsModel(*form));
    auto* frame = dynamic_cast<TNScreenParams*>(form->ParamsFrame());
    ASSERT_TRUE(frame);
    const std::string before = frame->BasicLabel->text().toStdString();
    form->Action(QStringLiteral("sScreen"))->trigger();
    // Fetched again rather than reusing the earlier pointer, since the lower panel may hold a new
    // frame after the command.
    frame = dynamic_cast<TNScreenParams*>(form->ParamsFrame());
    ASSERT_TRUE(frame);
    EXPECT_NE(frame->BasicLabel->text().toStdString(), before);
    // The width 96 set by the hook must appear in the frame's basic label.
    EXPECT_TRUE(frame->BasicLabel->text().contains(QStringLiteral(": 96<br>"))) << frame->BasicLabel->text().toStdString();
    EXPECT_TRUE(TreeFollowsModel(*form));
}

// Moving a program changes the order of the nodes only: the moved program
// and the one it changes places with stay open or closed as they were.
TEST_F(MainFixture, MovingAProgramKeepsTheNodesOpenOrClosed)
{
    NkqFile doc;
    doc.type = 12;
    for (const char* name : {"Morning", "Noon", "Evening"}) {
        NkqProgram* p = doc.AddProgram();
        p->name = QLatin1String(name);
        p->AddRegion(RegionText)->name = p->name + QStringLiteral(" text");
    }
    QDir().mkpath(Paths().projDir);
    const QString path = Paths().projDir + QStringLiteral("order.kq3");
    ASSERT_TRUE(doc.SaveToFile(path));
    auto form = Make();
    form->show();
    NFile* f = form->Control().OpenFile(path);
    ASSERT_TRUE(f);
    QTreeView& tree = *form->treeView;
    // Finds a program by name, because positions change with each move, and returns whether its
    // node is expanded. An unknown name is recorded as a failure and reads as closed.
    const auto open = [&](const char* name) {
        for (const auto& p : f->programs)
            if (p->GetName() == QLatin1String(name))
                return tree.isExpanded(p->node->index());
        ADD_FAILURE() << name;
        return false;
    };
    // Morning and Noon start open and Evening closed, so a swap between an open and a closed node
    // shows if the open state follows the position instead of the program.
    tree.expand(f->GetProgram(0)->node->index());
    tree.expand(f->GetProgram(1)->node->index());
    tree.collapse(f->GetProgram(2)->node->index());

    struct Step {
        const char* program;
        const char* command;
        const char* order;
    };
    // Trace: Noon up gives Noon|Morning|Evening. Noon down twice gives Morning|Noon|Evening, then
    // Morning|Evening|Noon, where the closed Evening trades places with the open Noon. Evening up
    // then gives Evening|Morning|Noon.
    const Step steps[] = {
        {"Noon", "ppMoveUp", "Noon|Morning|Evening"},
        {"Noon", "ppMoveDown", "Morning|Noon|Evening"},
        {"Noon", "ppMoveDown", "Morning|Evening|Noon"},
        {"Evening", "ppMoveUp", "Evening|Morning|Noon"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.command) + " " + s.program);
        // Selected by name each step, since the program's position differs from step to step.
        for (const auto& p : f->programs)
            if (p->GetName() == QLatin1String(s.program))
                tree.setCurrentIndex(p->node->index());
        form->Action(QLatin1String(s.command))->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(ProgramNames(*f), s.order);
        EXPECT_TRUE(open("Morning"));
        EXPECT_TRUE(open("Noon"));
        EXPECT_FALSE(open("Evening"));
        EXPECT_EQ(Highlighted(tree), s.program);
    }
}

// Walking the tree with the arrow keys across two screens: the screen whose
// node is reached comes to the front, and the keys go on moving through the
// tree instead of going to that screen's window.
TEST_F(MainFixture, ArrowKeysWalkTheTreeAcrossScreens)
{
    CopyLanguages();
    auto form = Make();
    form->show();
    // The window must be active so that key clicks reach the focused tree.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    NFile* hall = form->Control().OpenFile(Project(QStringLiteral("hall.kq3"), 11, 1));
    NFile* lobby = form->Control().OpenFile(Project(QStringLiteral("lobby.kq3"), 11, 1));
    ASSERT_TRUE(hall && lobby);
    QTreeView* tree = form->treeView;
    // Every node is expanded so program rows are visible and Down and Up step through them one row
    // at a time.
    tree->expandAll();
    tree->setCurrentIndex(hall->GetProgram(0)->node->index());
    QCoreApplication::processEvents();
    tree->setFocus();

    // Each row gives the key, the node it should reach and the screen that must then be current.
    // For example, Down from hall's only program reaches lobby's screen node and brings lobby to
    // the front.
    const struct {
        Qt::Key key;
        QStandardItem* reached;
        NFile* shown;
    } walk[] = {
        {Qt::Key_Down, lobby->node, lobby},
        {Qt::Key_Down, lobby->GetProgram(0)->node, lobby},
        {Qt::Key_Up, lobby->node, lobby},
        {Qt::Key_Up, hall->GetProgram(0)->node, hall},
        {Qt::Key_Home, hall->node, hall},
        {Qt::Key_End, lobby->GetProgram(0)->node, lobby},
    };
    for (const auto& step : walk) {
        SCOPED_TRACE(step.reached->text().toStdString());
        // Keys go to whichever widget holds focus now, so a screen window that took focus would
        // receive them.
        QTest::keyClick(QApplication::focusWidget(), step.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(tree->currentIndex(), step.reached->index()) << "at '" << Highlighted(*tree) << "'";
        EXPECT_EQ(form->Control().GetCurrentFile(), step.shown);
        // The walk stops once focus leaves the tree, since further keys would no longer reach it.
        ASSERT_EQ(QApplication::focusWidget(), tree) << "the keys went to " << WidgetName(QApplication::focusWidget());
    }
}
