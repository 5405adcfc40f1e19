/*
 * Shared by the language tests: finds the language folder under the source tree and writes test
 * files, failing unless every byte is written.
 */
#pragma once

#include "tests/support/SourceTree.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>

namespace langtest {

using testsupport::SourceDir;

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
