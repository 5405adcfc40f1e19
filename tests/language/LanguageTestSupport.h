#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>

namespace langtest {

// The source tree: TAVREL_SOURCE_DIR when the runner sets it, else the tree
// this test was configured from.
inline QString SourceDir()
{
    const char* dir = std::getenv("TAVREL_SOURCE_DIR");
    if (dir && *dir)
        return QString::fromLocal8Bit(dir);
    return QStringLiteral(TAVREL_SOURCE_DIR_DEFAULT);
}

inline QString SourceLanguageDir()
{
    return QDir(SourceDir()).filePath(QStringLiteral("language"));
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace langtest
