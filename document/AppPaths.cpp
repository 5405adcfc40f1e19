#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString WithSlash(const QString& dir)
{
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')))
        return dir;
    return dir + QLatin1Char('/');
}

QString EnvDir(const char* name, const QString& fallback)
{
    const QString v = qEnvironmentVariable(name);
    // XDG: relative values are invalid and ignored.
    return !v.isEmpty() && QDir::isAbsolutePath(v) ? v : fallback;
}

bool RealIsWritable(const QString& dir)
{
    const QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}

} // namespace

AppPathRoots AppPathRoots::ForProgramDir(const QString& programDir)
{
    const QString home = QDir::homePath();
    AppPathRoots roots;
    roots.programDir = programDir;
    roots.configHome = EnvDir("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    roots.dataHome = EnvDir("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    roots.cacheHome = EnvDir("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    // An installed program lives in <prefix>/bin; its data in <prefix>/share/tavrel.
    roots.installedDataDir = QDir::cleanPath(programDir + QStringLiteral("/../share/tavrel"));
    roots.isWritable = RealIsWritable;
    return roots;
}

AppPathRoots AppPathRoots::FromSystem()
{
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (dir.isEmpty())
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return ForProgramDir(dir);
}

AppPaths AppPaths::Resolve(const AppPathRoots& roots)
{
    AppPaths p;
    p.exeDir = WithSlash(roots.programDir);
    const bool writable = roots.isWritable ? roots.isWritable(roots.programDir) : RealIsWritable(roots.programDir);
    if (writable) {
        p.besideProgram = true;
        p.configFile = p.exeDir + QStringLiteral("config.xml");
        p.advertFile = p.exeDir + QStringLiteral("Advert");
        p.languageDir = p.exeDir + QStringLiteral("language/");
        p.projDir = p.exeDir + QStringLiteral("ProjFile/");
        p.tempDir = p.exeDir + QStringLiteral("temp/");
        return p;
    }
    p.besideProgram = false;
    const QString config = WithSlash(roots.configHome) + QStringLiteral("tavrel/");
    p.configFile = config + QStringLiteral("config.xml");
    p.advertFile = config + QStringLiteral("Advert");
    p.languageDir = WithSlash(roots.installedDataDir) + QStringLiteral("language/");
    p.projDir = WithSlash(roots.dataHome) + QStringLiteral("tavrel/ProjFile/");
    p.tempDir = WithSlash(roots.cacheHome) + QStringLiteral("tavrel/temp/");
    return p;
}

void AppPaths::EnsureDirectories() const
{
    QDir root;
    root.mkpath(projDir);
    root.mkpath(tempDir);
    if (besideProgram)
        root.mkpath(languageDir);
    root.mkpath(QFileInfo(configFile).absolutePath());
}
