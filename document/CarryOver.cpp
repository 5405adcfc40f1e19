#include "document/CarryOver.h"

#include "document/FileRead.h"
#include "document/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString StampFile(const AppPaths& paths)
{
    return QFileInfo(paths.configFile).absolutePath() + QStringLiteral("/carried-over");
}

QStringList CarriedFolders(const QString& stamp)
{
    // A missing or unreadable stamp reads as an empty list, so the carry-over is tried.
    const fileread::Result read = fileread::Read(stamp, fileread::Kind::Settings);
    if (!read.Ok())
        return {};
    return QString::fromUtf8(read.bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void CopyOne(const QString& from, const QString& to, CarryOverResult& result)
{
    // A source that is absent or not a regular file is skipped without any record.
    if (!QFileInfo(from).isFile())
        return;
    if (QFileInfo::exists(to)) {
        result.alreadyThere.emplace_back(from, to);
        return;
    }
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile source(from);
    if (!source.copy(to)) {
        result.failed << from + QStringLiteral(": ") + source.errorString();
        return;
    }
    result.copied.emplace_back(from, to);
}

} // namespace

QString CarryOverResult::NewPlaceOf(const QString& path) const
{
    // Both sides are cleaned, so "ProjFile/./hall.kq3" and "ProjFile/hall.kq3" match.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // A project not copied because the new place held one of that name is
    // the one there too: the original beside the program is never edited.
    for (const auto* moved : {&copied, &alreadyThere})
        for (const auto& [from, to] : *moved)
            if (QDir::cleanPath(from) == clean)
                return to;
    return path;
}

CarryOverResult CarryOverEarlierFiles(const AppPaths& paths)
{
    CarryOverResult result;
    if (paths.besideProgram)
        return result;
    // Cleaned so that the trailing '/' of exeDir is dropped and the folder compares exactly with
    // the lines in the stamp.
    const QString folder = QDir::cleanPath(paths.exeDir);
    const QString stamp = StampFile(paths);
    QStringList done = CarriedFolders(stamp);
    if (done.contains(folder))
        return result;

    CopyOne(paths.exeDir + QStringLiteral("config.xml"), paths.configFile, result);
    CopyOne(paths.exeDir + QStringLiteral("Advert"), paths.advertFile, result);
    const QDir projects(paths.exeDir + QStringLiteral("ProjFile"));
    // Only files matching *.kq3 directly in ProjFile are taken, in name order; a missing ProjFile
    // gives an empty list.
    for (const QFileInfo& file : projects.entryInfoList({QStringLiteral("*.kq3")}, QDir::Files, QDir::Name))
        CopyOne(file.absoluteFilePath(), paths.projDir + file.fileName(), result);

    // A folder with nothing to carry is noted too; one whose copy failed is
    // tried again at the next start.
    if (result.failed.isEmpty()) {
        done << folder;
        QString ignored;
        QDir().mkpath(QFileInfo(stamp).absolutePath());
        // A write error is ignored; the folder is then tried again at the next start, where the
        // files already copied count as alreadyThere.
        WriteWholeFile(stamp, done.join(QLatin1Char('\n')).toUtf8() + '\n', &ignored);
    }
    return result;
}
