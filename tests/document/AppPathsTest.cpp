#include "AppPaths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

AppPathRoots Roots(const QTemporaryDir& tmp, bool programDirWritable)
{
    AppPathRoots roots;
    roots.programDir = tmp.filePath(QStringLiteral("bin"));
    roots.configHome = tmp.filePath(QStringLiteral("config"));
    roots.dataHome = tmp.filePath(QStringLiteral("data"));
    roots.cacheHome = tmp.filePath(QStringLiteral("cache"));
    roots.installedDataDir = tmp.filePath(QStringLiteral("share/tavrel"));
    roots.isWritable = [programDirWritable](const QString&) { return programDirWritable; };
    return roots;
}

TEST(AppPaths, WritableProgramDirectoryKeepsEverythingBesideTheProgram)
{
    QTemporaryDir tmp;
    const QString bin = tmp.filePath(QStringLiteral("bin/"));
    const AppPaths p = AppPaths::Resolve(Roots(tmp, true));
    EXPECT_TRUE(p.besideProgram);
    EXPECT_EQ(p.exeDir, bin);
    EXPECT_EQ(p.configFile, bin + QStringLiteral("config.xml"));
    EXPECT_EQ(p.advertFile, bin + QStringLiteral("Advert"));
    EXPECT_EQ(p.languageDir, bin + QStringLiteral("language/"));
    EXPECT_EQ(p.projDir, bin + QStringLiteral("ProjFile/"));
    EXPECT_EQ(p.tempDir, bin + QStringLiteral("temp/"));
    p.EnsureDirectories();
    for (const QString& dir : {p.languageDir, p.projDir, p.tempDir})
        EXPECT_TRUE(QDir(dir).exists()) << dir.toStdString();
}

TEST(AppPaths, ReadOnlyProgramDirectoryUsesXdgDirectoriesAndInstalledLanguages)
{
    QTemporaryDir tmp;
    const AppPaths p = AppPaths::Resolve(Roots(tmp, false));
    EXPECT_FALSE(p.besideProgram);
    EXPECT_EQ(p.exeDir, tmp.filePath(QStringLiteral("bin/")));
    EXPECT_EQ(p.configFile, tmp.filePath(QStringLiteral("config/tavrel/config.xml")));
    EXPECT_EQ(p.advertFile, tmp.filePath(QStringLiteral("config/tavrel/Advert")));
    EXPECT_EQ(p.languageDir, tmp.filePath(QStringLiteral("share/tavrel/language/")));
    EXPECT_EQ(p.projDir, tmp.filePath(QStringLiteral("data/tavrel/ProjFile/")));
    EXPECT_EQ(p.tempDir, tmp.filePath(QStringLiteral("cache/tavrel/temp/")));
    p.EnsureDirectories();
    EXPECT_TRUE(QDir(p.projDir).exists());
    EXPECT_TRUE(QDir(p.tempDir).exists());
    EXPECT_TRUE(QDir(tmp.filePath(QStringLiteral("config/tavrel"))).exists());
    EXPECT_FALSE(QDir(p.languageDir).exists()); // installed data is only read
    EXPECT_FALSE(QDir(tmp.filePath(QStringLiteral("bin"))).exists());
}

TEST(AppPaths, RealWritabilityCheckAndInstalledDataBesidePrefix)
{
    QTemporaryDir tmp;
    const AppPathRoots roots = AppPathRoots::ForProgramDir(tmp.path());
    EXPECT_TRUE(AppPaths::Resolve(roots).besideProgram);
    EXPECT_EQ(roots.installedDataDir, QDir::cleanPath(tmp.path() + QStringLiteral("/../share/tavrel")));
    // A program directory that does not exist cannot hold the files.
    EXPECT_FALSE(AppPaths::ForProgramDir(tmp.filePath(QStringLiteral("nowhere"))).besideProgram);
}

} // namespace
