/*
 * Works out where the program reads and writes its files. AppPathRoots gathers the raw roots: the
 * program folder, the XDG config, data and cache homes with their home-based fallbacks, the
 * installed share folder and whether to run portable. AppPaths::Resolve turns those roots into
 * concrete paths, either all beside the program when portable, or spread over the XDG folders.
 * ToStored and FromStored convert paths inside the program folder to relative form and back, and
 * EnsureDirectories creates the folders.
 */
#include "document/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace {

// A trailing slash lets callers append file names directly; an empty folder stays empty.
QString WithSlash(const QString& dir)
{
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')))
        return dir;
    return dir + QLatin1Char('/');
}

QString AbsoluteEnv(const char* name)
{
    // An unset variable gives an empty string, which is not absolute and so is dropped too.
    const QString v = qEnvironmentVariable(name);
    // XDG: relative values are invalid and ignored.
    return QDir::isAbsolutePath(v) ? v : QString();
}

// $HOME, else the home of the user's account; a scratch folder of the user
// when neither is known, so that nothing lands in "/".
QString HomeDir()
{
    if (QString home = AbsoluteEnv("HOME"); !home.isEmpty())
        return home;
    // The account's home is used only when it is an absolute path.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return QFile::decodeName(pw->pw_dir);
    // For uid 1000 this is the temp folder plus "/tavrel-1000".
    return QDir::tempPath() + QStringLiteral("/tavrel-%1").arg(getuid());
}

QString XdgDir(const char* name, const QString& home, const char* fallback)
{
    const QString v = AbsoluteEnv(name);
    // With XDG_CONFIG_HOME unset and home "/home/a", configHome is "/home/a/.config".
    return v.isEmpty() ? home + QLatin1String(fallback) : v;
}

bool PortableRequested(const QString& programDir)
{
    const QString v = qEnvironmentVariable(AppPathRoots::kPortableVariable);
    // Any non-empty value other than "0" turns portable mode on; otherwise the marker file in the
    // program folder decides.
    if (!v.isEmpty() && v != QLatin1String("0"))
        return true;
    return QFileInfo::exists(QDir(programDir).filePath(QLatin1String(AppPathRoots::kPortableMarker)));
}

} // namespace

AppPathRoots AppPathRoots::ForProgram(const QString& programDir)
{
    const QString home = HomeDir();
    AppPathRoots roots;
    roots.programDir = programDir;
    roots.configHome = XdgDir("XDG_CONFIG_HOME", home, "/.config");
    roots.dataHome = XdgDir("XDG_DATA_HOME", home, "/.local/share");
    roots.cacheHome = XdgDir("XDG_CACHE_HOME", home, "/.cache");
    // An installed program lives in <prefix>/bin; its data in <prefix>/share/tavrel.
    roots.installedDataDir = QDir::cleanPath(programDir + QStringLiteral("/../share/tavrel"));
    roots.portable = PortableRequested(programDir);
    return roots;
}

AppPathRoots AppPathRoots::FromSystem()
{
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    // Without an application object, or when it gives no folder, the folder of the running
    // executable is used.
    if (dir.isEmpty())
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return ForProgram(dir);
}

AppPaths AppPaths::ForProgramDir(const QString& programDir)
{
    AppPathRoots roots;
    roots.programDir = programDir;
    // Always portable; the other roots stay empty since the portable branch does not read them.
    roots.portable = true;
    return Resolve(roots);
}

AppPaths AppPaths::Resolve(const AppPathRoots& roots)
{
    AppPaths p;
    p.exeDir = WithSlash(roots.programDir);
    const QString besideLanguages = p.exeDir + QStringLiteral("language/");
    if (roots.portable) {
        p.besideProgram = true;
        p.configFile = p.exeDir + QStringLiteral("config.xml");
        p.advertFile = p.exeDir + QStringLiteral("Advert");
        p.languageDir = besideLanguages;
        p.projDir = p.exeDir + QStringLiteral("ProjFile/");
        p.tempDir = p.exeDir + QStringLiteral("temp/");
        return p;
    }
    p.besideProgram = false;
    const QString config = WithSlash(roots.configHome) + QStringLiteral("tavrel/");
    p.configFile = config + QStringLiteral("config.xml");
    p.advertFile = config + QStringLiteral("Advert");
    // A language folder beside the program wins over the installed one.
    p.languageDir = QFileInfo(besideLanguages).isDir() ? besideLanguages
                                                       : WithSlash(roots.installedDataDir) + QStringLiteral("language/");
    p.projDir = WithSlash(roots.dataHome) + QStringLiteral("tavrel/ProjFile/");
    p.tempDir = WithSlash(roots.cacheHome) + QStringLiteral("tavrel/temp/");
    return p;
}

QString AppPaths::ToStored(const QString& path) const
{
    // Paths are kept as given unless portable with a known program folder and absolute.
    if (!besideProgram || exeDir.isEmpty() || !QDir::isAbsolutePath(path))
        return path;
    // With exeDir "/media/p1/", "/media/p1/ProjFile/a.nkq" is stored as "ProjFile/a.nkq"; the
    // folder itself, cleaned to "/media/p1", is shorter and stays absolute.
    const QString folder = WithSlash(QDir::cleanPath(exeDir));
    const QString clean = QDir::cleanPath(path);
    // Inside means below the folder: "/media/p1-old/x" is not inside "/media/p1/".
    if (clean.size() <= folder.size() || !clean.startsWith(folder))
        return path;
    return clean.mid(folder.size());
}

QString AppPaths::FromStored(const QString& stored) const
{
    // exeDir ends in a slash, so appending the relative path gives a full one.
    if (stored.isEmpty() || exeDir.isEmpty() || QDir::isAbsolutePath(stored))
        return stored;
    return QDir::cleanPath(exeDir + stored);
}

void AppPaths::EnsureDirectories() const
{
    QDir root;
    // mkpath also creates missing parents; the language folder is created only beside the program.
    root.mkpath(projDir);
    root.mkpath(tempDir);
    if (besideProgram)
        root.mkpath(languageDir);
    root.mkpath(QFileInfo(configFile).absolutePath());
}
