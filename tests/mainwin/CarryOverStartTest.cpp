// A start from a folder where an earlier version kept the user's files beside
// the program: they are copied to the user's folders, the start says where,
// and the projects of the last exit open from their new place.
#include "tests/mainwin/MainFixture.h"

#include "tests/support/TestFiles.h"

#include <QDir>

using testsupport::ReadAll;
using testsupport::WriteAll;

namespace {

// The user's folders of a system whose program folder is `dir`: inside it,
// under xdg/.
AppPaths XdgPathsIn(const QTemporaryDir& dir)
{
    AppPathRoots roots;
    roots.programDir = dir.path();
    roots.configHome = dir.filePath(QStringLiteral("xdg/config"));
    roots.dataHome = dir.filePath(QStringLiteral("xdg/data"));
    roots.cacheHome = dir.filePath(QStringLiteral("xdg/cache"));
    return AppPaths::Resolve(roots);
}

}  // namespace

TEST_F(MainFixture, FilesLeftBesideTheProgramAreCarriedOverAndTheProjectsOpenFromTheirNewPlace)
{
    CopyLanguages();
    // Paths() is the program folder of an earlier version; the new places
    // are the XDG folders inside the test's own directory.
    const AppPaths xdg = XdgPathsIn(dir);
    ASSERT_FALSE(xdg.besideProgram);

    const QString oldProject = Project(QStringLiteral("hall.kq3"));
    {
        NSetting old(Paths(), QLocale(QLocale::English));
        old.AddFile(oldProject);
    }
    const QByteArray oldConfig = ReadAll(Paths().configFile);

    MainFormEnv env = Env();
    env.paths = xdg;
    auto form = Make(std::move(env));
    form->windows.screenWizard = [](NFile&) { return false; };
    form->OpenStartupProjects({});

    const QString newProject = xdg.projDir + QStringLiteral("hall.kq3");
    EXPECT_EQ(messages, QStringList()) << "a copy that worked is no warning";
    ASSERT_EQ(informed.size(), 1) << informed.join('|').toStdString();
    EXPECT_TRUE(informed[0].startsWith(form->GetParam(QStringLiteral("FilesCarriedOver")))) << informed[0].toStdString();
    for (const QString& path : {Paths().configFile, xdg.configFile, oldProject, newProject})
        EXPECT_TRUE(informed[0].contains(path)) << path.toStdString() << " in " << informed[0].toStdString();
    ASSERT_EQ(form->Control().GetFileCount(), 1);
    const NkqFile& opened = *form->Control().files[0]->document;
    EXPECT_EQ(opened.dir + opened.fileName, newProject);
    form->close();
    form.reset();
    // The earlier files stay as they were.
    EXPECT_EQ(ReadAll(Paths().configFile), oldConfig);
    EXPECT_TRUE(QFileInfo(oldProject).isFile());
}

// The user's folder already holds a project of the same name: the original
// beside the program is not copied, and it is the one in the user's folder
// that opens and that saving writes; the original stays as it was.
TEST_F(MainFixture, AProjectNotCarriedOverBecauseTheNewPlaceHadOneOpensFromTheNewPlace)
{
    CopyLanguages();
    const AppPaths xdg = XdgPathsIn(dir);

    const QString oldProject = Project(QStringLiteral("hall.kq3"));
    {
        NSetting old(Paths(), QLocale(QLocale::English));
        old.AddFile(oldProject);
    }
    const QByteArray original = ReadAll(oldProject);
    const QString newProject = xdg.projDir + QStringLiteral("hall.kq3");
    {
        NkqFile mine;
        mine.type = 11;
        mine.AddProgram();
        QDir().mkpath(xdg.projDir);
        ASSERT_TRUE(mine.SaveToFile(newProject));
    }

    MainFormEnv env = Env();
    env.paths = xdg;
    auto form = Make(std::move(env));
    form->windows.screenWizard = [](NFile&) { return false; };
    form->OpenStartupProjects({});
    // The report says the original stayed beside the program because the
    // user's folder has one, with no arrow that reads as a move.
    EXPECT_EQ(messages, QStringList());
    ASSERT_EQ(informed.size(), 1);
    const QString report = informed[0];
    const QString heading = form->GetParam(QStringLiteral("FilesAlreadyThere"));
    ASSERT_TRUE(report.contains(heading)) << report.toStdString();
    const QString notCopied = report.mid(report.indexOf(heading) + heading.size()).section(QLatin1Char('\n'), 1, 1);
    EXPECT_FALSE(notCopied.contains(QChar(0x2192))) << notCopied.toStdString();
    EXPECT_TRUE(notCopied.contains(oldProject) && notCopied.contains(newProject)) << notCopied.toStdString();
    EXPECT_TRUE(notCopied.contains(QStringLiteral("stays where it is"))) << notCopied.toStdString();
    ASSERT_EQ(form->Control().GetFileCount(), 1);
    NFile& opened = *form->Control().files[0];
    EXPECT_EQ(opened.document->dir + opened.document->fileName, newProject);
    opened.AddProgram();
    form->close();
    form.reset();
    EXPECT_EQ(ReadAll(oldProject), original) << "the original beside the program is never written";
}
