/*
 * CanRead and ReadWholeFile both run one whole fileread::Read and copy its reason out on failure,
 * so CanRead costs a full read. FileReport joins a path and such a reason for a message.
 */
#include "frames/richtext/FileReport.h"

#include <QDir>

namespace richtools {

QString FileReport(const QString& path, const QString& reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(" (") + reason + QLatin1Char(')');
}

bool CanRead(const QString& path, QString& reason, fileread::Kind kind)
{
    return ReadWholeFile(path, reason, kind).has_value();
}

std::optional<QByteArray> ReadWholeFile(const QString& path, QString& reason, fileread::Kind kind)
{
    fileread::Result read = fileread::Read(path, kind);
    if (!read.Ok()) {
        reason = read.reason;
        return std::nullopt;
    }
    return std::move(read.bytes);
}

}  // namespace richtools
