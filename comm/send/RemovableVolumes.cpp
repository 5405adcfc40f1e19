#include "comm/send/RemovableVolumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace sending {

namespace {

// The disk under <sysfs>/block that `block` is, or holds as a partition.
QString DiskOf(const QString& block, const QString& sysfsRoot)
{
    const QDir blocks(sysfsRoot + QStringLiteral("/block"));
    if (block.isEmpty() || block.contains(QLatin1Char('/')) || block.startsWith(QLatin1Char('.')))
        return {};
    if (blocks.exists(block))
        return block;
    // Partitions appear as sub-directories of their disk.
    const QStringList disks = blocks.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& disk : disks)
        if (QFileInfo::exists(blocks.filePath(disk) + QLatin1Char('/') + block + QStringLiteral("/partition")))
            return disk;
    return {};
}

} // namespace

std::vector<MountedVolume> SystemMounts()
{
    std::vector<MountedVolume> mounts;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        if (!s.isValid())
            continue;
        mounts.push_back({s.rootPath(), QString::fromLocal8Bit(s.device()), s.name(), s.isReadOnly(), s.isReady()});
    }
    return mounts;
}

bool IsRemovableDevice(const QString& device, const QString& sysfsRoot)
{
    // /dev/disk/by-* links and the like lead to the real node.
    QString node = device;
    const QFileInfo info(device);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        node = info.canonicalFilePath();
    const QString disk = DiskOf(QFileInfo(node).fileName(), sysfsRoot);
    if (disk.isEmpty())
        return false;
    const QString diskDir = sysfsRoot + QStringLiteral("/block/") + disk;
    QFile removable(diskDir + QStringLiteral("/removable"));
    if (removable.open(QIODevice::ReadOnly) && removable.readAll().trimmed() == "1")
        return true;
    const QString bus = QFileInfo(diskDir + QStringLiteral("/device")).canonicalFilePath();
    // USB disks hang below a host controller node named usb<N>.
    if (bus.contains(QStringLiteral("/usb")))
        return true;
    // A memory card in a built-in reader says it is not removable; its card
    // type tells it apart from soldered-on storage (eMMC says "MMC").
    QFile cardType(diskDir + QStringLiteral("/device/type"));
    return cardType.open(QIODevice::ReadOnly) && cardType.readAll().trimmed() == "SD";
}

std::vector<MountedVolume> RemovableVolumes(const std::vector<MountedVolume>& mounts, const QString& sysfsRoot)
{
    std::vector<MountedVolume> out;
    for (const MountedVolume& m : mounts)
        if (m.ready && !m.readOnly && IsRemovableDevice(m.device, sysfsRoot))
            out.push_back(m);
    std::sort(out.begin(), out.end(),
              [](const MountedVolume& a, const MountedVolume& b) { return a.rootPath < b.rootPath; });
    return out;
}

} // namespace sending
