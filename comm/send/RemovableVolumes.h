// Mounted volumes on removable block devices: the disks a controller can
// take its display image from. A volume counts when its disk says it is
// removable (<sysfs>/block/<disk>/removable is 1), sits on a USB bus (the
// disk's device link leads through a "usb" node), or is an SD card in a
// built-in reader (<disk>/device/type is "SD"). Read-only mounts (optical
// discs, write-protected sticks) are left out: nothing can be exported there.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace sending {

struct MountedVolume {
    QString rootPath;      // where it is mounted
    QString device;        // the block device, e.g. /dev/sdb1
    QString name;          // the volume label, may be empty
    bool readOnly = false;
    bool ready = true;
};

using MountSource = std::function<std::vector<MountedVolume>()>;

// The mounted volumes of this system (QStorageInfo).
std::vector<MountedVolume> SystemMounts();

// True when `device` (a /dev path or a block name) is a removable disk or a
// partition of one, as told by the sysfs tree at `sysfsRoot`.
bool IsRemovableDevice(const QString& device, const QString& sysfsRoot);

// The writable, ready volumes of `mounts` on removable disks, sorted by
// their mount path.
std::vector<MountedVolume> RemovableVolumes(const std::vector<MountedVolume>& mounts, const QString& sysfsRoot);

} // namespace sending
