/*
 * Reads whole files under a byte ceiling that depends on the kind of file. Limit gives each kind's
 * ceiling, and writers call Fits to check a size against it. Read passes the path's system
 * encoding and that ceiling to the platform's bounded reader, then turns the outcome into a
 * Result. Absent encodes the path the same way and asks the platform layer whether anything is
 * there.
 */
#include "document/FileRead.h"

#include "document/DisplayImage.h"

#include "lanpost/FirmwareHead.h"
#include "platform/BoundedRead.h"

#include <QDir>
#include <QFile>

namespace fileread {

qint64 Limit(Kind kind)
{
    constexpr qint64 kMB = 1024 * 1024;
    switch (kind) {
    case Kind::Settings: return 1 * kMB;
    case Kind::Advert: return 1 * kMB;
    case Kind::Language: return 4 * kMB;
    case Kind::Project: return 64 * kMB;
    case Kind::Page: return 16 * kMB;
    case Kind::Picture: return 256 * kMB;
    case Kind::Pattern: return 16 * kMB;
    case Kind::Firmware: return qint64(lanpost::FirmwareHead::kMaxFileSize);
    case Kind::Image: return qint64(image::kMaxSize);
    }
    // Reached only for a value outside the listed kinds; the limit of 0 then lets Fits pass only a
    // size of 0.
    return 0;
}

bool Fits(Kind kind, qint64 size, QString* reason)
{
    const qint64 limit = Limit(kind);
    // A negative size is refused too, and a size equal to the limit fits: a Project of 67108864
    // bytes passes, one of 67108865 does not.
    if (size >= 0 && size <= limit)
        return true;
    if (reason)
        *reason = QStringLiteral("is too large (more than %1)")
                      .arg(QString::fromStdString(platform::SizeText(std::uint64_t(limit))));
    return false;
}

bool Absent(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    return platform::NothingAt(std::string(name.constData(), std::size_t(name.size())));
}

Result Read(const QString& path, Kind kind)
{
    const QByteArray name = QFile::encodeName(path);
    platform::BoundedRead read = platform::ReadBoundedFile(std::string(name.constData(), std::size_t(name.size())),
                                                           std::size_t(Limit(kind)));
    Result result;
    // On success, reason and error stay empty; on failure, bytes stays empty.
    result.code = read.error;
    if (read.Ok()) {
        result.bytes = QByteArray(reinterpret_cast<const char*>(read.bytes.data()), qsizetype(read.bytes.size()));
        return result;
    }
    result.reason = QString::fromStdString(read.why);
    // The path is shown with the platform's separators, followed by ": " and the reader's reason.
    result.error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + result.reason;
    return result;
}

}  // namespace fileread
