/*
 * Tests NSetting, which reads application settings from the config file named by an AppPaths when
 * it is built, creates the working folders, and writes the file back on SaveAtExit or when the
 * object is destroyed. Loading accepts partial files, clamps out-of-range values, and reports
 * values that fail to convert through unreadValues and loadError. It keeps an unreadable file
 * under a numbered .bad name before it can be overwritten. When two instances share one home, the
 * later save puts only its own changes over what is on disk. In a portable install, project paths
 * inside the program folder follow the folder when it moves; otherwise full paths are stored.
 */
#include "document/NSetting.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A fixed English locale keeps the default language independent of the machine running the tests.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

using testsupport::ReadAll;
using testsupport::WriteAll;

TEST(Settings, FreshDirectoryGetsDefaultsDirectoriesAndFileAtExit)
{
    QTemporaryDir tmp;
    // ForProgramDir puts the config file and the working folders inside the given folder.
    const AppPaths paths = AppPaths::ForProgramDir(tmp.path());
    {
        NSetting s(paths, kEnglish);
        EXPECT_TRUE(s.loadError.isEmpty());
        EXPECT_EQ(s.exeDir, tmp.path() + QLatin1Char('/'));
        EXPECT_EQ(s.projDir, tmp.path() + QStringLiteral("/ProjFile/"));
        EXPECT_EQ(s.tempDir, tmp.path() + QStringLiteral("/temp/"));
        // GetPacket gives 1000 here, while the PacketSize written to the file below is 1020, so
        // the two are separate values.
        EXPECT_EQ(s.GetPacket(), 1000);
        EXPECT_EQ(s.GetItemCount(), 0);
        for (const char* dir : {"ProjFile", "temp", "language"})
            EXPECT_TRUE(QDir(tmp.filePath(QString::fromLatin1(dir))).exists()) << dir;
        EXPECT_FALSE(QFile::exists(paths.configFile)); // written at exit
    }
    // The exact bytes pin attribute order and every default, so any change to the writer's layout
    // fails here.
    EXPECT_EQ(QString::fromUtf8(ReadAll(paths.configFile)),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
                             "<system language=\"2\" TextFilterColor=\"0\" PicFilterColor=\"16777215\" TextScanRange=\"30\" "
                             "PicScanRange=\"127\" PreviewPos=\"0\" TextOrder=\"0\" UsePassword=\"true\" "
                             "CommPort=\"/dev/ttyS0\" Baudrate=\"57600\" PacketSize=\"1020\"/>"
                             "<NewFile module=\"11\" width=\"128\" height=\"32\" dataPola=\"1\" dataMirror=\"0\" color=\"0\" "
                             "OEPola=\"1\" scanMode=\"6\" use138=\"1\"/></root>"));
}

// Values are changed and two projects added inside one scope so that the destructor saves them; a
// second instance reads them back, and its ToXml must reproduce the saved bytes exactly.
TEST(Settings, SaveAndLoadKeepEveryValueAndTheOpenFilesInOrder)
{
    QTemporaryDir tmp;
    const AppPaths paths = AppPaths::ForProgramDir(tmp.path());
    {
        NSetting s(paths, kEnglish);
        s.language = 6;
        s.CommPort = QStringLiteral("/dev/ttyUSB0");
        s.PicFilterColor = 0xFFFFFFFFu;
        s.UsePassword = false;
        s.scanMode = 3;
        s.AddFile(QStringLiteral("/p/b.kq3"));
        // The ampersand and angle brackets must be escaped when written and restored when read, or
        // the reread path would differ.
        s.AddFile(QStringLiteral("/p/a & <c>.kq3"));
    }
    const QByteArray first = ReadAll(paths.configFile);
    NSetting s(paths, kEnglish);
    EXPECT_EQ(s.language, 6);
    EXPECT_EQ(s.CommPort, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(s.PicFilterColor, 0xFFFFFFFFu);
    EXPECT_FALSE(s.UsePassword);
    EXPECT_EQ(s.scanMode, 3);
    ASSERT_EQ(s.GetItemCount(), 2);
    EXPECT_EQ(s.IndexOf(0), QStringLiteral("/p/b.kq3"));
    EXPECT_EQ(s.IndexOf(1), QStringLiteral("/p/a & <c>.kq3"));
    EXPECT_EQ(s.ToXml(), first);
    s.ItemClear();
    EXPECT_EQ(s.GetItemCount(), 0);
}

// Two instances on one home, each with its settings read at its start: the
// one that exits later writes only what it changed, over what the other wrote.
TEST(Settings, TheLaterExitKeepsWhatTheEarlierOneChanged)
{
    // Each case gives the edits of the earlier and the later instance, plus a check run on a third
    // instance built after both have saved.
    struct Case {
        const char* name;
        std::function<void(NSetting&)> first, second;   // what each instance changes before it exits
        std::function<void(const NSetting&)> check;     // config.xml read afterwards
    } cases[] = {
        {"the later one changed nothing", [](NSetting& a) { a.language = 4; }, [](NSetting&) {},
         [](const NSetting& r) { EXPECT_EQ(r.language, 4); }},
        {"each changed another value", [](NSetting& a) { a.language = 4; },
         [](NSetting& b) { b.Baudrate = 9600; },
         [](const NSetting& r) {
             EXPECT_EQ(r.language, 4);
             EXPECT_EQ(r.Baudrate, 9600);
         }},
        {"both changed the same value: the later one counts", [](NSetting& a) { a.width = 64; },
         [](NSetting& b) { b.width = 256; }, [](const NSetting& r) { EXPECT_EQ(r.width, 256); }},
        {"the projects of the earlier one stay when the later one's are as read",
         [](NSetting& a) { a.AddFile(QStringLiteral("/p/new.kq3")); },
         [](NSetting& b) {
             // Rebuilding the list with the same entries leaves it equal to what was read, so it
             // counts as unchanged and the earlier instance's added project survives.
             const QStringList same = b.openFiles;
             b.ItemClear();
             for (const QString& f : same)
                 b.AddFile(f);
         },
         [](const NSetting& r) {
             EXPECT_EQ(r.openFiles, (QStringList{QStringLiteral("/p/old.kq3"), QStringLiteral("/p/new.kq3")}));
         }},
        {"the later one's own list of projects counts", [](NSetting& a) { a.AddFile(QStringLiteral("/p/a.kq3")); },
         [](NSetting& b) {
             // Clearing the list and adding a different project makes b's list differ from what it
             // read, so b's list replaces a's entirely.
             b.ItemClear();
             b.AddFile(QStringLiteral("/p/b.kq3"));
         },
         [](const NSetting& r) { EXPECT_EQ(r.openFiles, QStringList{QStringLiteral("/p/b.kq3")}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        const AppPaths paths = AppPaths::ForProgramDir(tmp.path());
        {
            // Seeding one project first gives both instances the same non-empty list at start,
            // against which their changes are measured.
            NSetting start(paths, kEnglish);
            start.AddFile(QStringLiteral("/p/old.kq3"));
        }
        // Both instances are built before either saves, so both start from the same snapshot; a
        // saves and is destroyed first, then b applies its change and saves over a's file.
        auto a = std::make_unique<NSetting>(paths, kEnglish);
        auto b = std::make_unique<NSetting>(paths, kEnglish);
        c.first(*a);
        EXPECT_EQ(a->SaveAtExit(), NSetting::ExitSave::Saved);
        a.reset();
        c.second(*b);
        EXPECT_EQ(b->SaveAtExit(), NSetting::ExitSave::Saved);
        b.reset();
        const NSetting reread(paths, kEnglish);
        c.check(reread);
    }
}

// Config files written by hand: missing attributes keep their defaults, elements are found at any
// nesting depth, and numbers outside their range are corrected rather than rejected, so loadError
// stays empty in each case.
TEST(Settings, PartialAndOddFiles)
{
    struct Case {
        const char* what;
        QByteArray xml;
        void (*check)(const NSetting&);
    };
    // A packet size of 10 rises to 64, 4096 falls to 1020 and 512 is kept; languages 8 and -1 fall
    // back to 2 while 7 is kept.
    const Case cases[] = {
        {"only Baudrate", "<root><system Baudrate=\"9600\"/></root>",
         [](const NSetting& s) {
             EXPECT_EQ(s.Baudrate, 9600);
             EXPECT_EQ(s.PacketSize, 1020);
             EXPECT_EQ(s.CommPort, QStringLiteral("/dev/ttyS0"));
             EXPECT_EQ(s.module, 11);
         }},
        {"elements at any depth, empty OpenFile skipped",
         "<root><a><system UsePassword=\"FALSE\"/></a><OpenFile></OpenFile><b><OpenFile>/x.kq3</OpenFile></b>"
         "<NewFile module=\"6\" color=\"1\"/></root>",
         [](const NSetting& s) {
             // UsePassword spelled FALSE in capitals still reads as false, and the empty OpenFile
             // element adds no entry.
             EXPECT_FALSE(s.UsePassword);
             EXPECT_EQ(s.openFiles, QStringList{QStringLiteral("/x.kq3")});
             EXPECT_EQ(s.module, 6);
             EXPECT_EQ(s.color, 1);
         }},
        {"packet size too small", "<root><system PacketSize=\"10\"/></root>",
         [](const NSetting& s) {
             EXPECT_EQ(s.PacketSize, 64);
             EXPECT_GT(s.GetPacket(), 0);
         }},
        {"packet size too large", "<root><system PacketSize=\"4096\"/></root>",
         [](const NSetting& s) { EXPECT_EQ(s.PacketSize, 1020); }},
        {"packet size in range", "<root><system PacketSize=\"512\"/></root>",
         [](const NSetting& s) { EXPECT_EQ(s.PacketSize, 512); }},
        {"language out of range", "<root><system language=\"8\"/></root>",
         [](const NSetting& s) { EXPECT_EQ(s.language, 2); }},
        {"negative language", "<root><system language=\"-1\"/></root>",
         [](const NSetting& s) { EXPECT_EQ(s.language, 2); }},
        {"language in range", "<root><system language=\"7\"/></root>",
         [](const NSetting& s) { EXPECT_EQ(s.language, 7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        const AppPaths paths = AppPaths::ForProgramDir(tmp.path());
        WriteAll(paths.configFile, c.xml);
        NSetting s(paths, kEnglish);
        EXPECT_TRUE(s.loadError.isEmpty()) << s.loadError.toStdString();
        c.check(s);
    }
}

// Values that do not convert keep their defaults, every other value is
// read; the values are named and the file is kept before exit replaces it.
TEST(Settings, ValuesThatDoNotConvertAreNamedAndTheFileIsKept)
{
    QTemporaryDir tmp;
    const AppPaths paths = AppPaths::ForProgramDir(tmp.path());
    // Three values fail to convert, a number with a trailing letter, a misspelt boolean and a lone
    // dash, while TextScanRange, width and the project next to them are still read.
    const QByteArray text = "<root><system Baudrate=\"115200x\" UsePassword=\"ture\" TextScanRange=\"12\"/>"
                            "<NewFile width=\"64\" height=\"-\"/><OpenFile>/p/a.kq3</OpenFile></root>";
    WriteAll(paths.configFile, text);
    {
        NSetting s(paths, kEnglish);
        EXPECT_EQ(s.Baudrate, 57600);
        EXPECT_TRUE(s.UsePassword);
        EXPECT_EQ(s.height, 32);
        EXPECT_EQ(s.TextScanRange, 12);
        EXPECT_EQ(s.width, 64);
        EXPECT_EQ(s.openFiles, QStringList{QStringLiteral("/p/a.kq3")});
        // Each failure is listed as name="text", and the expected list puts UsePassword before
        // Baudrate, unlike the file, so the comparison also fixes that order.
        EXPECT_EQ(s.unreadValues, (QStringList{QStringLiteral("UsePassword=\"ture\""), QStringLiteral("Baudrate=\"115200x\""),
                                               QStringLiteral("height=\"-\"")}));
        EXPECT_TRUE(s.loadError.startsWith(paths.configFile)) << s.loadError.toStdString();
        EXPECT_TRUE(s.loadError.contains(QStringLiteral("Baudrate=\"115200x\""))) << s.loadError.toStdString();
        // The original text is copied beside the config file with a .bad suffix while loading, and
        // the copy survives the write at exit.
        EXPECT_EQ(ReadAll(paths.configFile + QStringLiteral(".bad")), text);
    }
    EXPECT_EQ(ReadAll(paths.configFile + QStringLiteral(".bad")), text);
    // The file written at exit holds only convertible values, so a fresh load reports nothing and
    // still has TextScanRange 12.
    NSetting again(paths, kEnglish);
    EXPECT_TRUE(again.loadError.isEmpty()) << again.loadError.toStdString();
    EXPECT_TRUE(again.unreadValues.isEmpty());
    EXPECT_EQ(again.TextScanRange, 12);
}

TEST(Settings, MalformedFileFallsBackToDefaultsAndIsKeptAsBadBeforeItIsReplaced)
{
    QTemporaryDir tmp;
    const AppPaths paths = AppPaths::ForProgramDir(tmp.path());
    const QString bad = paths.configFile + QStringLiteral(".bad");
    const QByteArray broken = "<root>\n<OpenFile>/p/a.kq3</OpenFile>\n<system Baudrate=\"9600\"></root>";
    WriteAll(paths.configFile, broken);
    // A .bad copy from an earlier start already exists, so the new copy must take the next
    // numbered name, .2.bad, and leave the older one unchanged.
    WriteAll(bad, "from an older start");
    // The same for a file nested too deeply to read in reasonable time.
    QTemporaryDir deepDir;
    const AppPaths deepPaths = AppPaths::ForProgramDir(deepDir.path());
    // Fifty thousand nested elements around the system element make loading fail with an error, so
    // its Baudrate is never read and stays at the default.
    WriteAll(deepPaths.configFile, QByteArray("<x>").repeated(50000) + "<system Baudrate=\"9600\"/>" + QByteArray("</x>").repeated(50000));
    {
        NSetting deep(deepPaths, kEnglish);
        EXPECT_FALSE(deep.loadError.isEmpty());
        EXPECT_EQ(deep.Baudrate, 57600);
    }
    const QString second = paths.configFile + QStringLiteral(".2.bad");
    {
        NSetting s(paths, kEnglish);
        EXPECT_TRUE(s.loadError.contains(paths.configFile));
        EXPECT_TRUE(s.loadError.contains(QStringLiteral("line 3"))) << s.loadError.toStdString();
        EXPECT_EQ(s.Baudrate, 57600);
        EXPECT_EQ(s.GetItemCount(), 0);
        EXPECT_EQ(s.keptAs, second);
        EXPECT_EQ(ReadAll(second), broken) << "kept before anything can overwrite it";
    }
    EXPECT_EQ(ReadAll(bad), "from an older start") << "a copy kept earlier was written over";
    EXPECT_EQ(ReadAll(second), broken);
    // Exit replaces the broken file with the current values, which the next instance loads without
    // error.
    EXPECT_NE(ReadAll(paths.configFile), broken);
    NSetting again(paths, kEnglish);
    EXPECT_TRUE(again.loadError.isEmpty());

    // Where no copy can be made (every name taken), the file itself is left
    // as it is.
    QTemporaryDir stuckDir;
    const AppPaths stuck = AppPaths::ForProgramDir(stuckDir.path());
    WriteAll(stuck.configFile, broken);
    // A directory under every kept name from 1 to kMaxKeptFiles leaves no name free for a copy;
    // keptAsBad then stays false and the error names the last name tried.
    for (int n = 1; n <= NSetting::kMaxKeptFiles; ++n)
        ASSERT_TRUE(QDir().mkpath(NSetting::KeptName(stuck.configFile, n)));
    {
        NSetting s(stuck, kEnglish);
        EXPECT_FALSE(s.keptAsBad);
        EXPECT_TRUE(s.loadError.contains(NSetting::KeptName(stuck.configFile, NSetting::kMaxKeptFiles)))
            << s.loadError.toStdString();
    }
    EXPECT_EQ(ReadAll(stuck.configFile), broken);
    // Apart from config.xml, no file whose name contains config may remain, so no partly written
    // copy is left in the folder.
    EXPECT_EQ(QDir(stuckDir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("config")),
              QStringList{QStringLiteral("config.xml")})
        << "a temporary copy was left behind";
}

// A portable install moves with its folder (a USB stick mounted elsewhere,
// the folder renamed): the projects inside that folder are found at its new
// place, never at the old one, which may still hold another copy. A project
// outside the folder keeps its path. In the cases, {in} stands for the
// program folder (ending with '/') and {root} for the folder that holds it.
TEST(Settings, PortableInstallFindsTheProjectsInsideItsFolderAfterTheFolderMoves)
{
    // Each case starts the install in folder p1, saves one project path, renames p1 to p2, and
    // expects an instance in p2 to report the expected path with {in} and {root} filled in.
    struct Case {
        const char* what;
        QString open;        // the project open at the last exit
        QString expected;    // the project the moved install reopens
        bool earlierVersion; // config.xml as an earlier version wrote it: the full path
    };
    // A project in p1-old shares the prefix p1 without being inside p1, so it must keep its full
    // path after the move.
    const Case cases[] = {
        {"in the project folder", QStringLiteral("{in}ProjFile/hall.kq3"), QStringLiteral("{in}ProjFile/hall.kq3"), false},
        {"in a folder of its own inside", QStringLiteral("{in}shows/2027/hall.kq3"),
         QStringLiteral("{in}shows/2027/hall.kq3"), false},
        {"outside the program folder", QStringLiteral("{root}elsewhere/hall.kq3"),
         QStringLiteral("{root}elsewhere/hall.kq3"), false},
        {"in a folder whose name starts with the program folder's", QStringLiteral("{root}p1-old/hall.kq3"),
         QStringLiteral("{root}p1-old/hall.kq3"), false},
        {"full path inside, from an earlier version", QStringLiteral("{in}ProjFile/hall.kq3"),
         QStringLiteral("{in}ProjFile/hall.kq3"), true},
        {"full path outside, from an earlier version", QStringLiteral("{root}elsewhere/hall.kq3"),
         QStringLiteral("{root}elsewhere/hall.kq3"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        const QString before = root.filePath(QStringLiteral("p1"));
        const QString after = root.filePath(QStringLiteral("p2"));
        // Fills the placeholders with the given program folder plus a slash and the temporary root
        // plus a slash.
        const auto in = [&root](const QString& folder, const QString& path) {
            return QString(path)
                .replace(QStringLiteral("{in}"), folder + QLatin1Char('/'))
                .replace(QStringLiteral("{root}"), root.path() + QLatin1Char('/'));
        };
        const AppPaths first = AppPaths::ForProgramDir(before);
        // For the earlier-version cases, the folder and a config file holding the full path are
        // written by hand before the first instance reads them.
        if (c.earlierVersion) {
            QDir().mkpath(before);
            WriteAll(first.configFile, "<root><OpenFile>" + in(before, c.open).toUtf8() + "</OpenFile></root>");
        }
        {
            NSetting s(first, kEnglish);
            if (c.earlierVersion) {
                EXPECT_EQ(s.openFiles.join(QLatin1Char('|')).toStdString(), in(before, c.open).toStdString())
                    << "read as it always was";
            }
            // Clearing and re-adding the path makes the list this instance's own, so exit writes
            // it in the current format.
            s.ItemClear();
            s.AddFile(in(before, c.open));
        }
        // Renaming the folder moves the config file with it, so the new instance reads what the
        // first one wrote.
        ASSERT_TRUE(QDir().rename(before, after));
        const NSetting moved(AppPaths::ForProgramDir(after), kEnglish);
        EXPECT_EQ(moved.openFiles.join(QLatin1Char('|')).toStdString(), in(after, c.expected).toStdString());
    }
}

// An install that is not portable keeps its settings in the user's folders
// and stores every project with its full path, as it always did: also one
// inside the program folder.
TEST(Settings, InstallThatIsNotPortableStoresFullPaths)
{
    // Separate program, config, data and cache roots make Resolve choose the layout that is not
    // beside the program, confirmed by besideProgram being false.
    QTemporaryDir root;
    AppPathRoots roots;
    roots.programDir = root.filePath(QStringLiteral("bin"));
    roots.configHome = root.filePath(QStringLiteral("config"));
    roots.dataHome = root.filePath(QStringLiteral("data"));
    roots.cacheHome = root.filePath(QStringLiteral("cache"));
    const AppPaths paths = AppPaths::Resolve(roots);
    ASSERT_FALSE(paths.besideProgram);
    const QStringList projects = {paths.projDir + QStringLiteral("hall.kq3"),
                                  root.filePath(QStringLiteral("bin/ProjFile/old.kq3"))};
    {
        NSetting s(paths, kEnglish);
        for (const QString& p : projects)
            s.AddFile(p);
    }
    const QByteArray written = ReadAll(paths.configFile);
    // Both projects are written with full paths in the order added, including the one under the
    // program folder's ProjFile.
    EXPECT_TRUE(written.endsWith("<OpenFile>" + projects[0].toUtf8() + "</OpenFile><OpenFile>" + projects[1].toUtf8() +
                                 "</OpenFile></root>"))
        << written.toStdString();
    {
        NSetting again(paths, kEnglish);
        EXPECT_EQ(again.openFiles, projects);
    }
    // Loading and exiting without changes must leave the file byte for byte as it was.
    EXPECT_EQ(ReadAll(paths.configFile), written) << "left as it was";
}

// Chinese for Taiwan maps to 1, Chinese for China and Hong Kong to 0, Japanese to 3, and the other
// locales shown, including the C locale, to 2.
TEST(Settings, DefaultLanguageFollowsTheLocale)
{
    const struct {
        QLocale locale;
        std::int32_t language;
    } cases[] = {
        {QLocale(QLocale::Chinese, QLocale::Taiwan), 1},
        {QLocale(QLocale::Chinese, QLocale::China), 0},
        {QLocale(QLocale::Chinese, QLocale::HongKong), 0},
        {QLocale(QLocale::Japanese, QLocale::Japan), 3},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 2},
        {QLocale(QLocale::Russian, QLocale::Russia), 2},
        {QLocale::c(), 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NSetting::LanguageForLocale(c.locale), c.language) << c.locale.name().toStdString();
    // The same mapping from numeric locale ids; 1033, 4100 and 0 all give 2.
    const std::pair<int, std::int32_t> ids[] = {{1028, 1}, {1041, 3}, {2052, 0}, {3076, 0}, {1033, 2}, {4100, 2}, {0, 2}};
    for (const auto& [id, language] : ids)
        EXPECT_EQ(NSetting::LanguageForLocaleId(id), language) << id;

    QTemporaryDir tmp;
    // With no config file present, the locale passed in decides the starting language, here 1.
    NSetting s(AppPaths::ForProgramDir(tmp.path()), QLocale(QLocale::Chinese, QLocale::Taiwan));
    EXPECT_EQ(s.language, 1);
}

} // namespace
