// Writing a screen's display image onto a removable disk for the controller
// to read: "default.kqs" (the image as built) and, when asked, "time.kqs"
// (the clock the controller is to set), both in the volume's root.
#pragma once

#include "comm/send/RemovableVolumes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class NLanguage;
class NStream;

namespace sending {

inline constexpr char kImageFileName[] = "default.kqs";
inline constexpr char kTimeFileName[] = "time.kqs";
inline constexpr char kScratchFileName[] = "temp.kqs";

// Whole seconds from 1970-01-01 00:00 to the local date and time as shown
// (no time-zone conversion), rounded to the nearest second (halves away from
// zero) and held within 0 .. 2^32 - 1.
std::uint32_t ClockSeconds(const QDateTime& local);

// "KQ" and ClockSeconds, big-endian.
std::array<std::uint8_t, 6> TimeFileBytes(const QDateTime& local);

// Writes `bytes` to `path` so that the file is either replaced whole or left
// as it was, and flushed to the device (file and directory) before returning.
bool WriteDurably(const QString& path, const QByteArray& bytes, QString* error);

struct ExportServices {
    const NLanguage* language = nullptr;
    QString scratchDir;                   // where temp.kqs is kept; ends with a separator
    MountSource mounts;                   // empty: SystemMounts
    QString sysfsRoot = QStringLiteral("/sys");
    std::function<QDateTime()> now;       // empty: the local clock
    // Renames `from` to `to`, replacing a file there; false with errno set
    // on failure. Empty: rename(2). Tests put a disk pulled out mid-export here.
    std::function<bool(const QString& from, const QString& to)> rename;
};

struct ExportResult {
    enum Kind { Exported, NoDevice, Failed };
    Kind kind = Failed;
    QString text;      // what to tell the user
    QString caption;   // the message box's caption (Exported)
};

class ExportFileSession {
public:
    // Holds the image's bytes (shared with `image`, not copied).
    ExportFileSession(const NStream& image, ExportServices services);
    // A session whose image is still being built: Export refuses until
    // SetImage has given it one.
    explicit ExportFileSession(ExportServices services);

    void SetImage(const QByteArray& bytes) { image_ = bytes; hasImage_ = true; }
    bool HasImage() const { return hasImage_; }

    // Lists the removable volumes again; the first entry is selected when
    // there is one.
    void ListDrives();
    const std::vector<MountedVolume>& Drives() const { return drives_; }
    // A folder to export into instead of a drive: a card reader or a disk the
    // system does not flag as removable, a disk mounted by hand, a folder
    // copied to a card later. It gets the same files as a drive's root, is
    // offered after the drives (also after listing them again) and is
    // selected when chosen. An empty path is ignored.
    void ChooseFolder(const QString& path);
    const QString& Folder() const { return folder_; }
    // Drives, then the folder.
    int Count() const { return int(drives_.size()) + (folder_.isEmpty() ? 0 : 1); }
    // "Device ( <mount path> )" per volume, then "Folder ( <path> )", in list
    // order; `showPath` (when given) turns each path into the text shown.
    QStringList DriveTexts(const std::function<QString(const QString&)>& showPath = {}) const;
    int Selected() const { return selected_; }
    void Select(int index) { selected_ = index >= 0 && index < Count() ? index : -1; }

    bool exportTime = false;
    QDateTime adjustTime;
    // adjustTime = now.
    void GetSystemTime();

    // Writes the files onto the selected volume or into the folder.
    ExportResult Export();

private:
    QString GetParam(const QString& key) const;
    // "Error:<detail>", then, when given, the sentence that says which set
    // of files the disk holds now.
    ExportResult Failure(const QString& detail, const QString& diskHoldsKey = {}) const;
    bool CopyThroughScratch(const QByteArray& bytes, const QString& target, QString* error) const;
    bool Rename(const QString& from, const QString& to) const;

    QByteArray image_;
    bool hasImage_ = false;
    ExportServices services_;
    std::vector<MountedVolume> drives_;
    QString folder_;
    int selected_ = -1;
};

} // namespace sending
