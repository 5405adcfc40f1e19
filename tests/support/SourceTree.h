// Where a test program finds the source tree (language files, sample files,
// the README): TAVREL_SOURCE_DIR when the runner sets it (ctest does), else
// the tree the program was built from, so a test program also runs by hand
// from any folder.
#pragma once

#include <QDir>
#include <QString>

namespace testsupport {

inline QString SourceDir()
{
    const QString set = qEnvironmentVariable("TAVREL_SOURCE_DIR");
    return set.isEmpty() ? QStringLiteral(TAVREL_TEST_SOURCE_DIR) : set;
}

// `relative` below the source tree.
inline QString SourcePath(const QString& relative)
{
    return QDir(SourceDir()).filePath(relative);
}

inline QString LanguageDir()
{
    return SourcePath(QStringLiteral("language"));
}

} // namespace testsupport
