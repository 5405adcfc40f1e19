// Refusals are never silent: a screen name the file system cannot hold, a
// name cut at the tree editor's limit, start-up arguments that are not
// opened. And error boxes carry the warning icon.
#include "tests/mainwin/MainFixture.h"
#include "tests/support/TestFiles.h"

#include "editor/widgets/NPanel.h"

#include <QAction>

#include <cerrno>
#include <cstring>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardItem>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// Edits `node` in the tree's own editor: `enter` fills the editor, Return
// commits it.
void EditInTree(RecordingForm& form, QStandardItem* node, const std::function<void(QLineEdit&)>& enter)
{
    QTreeView* tree = form.treeView;
    tree->setCurrentIndex(node->index());
    tree->edit(node->index());
    auto* editor = qobject_cast<QLineEdit*>(tree->indexWidget(node->index()));
    ASSERT_TRUE(editor);
    editor->selectAll();
    enter(*editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

void Type(QLineEdit& e, const QString& text) { QTest::keyClicks(&e, text); }

void Paste(QLineEdit& e, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(&e, QKeySequence::Paste);
}

} // namespace

TEST_F(MainFixture, ScreenRenameRefusedSaysWhichFileAndWhy)
{
    CopyLanguages();
    const QString path = Project(QStringLiteral("shared.kq3"), 11, 1);
    Project(QStringLiteral("taken.kq3"));
    const QString hundredK(100 * 1024, QLatin1Char('n'));
    auto form = Make();
    NFile* screen = form->Control().OpenFile(path);
    ASSERT_TRUE(screen);
    struct Case {
        const char* name;
        std::function<void(QLineEdit&)> enter;
        const char* reasonKey; // null: the file system's own words
        bool cut;              // the editor cut the name at its limit
        std::function<void()> before;
    } cases[] = {
        {"100 KB pasted", [&](QLineEdit& e) { Paste(e, hundredK); }, nullptr, true, {}},
        {"name of another file", [](QLineEdit& e) { Type(e, QStringLiteral("taken")); }, "NameTaken", false, {}},
        {"path separator", [](QLineEdit& e) { Type(e, QStringLiteral("a/b")); }, "NameNotAFileName", false, {}},
        {"only spaces", [](QLineEdit& e) { Type(e, QStringLiteral("   ")); }, "NameNotAFileName", false, {}},
        {"only spaces before the extension", [](QLineEdit& e) { Type(e, QStringLiteral(" .kq3")); },
         "NameNotAFileName", false, {}},
        {"file changed outside", [](QLineEdit& e) { Type(e, QStringLiteral("moved")); },
         "ProjectChangedOutsideSaveFirst", false,
         [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("\n<!-- changed elsewhere -->\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        form->balloons.clear();
        if (c.before)
            c.before();
        EditInTree(*form, screen->node, c.enter);
        ASSERT_EQ(messages.size(), 1) << "refused with a message";
        EXPECT_TRUE(messages[0].contains(QStringLiteral("\"shared.kq3\""))) << messages[0].left(300).toStdString();
        if (c.reasonKey) {
            EXPECT_TRUE(messages[0].contains(form->GetParam(QString::fromLatin1(c.reasonKey))))
                << messages[0].left(300).toStdString();
        } else {
            EXPECT_LT(messages[0].size(), 400) << "the long name is shortened in the message";
        }
        ASSERT_EQ(form->balloons.size(), c.cut ? 1 : 0);
        if (c.cut) {
            EXPECT_EQ(form->balloons[0], form->GetParam(QStringLiteral("NameCutAtLimit")).arg(32767));
        }
        EXPECT_EQ(screen->node->text(), QStringLiteral("shared.kq3"));
        EXPECT_EQ(screen->document->fileName, QStringLiteral("shared.kq3"));
        EXPECT_TRUE(QFile::exists(path));
    }
}

TEST_F(MainFixture, NameCutAtTheTreeEditorsLimitIsTold)
{
    CopyLanguages();
    auto form = Make();
    NFile* screen = form->Control().OpenFile(Project(QStringLiteral("hall.kq3"), 11, 1));
    ASSERT_TRUE(screen);
    NProgram* program = screen->GetProgram(0);
    EditInTree(*form, program->node, [](QLineEdit& e) { Paste(e, QString(40000, QLatin1Char('p'))); });
    EXPECT_EQ(program->GetName().size(), 32767);
    ASSERT_EQ(form->balloons.size(), 1);
    EXPECT_EQ(form->balloons[0], form->GetParam(QStringLiteral("NameCutAtLimit")).arg(32767));
    // A name that fits is taken without a word.
    form->balloons.clear();
    EditInTree(*form, program->node, [](QLineEdit& e) { Paste(e, QStringLiteral("Morning")); });
    EXPECT_EQ(program->GetName(), QStringLiteral("Morning"));
    EXPECT_TRUE(form->balloons.isEmpty());
}

TEST_F(MainFixture, StartupArgumentsNotOpenedAreToldWithTheReason)
{
    CopyLanguages();
    const QString good = Project(QStringLiteral("good.kq3"));
    const QString missing = dir.filePath(QStringLiteral("gone.kq3"));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    auto form = Make();
    form->OpenStartupProjects({missing, notes, good});
    ASSERT_EQ(form->Control().GetFileCount(), 1);
    EXPECT_EQ(form->Control().GetFile(0)->document->fileName, QStringLiteral("good.kq3"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(form->GetParam(QStringLiteral("StartupFileMissing")).arg(missing)))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(form->GetParam(QStringLiteral("StartupNotProject")).arg(notes)))
        << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(good));
}

// A file name longer than the system takes is said to be too long, never
// "does not exist", at every door a name comes through: the command line,
// the Open window, the projects open at the last exit, an item of a
// hypertext region shown on the LED panel.
TEST_F(MainFixture, AFileNameLongerThanTheSystemTakesIsSaidToBeTooLong)
{
    CopyLanguages();
    const QString tooLong = dir.filePath(QString(10000, QLatin1Char('n')));
    const QString project = tooLong + QStringLiteral(".kq3");
    const QString picture = tooLong + QStringLiteral(".png");
    const QString missingWords = QStringLiteral("does not exist");
    const QString tooLongWords = QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
    enum Door { CommandLine, OpenWindow, OpenAtLastExit, HypertextItem };
    for (const Door door : {CommandLine, OpenWindow, OpenAtLastExit, HypertextItem}) {
        SCOPED_TRACE(int(door));
        messages.clear();
        if (door == OpenAtLastExit)
            testsupport::WriteAll(Paths().configFile, "<root><OpenFile>" + project.toUtf8() + "</OpenFile></root>");
        auto form = Make();
        form->windows.screenWizard = [](NFile&) { return false; };
        QString told;
        switch (door) {
        case CommandLine: form->OpenStartupProjects({project}); break;
        case OpenAtLastExit: form->OpenStartupProjects({}); break;
        case OpenWindow:
            form->prompts.openFile = [&](const QString&, const QString&) { return project; };
            form->Action(QStringLiteral("fOpen"))->trigger();
            break;
        case HypertextItem: {
            form->show();
            ASSERT_TRUE(form->Control().OpenFile(Project(QStringLiteral("p.kq3"), 11, 1)));
            form->Control().AddRegion(RegionHypertext);
            NRegion* region = form->Control().GetCurrentRegion();
            ASSERT_TRUE(region);
            region->document->AddItem(picture, 1);
            region->document->itemIndex = 0;
            region->RefreshPreview();
            told = region->panel->Fault();
            break;
        }
        }
        if (door != HypertextItem) {
            EXPECT_EQ(form->Control().GetFileCount(), 0);
            ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
            told = messages[0];
        }
        EXPECT_TRUE(told.contains(tooLongWords)) << told.right(200).toStdString();
        EXPECT_FALSE(told.contains(missingWords)) << told.right(200).toStdString();
        form->close();
        form.reset();
    }
}

// The main window's own message box, not the test's stand-in.
TEST_F(MainFixture, ErrorBoxesCarryTheWarningIcon)
{
    CopyLanguages();
    RecordingForm form(Env());
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                icon = box->icon();
                text = box->text();
                box->accept();
            }
    });
    poll.start(10);
    form.ReportError(QStringLiteral("hall.kq3: No space left on device"));
    EXPECT_EQ(text, QStringLiteral("hall.kq3: No space left on device"));
    EXPECT_EQ(icon, QMessageBox::Warning);
}
