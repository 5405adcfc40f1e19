/*
 * Tests where AppPaths::Resolve puts the user's config, advert, project and temp files and the
 * language folder, and how CarryOverEarlierFiles copies files left in the program folder to those
 * places. Each test first builds a Sandbox, which points HOME and the three XDG variables into a
 * temporary folder and clears the portable variable, so Resolve sees only the sandbox. EnvGuard
 * records each variable before its first change and restores it on destruction. Portable installs,
 * asked for by a marker file or by the variable, keep every path beside the program; all other
 * cases use XDG locations.
 */
#include "document/AppPaths.h"
#include "document/CarryOver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>

namespace {

// Sets or clears environment variables for one test and puts back what was there.
class EnvGuard {
public:
    void Set(const char* name, const std::optional<QString>& value)
    {
        // Only the first Set of a name records the old value, so a name set several times in one
        // guard is still restored to what it was before the guard.
        if (!saved_.count(name))
            saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    // Restores every name this guard touched, whether it had been set or unset.
    ~EnvGuard()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<QByteArray>> saved_;
};

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // Creates the parent folders first, so tests can write deep paths such as ProjFile entries in
    // one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // An ASSERT in a void helper returns only from the helper; the calling test goes on and fails
    // on its later checks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // The marker text makes a missing file compare unequal to any expected content, including
    // empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A temporary home with XDG variables pointing into it, and a program folder.
struct Sandbox {
    // Declared before env, so env is destroyed first and the variables are restored before the
    // temporary folder is removed.
    QTemporaryDir tmp;
    EnvGuard env;
    QString Path(const char* sub) const { return tmp.filePath(QLatin1String(sub)); }
    Sandbox()
    {
        env.Set("HOME", Path("home"));
        env.Set("XDG_CONFIG_HOME", Path("config"));
        env.Set("XDG_DATA_HOME", Path("data"));
        env.Set("XDG_CACHE_HOME", Path("cache"));
        // Clears any portable setting inherited from the outer environment, which would otherwise
        // make every resolution portable.
        env.Set(AppPathRoots::kPortableVariable, std::nullopt);
    }
};

// Checks only the XDG-based paths. The program and language folders depend on where the program
// lives, so each test checks those itself.
void ExpectUnderXdg(const AppPaths& p, const Sandbox& s)
{
    EXPECT_FALSE(p.besideProgram);
    EXPECT_EQ(p.configFile, s.Path("config/tavrel/config.xml"));
    EXPECT_EQ(p.advertFile, s.Path("config/tavrel/Advert"));
    EXPECT_EQ(p.projDir, s.Path("data/tavrel/ProjFile/"));
    EXPECT_EQ(p.tempDir, s.Path("cache/tavrel/temp/"));
}

TEST(AppPaths, WritableBuildFolderKeepsTheUsersFilesUnderXdgAndReadsLanguagesBesideTheProgram)
{
    Sandbox s;
    // A language folder beside the program is used, even though the user's files still go under
    // XDG.
    QDir().mkpath(s.Path("build/bin/language"));
    const AppPaths p = AppPaths::Resolve(AppPathRoots::ForProgram(s.Path("build/bin")));
    ExpectUnderXdg(p, s);
    EXPECT_EQ(p.exeDir, s.Path("build/bin/"));
    EXPECT_EQ(p.languageDir, s.Path("build/bin/language/"));
    p.EnsureDirectories();
    for (const QString& dir : {p.projDir, p.tempDir, s.Path("config/tavrel")})
        EXPECT_TRUE(QDir(dir).exists()) << dir.toStdString();
    // Nothing of the user's is created in the build tree.
    EXPECT_EQ(QDir(s.Path("build/bin")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("language")});
}

TEST(AppPaths, ReadOnlyInstalledPrefixReadsLanguagesFromItsDataFolder)
{
    Sandbox s;
    QDir().mkpath(s.Path("prefix/bin"));
    QDir().mkpath(s.Path("prefix/share/tavrel/language"));
    // Without write permission on bin, language files are read from prefix/share instead of beside
    // the program.
    QFile::setPermissions(s.Path("prefix/bin"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const AppPaths p = AppPaths::Resolve(AppPathRoots::ForProgram(s.Path("prefix/bin")));
    ExpectUnderXdg(p, s);
    EXPECT_EQ(p.languageDir, s.Path("prefix/share/tavrel/language/"));
    p.EnsureDirectories();
    EXPECT_TRUE(QDir(p.projDir).exists());
    // Gives the owner back write permission before the sandbox folder is removed.
    QFile::setPermissions(s.Path("prefix/bin"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(AppPaths, PortableInstallAskedByMarkerOrVariableKeepsEverythingBesideTheProgram)
{
    struct Case {
        const char* name;
        bool marker;
        std::optional<QString> variable;
        bool portable;
    };
    const Case cases[] = {
        {"marker file", true, std::nullopt, true},
        {"variable 1", false, QStringLiteral("1"), true},
        {"variable 0", false, QStringLiteral("0"), false},
        {"variable empty", false, QString(), false},
        {"neither", false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox s;
        // The trailing slash lets the expected paths be built by appending a file name, while
        // ForProgram is given the path without it.
        const QString bin = s.Path("bin/");
        QDir().mkpath(bin);
        if (c.marker)
            WriteFile(bin + QLatin1String(AppPathRoots::kPortableMarker), {});
        s.env.Set(AppPathRoots::kPortableVariable, c.variable);
        const AppPaths p = AppPaths::Resolve(AppPathRoots::ForProgram(s.Path("bin")));
        if (!c.portable) {
            ExpectUnderXdg(p, s);
            continue;
        }
        EXPECT_TRUE(p.besideProgram);
        EXPECT_EQ(p.configFile, bin + QStringLiteral("config.xml"));
        EXPECT_EQ(p.advertFile, bin + QStringLiteral("Advert"));
        EXPECT_EQ(p.languageDir, bin + QStringLiteral("language/"));
        EXPECT_EQ(p.projDir, bin + QStringLiteral("ProjFile/"));
        EXPECT_EQ(p.tempDir, bin + QStringLiteral("temp/"));
    }
}

TEST(AppPaths, RelativeOrUnsetXdgVariablesAndAnUnsetHomeFallBackToTheAccountsHome)
{
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    const QString accountHome = QFile::decodeName(pw->pw_dir);
    struct Case {
        const char* name;
        std::optional<QString> home;
        std::optional<QString> xdg; // all three XDG variables
        QString expectedHome;
    };
    // One sandbox serves every case; each case's guard overrides HOME and XDG, and at the end of
    // the case restores them to the sandbox values.
    Sandbox s;
    const Case cases[] = {
        {"unset XDG", s.Path("home"), std::nullopt, s.Path("home")},
        {"empty XDG", s.Path("home"), QString(), s.Path("home")},
        {"relative XDG", s.Path("home"), QStringLiteral("relative/dir"), s.Path("home")},
        {"HOME unset", std::nullopt, std::nullopt, accountHome},
        {"HOME relative", QStringLiteral("somewhere"), std::nullopt, accountHome},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvGuard env;
        env.Set("HOME", c.home);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            env.Set(name, c.xdg);
        const AppPaths p = AppPaths::Resolve(AppPathRoots::ForProgram(s.Path("bin")));
        // Relative or empty XDG values are ignored, so the default folders under the home are
        // used.
        EXPECT_EQ(p.configFile, c.expectedHome + QStringLiteral("/.config/tavrel/config.xml"));
        EXPECT_EQ(p.projDir, c.expectedHome + QStringLiteral("/.local/share/tavrel/ProjFile/"));
        EXPECT_EQ(p.tempDir, c.expectedHome + QStringLiteral("/.cache/tavrel/temp/"));
    }
}

TEST(AppPaths, ForProgramDirKeepsEverythingInsideTheGivenFolder)
{
    QTemporaryDir tmp;
    const AppPaths p = AppPaths::ForProgramDir(tmp.path());
    for (const QString& path : {p.configFile, p.advertFile, p.languageDir, p.projDir, p.tempDir})
        EXPECT_TRUE(path.startsWith(tmp.path() + QLatin1Char('/'))) << path.toStdString();
}

TEST(CarryOver, CopiesAnEarlierVersionsFilesOnceWithoutOverwritingOrDeleting)
{
    Sandbox s;
    const QString bin = s.Path("build/bin/");
    WriteFile(bin + QStringLiteral("config.xml"), "old config");
    WriteFile(bin + QStringLiteral("Advert"), "old advert");
    WriteFile(bin + QStringLiteral("ProjFile/a.kq3"), "old a");
    WriteFile(bin + QStringLiteral("ProjFile/b.kq3"), "old b");
    WriteFile(bin + QStringLiteral("ProjFile/notes.txt"), "not a project");
    // Already at the new places: a newer config and a project of the same name.
    const AppPaths p = AppPaths::Resolve(AppPathRoots::ForProgram(s.Path("build/bin")));
    WriteFile(p.configFile, "new config");
    WriteFile(p.projDir + QStringLiteral("b.kq3"), "new b");

    // Expected: Advert and a.kq3 are copied; config.xml and b.kq3 are reported as already there
    // and are not overwritten. notes.txt is not carried because it is not a project.
    const CarryOverResult first = CarryOverEarlierFiles(p);
    EXPECT_TRUE(first.failed.isEmpty()) << first.failed.join(QLatin1Char('\n')).toStdString();
    const std::vector<std::pair<QString, QString>> copied = {
        {bin + QStringLiteral("Advert"), p.advertFile},
        {bin + QStringLiteral("ProjFile/a.kq3"), p.projDir + QStringLiteral("a.kq3")},
    };
    const std::vector<std::pair<QString, QString>> alreadyThere = {
        {bin + QStringLiteral("config.xml"), p.configFile},
        {bin + QStringLiteral("ProjFile/b.kq3"), p.projDir + QStringLiteral("b.kq3")},
    };
    EXPECT_EQ(first.copied, copied);
    EXPECT_EQ(first.alreadyThere, alreadyThere);

    const std::pair<QString, QByteArray> contents[] = {
        {p.configFile, "new config"},
        {p.advertFile, "old advert"},
        {p.projDir + QStringLiteral("a.kq3"), "old a"},
        {p.projDir + QStringLiteral("b.kq3"), "new b"},
        {bin + QStringLiteral("config.xml"), "old config"},
        {bin + QStringLiteral("Advert"), "old advert"},
        {bin + QStringLiteral("ProjFile/a.kq3"), "old a"},
        {bin + QStringLiteral("ProjFile/b.kq3"), "old b"},
    };
    // The new places keep their own newer content, and every file in the build folder is left as
    // it was.
    for (const auto& [path, bytes] : contents)
        EXPECT_EQ(ReadFile(path), bytes) << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(p.projDir + QStringLiteral("notes.txt")));
    EXPECT_EQ(first.NewPlaceOf(bin + QStringLiteral("ProjFile/a.kq3")), p.projDir + QStringLiteral("a.kq3"));
    // b was not copied because the new place had one: that one is b now.
    EXPECT_EQ(first.NewPlaceOf(bin + QStringLiteral("ProjFile/b.kq3")), p.projDir + QStringLiteral("b.kq3"));

    // Once: a project the user deletes from the new place does not come back.
    QFile::remove(p.projDir + QStringLiteral("a.kq3"));
    // A second run copies nothing, even though a.kq3 is now missing from its new place.
    EXPECT_TRUE(CarryOverEarlierFiles(p).Empty());
    EXPECT_FALSE(QFileInfo::exists(p.projDir + QStringLiteral("a.kq3")));
}

TEST(CarryOver, NothingHappensForAPortableInstall)
{
    QTemporaryDir tmp;
    WriteFile(tmp.filePath(QStringLiteral("config.xml")), "x");
    // The program folder is itself the home of the files, so there is nothing to carry over.
    EXPECT_TRUE(CarryOverEarlierFiles(AppPaths::ForProgramDir(tmp.path())).Empty());
}

} // namespace
