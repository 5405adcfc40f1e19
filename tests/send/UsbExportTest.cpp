// The USB-disk export: which mounted volumes count as removable (a fake
// sysfs tree and mount list), the clock file's bytes, the files written onto
// the volume, and the failures that must not be reported as success.
#include "tests/send/SendFixture.h"

#include "document/DisplayImage.h"
#include "document/NStream.h"
#include "comm/widgets/send/TExportFileForm.h"
#include "comm/send/UsbExport.h"
#include "tests/support/SourceTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

using namespace sendtest;
using sending::ExportResult;
using sending::MountedVolume;

namespace {

// ASSERT in a void helper only returns from Put, not from the calling test; the failure is still
// recorded against the test.
void Put(const QString& path, const QByteArray& bytes)
{
    // Parent folders are created first, so a single call can lay down deep sysfs paths such as
    // block/sdb/sdb1/partition.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Get(const QString& path)
{
    QFile f(path);
    // An unreadable or missing file yields the text <missing>, which never equals an expected
    // image and appears plainly in the failure output.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// sdb: removable stick; sda: fixed disk; sdc: fixed-looking disk on a USB
// bus; sr0: optical drive (removable, mounted read-only).
class FakeSystem {
public:
    // Builds a small sysfs tree and a mount list under a temporary folder, so device checks read
    // these files instead of the real system's.
    FakeSystem()
    {
        EXPECT_TRUE(dir.isValid());
        Put(Sys("block/sdb/removable"), "1\n");
        Put(Sys("block/sdb/sdb1/partition"), "1\n");
        Put(Sys("block/sda/removable"), "0\n");
        Put(Sys("block/sda/sda1/partition"), "1\n");
        Put(Sys("block/sdc/removable"), "0\n");
        Put(Sys("block/sdc/sdc1/partition"), "1\n");
        const QString usbDevice = Sys("devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/6:0:0:0");
        EXPECT_TRUE(QDir().mkpath(usbDevice));
        // sdc says it is not removable, but its device link resolves into a path under a USB bus,
        // and the cases below expect /dev/sdc1 to count as removable.
        EXPECT_TRUE(QFile::link(usbDevice, Sys("block/sdc/device")));
        // sr0 gets only a removable flag and no partition; it is mounted read-only below, which
        // keeps it out of the volume list while IsRemovableDevice still accepts it.
        Put(Sys("block/sr0/removable"), "1\n");
        // mmcblk0: an SD card in a built-in reader; mmcblk1: soldered-on
        // eMMC storage. Both say they are not removable and sit on no USB bus.
        const char* mmc[][2] = {{"0", "SD"}, {"1", "MMC"}};
        for (const auto& [n, type] : mmc) {
            const QString disk = QStringLiteral("block/mmcblk") + QLatin1String(n);
            const QString card = Sys("devices/platform/mmc-host/mmc_host/mmc") + QLatin1String(n) +
                                 QStringLiteral("/mmc") + QLatin1String(n) + QStringLiteral(":0001");
            Put(Sys(qPrintable(disk + QStringLiteral("/removable"))), "0\n");
            // disk.mid(6) drops the leading block/, so for n = 0 the partition file lands at
            // block/mmcblk0/mmcblk0p1/partition.
            Put(Sys(qPrintable(disk + QStringLiteral("/") + disk.mid(6) + QStringLiteral("p1/partition"))), "1\n");
            // The card's type file is the only thing that differs between the two: SD for mmcblk0
            // and MMC for mmcblk1.
            Put(card + QStringLiteral("/type"), QByteArray(type) + "\n");
            EXPECT_TRUE(QFile::link(card, Sys(qPrintable(disk + QStringLiteral("/device")))));
        }
        // Only these four mount points exist as folders; gone has no folder, and its device sdd
        // has no sysfs entry either.
        for (const char* m : {"stick", "hard", "usbdisk", "cd"})
            EXPECT_TRUE(QDir().mkpath(Media(m)));
        // The fourth field marks the disc as read-only; gone refers to /dev/sdd1, which the tree
        // above never describes.
        mounts = {
            {Media("stick"), QStringLiteral("/dev/sdb1"), QStringLiteral("STICK")},
            {Media("hard"), QStringLiteral("/dev/sda1"), {}},
            {Media("usbdisk"), QStringLiteral("/dev/sdc1"), {}},
            {Media("cd"), QStringLiteral("/dev/sr0"), {}, true},
            {Media("gone"), QStringLiteral("/dev/sdd1"), {}},
        };
    }
    QString Sys(const char* rel) const { return dir.path() + QStringLiteral("/sys/") + QLatin1String(rel); }
    QString SysRoot() const { return dir.path() + QStringLiteral("/sys"); }
    QString Media(const char* name) const { return dir.path() + QStringLiteral("/media/") + QLatin1String(name); }

    // An empty scratch argument selects a temp folder inside the fake root; a test can pass
    // another path to make staging writes fail.
    sending::ExportServices Services(const QString& scratch = {}) const
    {
        sending::ExportServices s;
        s.language = &English();
        s.scratchDir = scratch.isEmpty() ? dir.path() + QStringLiteral("/temp/") : scratch;
        // The lambda captures this and returns the current list on each call, so later edits to
        // mounts reach an existing session or form the next time it looks for drives.
        s.mounts = [this] { return mounts; };
        s.sysfsRoot = SysRoot();
        // A fixed clock; the form's time field starts at this value, and the expected clock bytes
        // KQ 4F AE 18 80 come from it.
        s.now = [] { return QDateTime(QDate(2012, 5, 12), QTime(8, 0)); };
        return s;
    }

    QTemporaryDir dir;
    std::vector<MountedVolume> mounts;
};

NStream TestImage()
{
    // Byte i is i*13+1 truncated to a char (i = 0 gives 1, i = 1 gives 14, i = 20 gives 261,
    // stored as 5), so a shifted or cut-off copy does not compare equal to the original.
    QByteArray bytes(700, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 13 + 1);
    return NStream(bytes);
}

// The export button writes on a worker; the answer comes through the event
// loop.
void ExportAndWait(TExportFileForm& form)
{
    // exportFileClick returns at once while the write runs elsewhere; waiting on Busy lets the
    // event loop deliver the outcome before the test checks messages.
    form.exportFileClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Busy(); }, 15000));
}

} // namespace

// The cases cover a partition and its whole disk, a name without /dev, an empty name, a path that
// climbs out of /dev, a non-device such as tmpfs, and both MMC cards.
TEST(UsbExport, RemovableDisksAndTheirPartitions)
{
    FakeSystem sys;
    struct Case {
        const char* device;
        bool removable;
    } cases[] = {
        {"/dev/sdb1", true}, {"/dev/sdb", true},  {"sdb1", true},      {"/dev/sda1", false}, {"/dev/sda", false},
        {"/dev/sdc1", true}, {"/dev/sr0", true},  {"/dev/sdd1", false}, {"", false},         {"/dev/..", false},
        {"tmpfs", false},    {"/dev/mmcblk0p1", true}, {"/dev/mmcblk0", true}, {"/dev/mmcblk1p1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sending::IsRemovableDevice(QString::fromLatin1(c.device), sys.SysRoot()), c.removable) << c.device;

    const auto volumes = sending::RemovableVolumes(sys.mounts, sys.SysRoot());
    // Out of five mounts only the stick and the USB-bus disk remain: sda is fixed, sr0 is
    // read-only, and sdd1 is unknown to sysfs.
    ASSERT_EQ(volumes.size(), 2u) << "the fixed disk, the read-only disc and the unknown device are left out";
    EXPECT_EQ(volumes[0].rootPath, sys.Media("stick"));
    EXPECT_EQ(volumes[1].rootPath, sys.Media("usbdisk"));

    // The SD card is offered beside the USB disks; the eMMC is not.
    auto withCards = sys.mounts;
    // The card and emmc folders are never created, yet the card is expected among the results, so
    // its acceptance depends on its sysfs data.
    withCards.push_back({sys.Media("card"), QStringLiteral("/dev/mmcblk0p1"), QStringLiteral("CARD")});
    withCards.push_back({sys.Media("emmc"), QStringLiteral("/dev/mmcblk1p1"), {}});
    const auto cards = sending::RemovableVolumes(withCards, sys.SysRoot());
    // Three volumes: the card, the stick and the USB disk; the eMMC is left out because its type
    // is MMC.
    ASSERT_EQ(cards.size(), 3u);
    // The card is expected first even though it was appended after the stick in the mount list.
    EXPECT_EQ(cards[0].rootPath, sys.Media("card"));

    const NStream image = TestImage();
    sending::ExportFileSession session(image, sys.Services());
    // With drives present, the session starts with the first one selected.
    EXPECT_EQ(session.Selected(), 0);
    const QString device = English().GetParam(QStringLiteral("Device"));
    // Each entry is the language's Device word followed by the mount path in spaced parentheses.
    EXPECT_EQ(session.DriveTexts(), (QStringList{device + QStringLiteral(" ( ") + sys.Media("stick") + QStringLiteral(" )"),
                                                 device + QStringLiteral(" ( ") + sys.Media("usbdisk") + QStringLiteral(" )")}));
}

// The expectations show the local wall-clock time counted as if it were UTC: 2012-05-12 is 15472
// days after 1970-01-01, and 15472×86400 + 8×3600 = 1336809600 = 0x4FAE1880.
TEST(UsbExport, ClockSecondsOfTheChosenLocalTime)
{
    struct Case {
        QDateTime time;
        std::uint32_t seconds;
    } cases[] = {
        {QDateTime(QDate(2012, 5, 12), QTime(8, 0)), 0x4FAE1880u},
        {QDateTime(QDate(1970, 1, 1), QTime(0, 0)), 0},
        {QDateTime(QDate(1970, 1, 1), QTime(0, 0, 1, 499)), 1},
        {QDateTime(QDate(1970, 1, 1), QTime(0, 0, 1, 999)), 1},                 // the second begun
        {QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59)), 0},                 // before 1970: held at 0
        {QDateTime(QDate(2106, 2, 7), QTime(6, 28, 15)), 0xFFFFFFFFu},
        {QDateTime(QDate(2200, 1, 1), QTime(0, 0)), 0xFFFFFFFFu},               // past the field: held
    };
    for (const Case& c : cases)
        EXPECT_EQ(sending::ClockSeconds(c.time), c.seconds) << c.time.toString().toStdString();
    const auto bytes = sending::TimeFileBytes(QDateTime(QDate(2012, 5, 12), QTime(8, 0)));
    // The time file is KQ followed by the four seconds bytes, most significant first.
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 6>{'K', 'Q', 0x4F, 0xAE, 0x18, 0x80}));
}

TEST(UsbExport, WritesTheImageAndTheTimeFileOrRemovesAStaleOne)
{
    FakeSystem sys;
    const NStream image = TestImage();
    sending::ExportFileSession session(image, sys.Services());
    // Index 1 is the USB disk, because the list order is stick, usbdisk.
    session.Select(1);
    session.exportTime = true;
    session.adjustTime = QDateTime(QDate(2012, 5, 12), QTime(8, 0));
    // An older image is placed on the disk so the test can check that it is replaced, not kept or
    // appended to.
    Put(sys.Media("usbdisk") + QStringLiteral("/default.kqs"), "an older image");

    ExportResult result = session.Export();
    EXPECT_EQ(result.kind, ExportResult::Exported);
    EXPECT_EQ(result.text, English().GetParam(QStringLiteral("ExportSuccess")));
    EXPECT_EQ(result.caption, English().GetParam(QStringLiteral("Export")));
    EXPECT_EQ(Get(sys.Media("usbdisk") + QStringLiteral("/default.kqs")), image.Bytes());
    EXPECT_EQ(Get(sys.Media("usbdisk") + QStringLiteral("/time.kqs")), QByteArray("KQ\x4F\xAE\x18\x80", 6));
    // Exactly two files must remain, so any temporary file used while replacing default.kqs or
    // time.kqs has to be gone.
    EXPECT_EQ(QDir(sys.Media("usbdisk")).entryList(QDir::Files), (QStringList{"default.kqs", "time.kqs"}))
        << "no leftovers of the replacing writes";
    EXPECT_FALSE(QFile::exists(sys.Media("stick") + QStringLiteral("/default.kqs")));

    // With the clock option off, the time.kqs left by the first export must be removed, so the
    // disk never pairs the new image with an old clock.
    session.exportTime = false;
    result = session.Export();
    EXPECT_EQ(result.kind, ExportResult::Exported);
    EXPECT_FALSE(QFile::exists(sys.Media("usbdisk") + QStringLiteral("/time.kqs")));
    EXPECT_EQ(Get(sys.Media("usbdisk") + QStringLiteral("/default.kqs")), image.Bytes());
}

TEST(UsbExport, FailuresAreNeverReportedAsSuccess)
{
    const NStream image = TestImage();
    const QString error = English().GetParam(QStringLiteral("Error")) + QStringLiteral(":");
    {
        SCOPED_TRACE("no removable disk");
        FakeSystem sys;
        // Removing the first entry makes usbdisk the second one, so begin()+1 then removes it and
        // leaves hard, cd and gone, none of which counts as removable.
        sys.mounts.erase(sys.mounts.begin());            // the stick
        sys.mounts.erase(sys.mounts.begin() + 1);        // the USB disk
        sending::ExportFileSession session(image, sys.Services());
        // With no drives, nothing is selected (-1), and Export answers NoDevice rather than
        // Failed.
        EXPECT_EQ(session.Selected(), -1);
        const ExportResult result = session.Export();
        EXPECT_EQ(result.kind, ExportResult::NoDevice);
        EXPECT_EQ(result.text, English().GetParam(QStringLiteral("PlaseSelectDevice")));
    }
    {
        SCOPED_TRACE("an older image on the disk, the new one cannot be written");
        FakeSystem sys;
        // A regular file where the scratch folder should be makes it impossible to stage the new
        // image, while the drive itself stays writable.
        Put(sys.dir.path() + QStringLiteral("/not-a-dir"), "x");
        sending::ExportFileSession session(image, sys.Services(sys.dir.path() + QStringLiteral("/not-a-dir/")));
        Put(sys.Media("stick") + QStringLiteral("/default.kqs"), "an older image");
        const ExportResult result = session.Export();
        EXPECT_EQ(result.kind, ExportResult::Failed);
        EXPECT_TRUE(result.text.startsWith(error)) << result.text.toStdString();
        // The older image must be unchanged, which shows the failed write never reached the drive.
        EXPECT_EQ(Get(sys.Media("stick") + QStringLiteral("/default.kqs")), QByteArray("an older image"));
    }
    {
        SCOPED_TRACE("an image larger than a controller takes");
        FakeSystem sys;
        NStream large;
        // One byte over image::kMaxSize; the test expects this to fail and the older image to
        // remain.
        large.Write(QByteArray(qsizetype(image::kMaxSize) + 1, 'x'));
        sending::ExportFileSession session(large, sys.Services());
        Put(sys.Media("stick") + QStringLiteral("/default.kqs"), "an older image");
        const ExportResult result = session.Export();
        EXPECT_EQ(result.kind, ExportResult::Failed);
        EXPECT_TRUE(result.text.startsWith(error)) << result.text.toStdString();
        EXPECT_EQ(Get(sys.Media("stick") + QStringLiteral("/default.kqs")), QByteArray("an older image"));
    }
    struct Case {
        const char* name;
        bool exportTime;
        const char* blocked;   // a directory where a file must go
    } cases[] = {
        {"the image's name is taken by a directory", true, "default.kqs"},
        {"the time file cannot be written", true, "time.kqs"},
        {"a stale time file cannot be removed", false, "time.kqs/keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem sys;
        const QString root = sys.Media("stick") + QLatin1Char('/');
        // Writing blocked/x turns the blocked name into a folder; for time.kqs/keep this gives a
        // time.kqs folder that is not empty.
        Put(root + QLatin1String(c.blocked) + QStringLiteral("/x"), "x");
        // The set an earlier export left: a failure must leave it whole, never
        // the new image beside the old clock.
        if (!QFileInfo(root + QStringLiteral("default.kqs")).isDir())
            Put(root + QStringLiteral("default.kqs"), "an older image");
        // Hidden entries are listed too, so a leftover temporary file must show up as a difference
        // from this snapshot.
        const QStringList before = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        sending::ExportFileSession session(image, sys.Services());
        session.exportTime = c.exportTime;
        const ExportResult result = session.Export();
        EXPECT_EQ(result.kind, ExportResult::Failed);
        EXPECT_TRUE(result.text.startsWith(error)) << result.text.toStdString();
        if (!QFileInfo(root + QStringLiteral("default.kqs")).isDir()) {
            EXPECT_EQ(Get(root + QStringLiteral("default.kqs")), QByteArray("an older image"));
        }
        EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before)
            << "nothing half-written is left on the disk";
    }
}

TEST(UsbExport, ARenameThatFailsLeavesTheWholeOldSetAndSaysSo)
{
    // The controller reads default.kqs and time.kqs as one set: a disk pulled
    // out between the two renames must not leave the new image beside the old
    // clock, nor the old image without its clock.
    const NStream image = TestImage();
    struct Case {
        const char* name;
        bool exportTime;
        const char* failsOnto;   // the first rename onto this name fails
        bool pulledOut;          // and every rename after it fails too
        const char* said;        // the sentence about what the disk holds
    } cases[] = {
        {"the time file cannot take its place", true, "time.kqs", false, "ExportOldSetKept"},
        {"the image cannot take its place", true, "default.kqs", false, "ExportOldSetKept"},
        {"clock off, the image cannot take its place", false, "default.kqs", false, "ExportOldSetKept"},
        {"disk pulled out after the image took its place", true, "time.kqs", true, "ExportSetBroken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem sys;
        const QString root = sys.Media("stick") + QLatin1Char('/');
        Put(root + QStringLiteral("default.kqs"), "an older image");
        Put(root + QStringLiteral("time.kqs"), "an older clock");
        sending::ExportServices services = sys.Services();
        bool failed = false;
        // The rename hook fails the first move of a .part file onto the chosen name and sets errno
        // to EIO; in the pulled-out case every rename after that fails as well.
        services.rename = [&](const QString& from, const QString& to) {
            if (failed && c.pulledOut)
                return false;
            if (!failed && QFileInfo(to).fileName() == QLatin1String(c.failsOnto) &&
                QFileInfo(from).fileName().endsWith(QLatin1String(".part"))) {
                failed = true;
                errno = EIO;
                return false;
            }
            // All other renames are real POSIX renames on the encoded file names, so the session's
            // remaining steps behave as they do outside this hook.
            return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
        };
        sending::ExportFileSession session(image, services);
        session.exportTime = c.exportTime;
        const ExportResult result = session.Export();
        // The hook must actually have fired, otherwise the case would check a successful export
        // and prove nothing.
        ASSERT_TRUE(failed) << "the failure was injected";
        EXPECT_EQ(result.kind, ExportResult::Failed);
        // The message must include the language's sentence about what the disk now holds: the old
        // set kept, or, once later renames fail too, a broken set.
        EXPECT_TRUE(result.text.contains(English().GetParam(QLatin1String(c.said)))) << result.text.toStdString();
        // The file contents are checked only when the disk stays writable; in the pulled-out case
        // only the wording of the message is checked.
        if (!c.pulledOut) {
            EXPECT_EQ(Get(root + QStringLiteral("default.kqs")), QByteArray("an older image"));
            EXPECT_EQ(Get(root + QStringLiteral("time.kqs")), QByteArray("an older clock"));
            EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{"default.kqs", "time.kqs"}))
                << "nothing half-written is left on the disk";
        }
    }
}

TEST(UsbExportForm, TimeOptionDeviceListAndOutcome)
{
    FakeSystem sys;
    QTemporaryDir settingsDir;
    auto settings = SettingsIn(settingsDir);
    const NStream image = TestImage();
    // showBalloon and showMessage are replaced below, so the test records outcomes instead of
    // showing them on screen.
    TExportFileForm form(image, *settings, English(), nullptr, sys.Services());
    QStringList balloons;
    std::vector<std::pair<QString, bool>> messages;
    form.showBalloon = [&](const QString& t) { balloons.append(t); };
    form.showMessage = [&](const QString& t, const QString&, bool failed) { messages.emplace_back(t, failed); };
    form.show();
    EXPECT_EQ(form.windowTitle(), English().GetParam(QStringLiteral("ExportToUDisk")));
    EXPECT_EQ(form.driveList->count(), 2);
    EXPECT_EQ(form.driveList->currentIndex(), 0);
    // The time field starts at the fixed clock supplied through Services.
    EXPECT_EQ(form.AdjustTime->dateTime(), QDateTime(QDate(2012, 5, 12), QTime(8, 0)));

    const int height = form.height();
    // Two rounds catch any growth that builds up: each check adds exactly 40 pixels and each
    // uncheck restores the first height.
    for (int round = 0; round < 2; ++round) {
        form.ExportTimeFile->setChecked(true);
        EXPECT_EQ(form.height(), height + 40);
        EXPECT_FALSE(form.AdjustTime->isHidden());
        form.ExportTimeFile->setChecked(false);
        EXPECT_EQ(form.height(), height);
        EXPECT_TRUE(form.AdjustTime->isHidden());
    }

    // A blocked disk: an error, and the dialog stays open for another try.
    Put(sys.Media("usbdisk") + QStringLiteral("/default.kqs/x"), "x");
    form.driveList->setCurrentIndex(1);
    ExportAndWait(form);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].second);
    // A failed export sets the message's failed flag and leaves the dialog open.
    EXPECT_TRUE(form.isVisible());

    form.driveList->setCurrentIndex(0);
    form.ExportTimeFile->setChecked(true);
    ExportAndWait(form);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], std::make_pair(English().GetParam(QStringLiteral("ExportSuccess")), false));
    // A successful export closes the dialog as Accepted, and the time file carries the fixed
    // clock's six bytes.
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Get(sys.Media("stick") + QStringLiteral("/time.kqs")), QByteArray("KQ\x4F\xAE\x18\x80", 6));

    // Every disk gone: the balloon asks for one.
    sys.mounts.clear();
    // mounts was cleared, so refreshing the list finds nothing; the export then gives a balloon
    // and no new message, which keeps the count at two.
    form.updateDriveListClick();
    EXPECT_EQ(form.driveList->count(), 0);
    ExportAndWait(form);
    EXPECT_EQ(balloons, QStringList{English().GetParam(QStringLiteral("PlaseSelectDevice"))});
    EXPECT_EQ(messages.size(), 2u);
}

// Without a removable drive the window says so, and a folder chosen with the
// directory chooser beside the list takes the same files and reports.
TEST(UsbExportForm, FindsNoDriveAndExportsIntoAChosenFolder)
{
    FakeSystem sys;
    // A copy of the mount list, kept so the test can make drives disappear and reappear.
    const std::vector<MountedVolume> drives = sys.mounts;
    sys.mounts.clear();
    QTemporaryDir settingsDir;
    auto settings = SettingsIn(settingsDir);
    const NStream image = TestImage();
    TExportFileForm form(image, *settings, English(), nullptr, sys.Services());
    QStringList balloons;
    std::vector<std::pair<QString, bool>> messages;
    form.showBalloon = [&](const QString& t) { balloons.append(t); };
    form.showMessage = [&](const QString& t, const QString&, bool failed) { messages.emplace_back(t, failed); };
    form.show();
    const QString noDrive = English().GetParam(QStringLiteral("NoDriveFound"));
    ASSERT_FALSE(noDrive.isEmpty());
    // Only a visible label counts, so a hidden label still holding the no-drive text does not
    // pass.
    const auto saysNoDrive = [&] {
        for (QLabel* label : form.findChildren<QLabel*>())
            if (label->isVisible() && label->text() == noDrive)
                return true;
        return false;
    };
    form.updateDriveList->click();
    EXPECT_EQ(form.driveList->count(), 0);
    EXPECT_TRUE(saysNoDrive()) << "Find drives tells that it found none";
    sys.mounts = drives;
    form.updateDriveList->click();
    EXPECT_EQ(form.driveList->count(), 2);
    EXPECT_FALSE(saysNoDrive());
    sys.mounts.clear();
    form.updateDriveList->click();

    // The real directory chooser, answered as a user would.
    auto* choose = form.findChild<QPushButton*>(QStringLiteral("chooseFolder"));
    ASSERT_TRUE(choose) << "a directory chooser beside the drive list";
    QString answer;
    int asked = 0;
    QTimer answering;
    // click() below opens the chooser as a modal dialog and blocks inside it; this timer, firing
    // every 20 ms, answers the dialog from within that nested loop.
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        ++asked;
        // An empty answer cancels the dialog, the same as a user pressing Cancel.
        if (answer.isEmpty()) {
            chooser->reject();
            return;
        }
        chooser->setDirectory(answer);
        // accept is called through the meta-object system, as a queued-free invoke on the chooser.
        QMetaObject::invokeMethod(chooser, "accept");
    });
    answering.start(20);

    choose->click();  // cancelled: nothing changes
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form.driveList->count(), 0);
    // After a cancelled choice there is still no target, so the export asks for a device with a
    // balloon.
    ExportAndWait(form);
    EXPECT_EQ(balloons, QStringList{English().GetParam(QStringLiteral("PlaseSelectDevice"))});

    QTemporaryDir folder;
    answer = folder.path();
    choose->click();
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(form.driveList->count(), 1);
    EXPECT_FALSE(saysNoDrive()) << "the list offers the folder chosen";
    // The visible characters; invisible direction marks keep the path in its order.
    EXPECT_EQ(form.driveList->currentText().remove(QChar(0x200E)),
              English().GetParam(QStringLiteral("ExportFolder")) + QStringLiteral(" ( ") + folder.path() +
                  QStringLiteral(" )"));
    // A stale clock file in the chosen folder; the form's starting clock setting is expected to
    // remove it, as it does on a drive.
    Put(folder.filePath(QStringLiteral("time.kqs")), "an old clock");
    ExportAndWait(form);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::make_pair(English().GetParam(QStringLiteral("ExportSuccess")), false));
    EXPECT_EQ(Get(folder.filePath(QStringLiteral("default.kqs"))), image.Bytes());
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("time.kqs")))) << "a stale clock file goes, as on a drive";

    // Drives found again: they are listed first and the folder stays offered.
    sys.mounts = drives;
    form.updateDriveList->click();
    // Drives found on a refresh are listed first and the chosen folder moves to the end, yet the
    // selection goes back to the first entry.
    ASSERT_EQ(form.driveList->count(), 3);
    EXPECT_EQ(form.driveList->currentIndex(), 0);
    EXPECT_TRUE(form.driveList->itemText(2).remove(QChar(0x200E)).endsWith(folder.path() + QStringLiteral(" )")));

    // A folder gone before the export is a failure, never a success.
    form.driveList->setCurrentIndex(2);
    // The folder is deleted after it was selected, so the export must report a failure.
    ASSERT_TRUE(folder.remove());
    ExportAndWait(form);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].second);
    // Stopped only at the end, since the chooser may be answered at any point before this.
    answering.stop();
}

// In a right-to-left window a path joined to a Persian word took the word's
// direction for its slashes: "/tmp/x" showed as "tmp/x/".
TEST(UsbExportForm, ChosenFolderPathKeepsItsOrderInARightToLeftWindow)
{
    FakeSystem sys;
    sys.mounts.clear();
    QTemporaryDir settingsDir;
    auto settings = SettingsIn(settingsDir);
    // A Persian language instance is used with a right-to-left window, so the folder word and the
    // path run in opposite directions.
    NLanguage persian(NLanguage::Persian, testsupport::LanguageDir());
    const NStream image = TestImage();
    TExportFileForm form(image, *settings, persian, nullptr, sys.Services());
    form.setLayoutDirection(Qt::RightToLeft);
    form.show();
    // A folder name of fixed letters: a random one may hold "ff" or "fi",
    // which the font draws as one glyph, and the steps through the path
    // would no longer all move right.
    const QString chosen = QDir::tempPath() + QStringLiteral("/tavrel-rtl-export-") +
                           QString::number(QCoreApplication::applicationPid());
    // The name includes the process id, so parallel runs do not share it; any leftover from an
    // earlier run is removed before the folder is created again.
    QDir(chosen).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(chosen));
    // The guard deletes the folder when the test leaves its scope, including when an ASSERT
    // returns early.
    struct RemoveAfter {
        QString path;
        ~RemoveAfter() { QDir(path).removeRecursively(); }
    } removeAfter{chosen};
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            chooser->setDirectory(chosen);
            QMetaObject::invokeMethod(chooser, "accept");
        }
    });
    answering.start(20);
    form.findChild<QPushButton*>(QStringLiteral("chooseFolder"))->click();
    // click() returns only after the chooser has been answered, so the timer can be stopped
    // straight away.
    answering.stop();
    ASSERT_EQ(form.driveList->count(), 1);

    // The line as the list lays it out: every step through the path moves
    // right, as in the path's own reading order.
    const QString shown = form.driveList->itemText(0);
    const QString path = chosen;
    // The path must appear whole inside the item text; direction marks placed around it do not
    // break the search.
    const int start = int(shown.indexOf(path));
    ASSERT_GE(start, 0) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(persian.GetParam(QStringLiteral("ExportFolder"))));
    // The item text is laid out as one right-to-left line in the list's font, matching how the
    // list draws it.
    QTextLayout layout(shown, form.driveList->font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // For each character of the path, the cursor after it must sit further right than the cursor
    // before it; a slash drawn at the wrong end would break this order.
    for (int i = start; i < start + int(path.size()); ++i)
        EXPECT_LT(line.cursorToX(i), line.cursorToX(i + 1)) << "character " << i - start << " of " << path.toStdString();
}
