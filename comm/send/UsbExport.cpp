#include "comm/send/UsbExport.h"

#include "document/NLanguage.h"
#include "document/NStream.h"
#include "document/WholeFile.h"
#include "document/FileRead.h"
#include "document/WallClock.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace sending {

namespace {


bool SyncPath(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

std::uint32_t ClockSeconds(const QDateTime& local) { return wallclock::Seconds32(local); }

std::array<std::uint8_t, 6> TimeFileBytes(const QDateTime& local)
{
    const std::uint32_t s = ClockSeconds(local);
    return {'K', 'Q', std::uint8_t(s >> 24), std::uint8_t(s >> 16), std::uint8_t(s >> 8), std::uint8_t(s)};
}

bool WriteDurably(const QString& path, const QByteArray& bytes, QString* error)
{
    if (QString why; !WriteWholeFile(path, bytes, &why)) {
        if (error)
            *error = path + QStringLiteral(" (") + why + QStringLiteral(")");
        return false;
    }
    // The rename that replaced the file must reach the disk too: a stick
    // pulled right after the export would otherwise lose it.
    if (!SyncPath(path, O_RDONLY) || !SyncPath(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY)) {
        if (error)
            *error = path + QStringLiteral(" (fsync)");
        return false;
    }
    return true;
}

ExportFileSession::ExportFileSession(const NStream& image, ExportServices services)
    : ExportFileSession(std::move(services))
{
    SetImage(image.Bytes());
}

ExportFileSession::ExportFileSession(ExportServices services) : services_(std::move(services))
{
    if (!services_.mounts)
        services_.mounts = SystemMounts;
    if (!services_.now)
        services_.now = [] { return QDateTime::currentDateTime(); };
    adjustTime = services_.now();
    ListDrives();
}

void ExportFileSession::ListDrives()
{
    drives_ = RemovableVolumes(services_.mounts(), services_.sysfsRoot);
    selected_ = Count() > 0 ? 0 : -1;
}

void ExportFileSession::ChooseFolder(const QString& path)
{
    if (path.isEmpty())
        return;
    folder_ = QDir::cleanPath(path);
    selected_ = int(drives_.size());
}

QStringList ExportFileSession::DriveTexts(const std::function<QString(const QString&)>& showPath) const
{
    const auto entry = [&](const QString& key, const QString& path) {
        return GetParam(key) + QStringLiteral(" ( ") + (showPath ? showPath(path) : path) + QStringLiteral(" )");
    };
    QStringList texts;
    for (const MountedVolume& v : drives_)
        texts.append(entry(QStringLiteral("Device"), v.rootPath));
    if (!folder_.isEmpty())
        texts.append(entry(QStringLiteral("ExportFolder"), folder_));
    return texts;
}

void ExportFileSession::GetSystemTime()
{
    adjustTime = services_.now();
}

bool ExportFileSession::CopyThroughScratch(const QByteArray& bytes, const QString& target, QString* error) const
{
    QDir().mkpath(services_.scratchDir);
    const QString scratch = services_.scratchDir + QLatin1String(kScratchFileName);
    if (QString why; !WriteWholeFile(scratch, bytes, &why)) {
        *error = scratch + QStringLiteral(" (") + why + QStringLiteral(")");
        return false;
    }
    QFile copy(scratch);
    if (!copy.open(QIODevice::ReadOnly)) {
        *error = scratch + QStringLiteral(" (") + copy.errorString() + QStringLiteral(")");
        return false;
    }
    return WriteDurably(target, copy.readAll(), error);
}

bool ExportFileSession::Rename(const QString& from, const QString& to) const
{
    if (services_.rename)
        return services_.rename(from, to);
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

ExportResult ExportFileSession::Export()
{
    if (!hasImage_)
        return {ExportResult::Failed, GetParam(QStringLiteral("GeneratingData")), {}};
    // The limit of sending holds for the disk too: an image no controller
    // takes is not written, and the set on the disk is kept.
    if (QString why; !fileread::Fits(fileread::Kind::Image, image_.size(), &why))
        return Failure(QLatin1String(kImageFileName) + QLatin1Char(' ') + why);
    if (selected_ < 0 || selected_ >= Count())
        return {ExportResult::NoDevice, GetParam(QStringLiteral("PlaseSelectDevice")), {}};
    QString root = selected_ < int(drives_.size()) ? drives_[std::size_t(selected_)].rootPath : folder_;
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');

    // The controller reads the image and the time file as one set: both are
    // written whole under hidden names first and take their places only
    // then, so that a failure leaves the disk with the set it had.
    struct Staged {
        QString temp;
        QString target;
    };
    std::vector<Staged> staged;
    const auto discard = [&staged] {
        for (const Staged& s : staged)
            QFile::remove(s.temp);
    };
    const auto stage = [&](const QByteArray& bytes, const char* name, QString* error) {
        Staged s{root + QLatin1Char('.') + QLatin1String(name) + QStringLiteral(".part"), root + QLatin1String(name)};
        if (!CopyThroughScratch(bytes, s.temp, error)) {
            QFile::remove(s.temp);
            // The user knows the file by its own name, not the hidden one.
            error->replace(s.temp, s.target);
            return false;
        }
        staged.push_back(std::move(s));
        return true;
    };

    // A folder in the place of either file can be neither replaced nor
    // removed: refuse before anything is written.
    for (const char* name : {kImageFileName, kTimeFileName}) {
        const QFileInfo target(root + QLatin1String(name));
        if (target.isDir() && !target.isSymLink())
            return Failure(target.filePath() + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(EISDIR)) +
                           QStringLiteral(")"));
    }

    QString error;
    if (!stage(image_, kImageFileName, &error)) {
        discard();
        return Failure(error);
    }
    if (exportTime) {
        const auto bytes = TimeFileBytes(adjustTime);
        if (!stage(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), kTimeFileName,
                   &error)) {
            discard();
            return Failure(error);
        }
    }

    // The files of the earlier export step aside under hidden names, the new
    // ones take their places, and only then are the old ones removed. A time
    // file left from an earlier export steps aside too when no clock is sent:
    // it would set the clock again. When any rename fails, the old set is put
    // back whole.
    struct Moved {
        QString from;
        QString to;
    };
    std::vector<Moved> asideOld;
    std::vector<QString> placedNew;
    const auto rollBack = [&](const QString& detail) {
        bool whole = true;
        for (auto it = placedNew.rbegin(); it != placedNew.rend(); ++it)
            whole = QFile::remove(*it) && whole;
        for (auto it = asideOld.rbegin(); it != asideOld.rend(); ++it)
            whole = Rename(it->to, it->from) && whole;
        discard();
        return Failure(detail, whole ? QStringLiteral("ExportOldSetKept") : QStringLiteral("ExportSetBroken"));
    };
    for (const char* name : {kImageFileName, kTimeFileName}) {
        const QString target = root + QLatin1String(name);
        if (fileread::Absent(target))
            continue;
        const QString aside = root + QLatin1Char('.') + QLatin1String(name) + QStringLiteral(".old");
        if (!Rename(target, aside))
            return rollBack(target + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errno)) +
                            QStringLiteral(")"));
        asideOld.push_back({target, aside});
    }
    for (const Staged& s : staged) {
        if (!Rename(s.temp, s.target))
            return rollBack(s.target + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errno)) +
                            QStringLiteral(")"));
        placedNew.push_back(s.target);
    }
    staged.clear();
    for (const Moved& m : asideOld)
        QFile::remove(m.to);
    if (!SyncPath(root, O_RDONLY | O_DIRECTORY))
        return Failure(root + QStringLiteral(" (fsync)"));
    return {ExportResult::Exported, GetParam(QStringLiteral("ExportSuccess")), GetParam(QStringLiteral("Export"))};
}

ExportResult ExportFileSession::Failure(const QString& detail, const QString& diskHoldsKey) const
{
    QString text = GetParam(QStringLiteral("Error")) + QStringLiteral(":") + detail;
    if (!diskHoldsKey.isEmpty())
        text += QLatin1Char('\n') + GetParam(diskHoldsKey);
    return {ExportResult::Failed, text, {}};
}

QString ExportFileSession::GetParam(const QString& key) const
{
    return services_.language ? services_.language->GetParam(key) : key;
}

} // namespace sending
