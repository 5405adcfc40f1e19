#include "FileReport.h"

#include <QDir>
#include <QFile>

namespace richtools {

QString FileReport(const QString& path, const QString& reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(" (") + reason + QLatin1Char(')');
}

bool CanRead(const QString& path, QString& reason)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        return true;
    reason = file.errorString();
    return false;
}

std::optional<QByteArray> ReadWholeFile(const QString& path, QString& reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

}  // namespace richtools
