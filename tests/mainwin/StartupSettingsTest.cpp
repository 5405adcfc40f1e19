// What start-up keeps of the settings file and of the projects it is given.
#include "tests/mainwin/MainFixture.h"

#include "tests/support/TestFiles.h"
#include "tests/support/TimeBudget.h"

#include "editor/app/StartupProjects.h"

#include <QDir>

using testsupport::ReadAll;
using testsupport::WriteAll;

TEST_F(MainFixture, UnreadableSettingsFileIsReportedOnceAndKept)
{
    CopyLanguages();
    const QString config = Paths().configFile;
    const QByteArray broken = "<root>\n<OpenFile>/projects/hall.kq3</OpenFile>\n<system language=\"2\">\n</root>";
    WriteAll(config, broken);
    auto form = Make();
    form->windows.screenWizard = [](NFile&) { return false; };
    form->OpenStartupProjects({});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(form->GetParam(QStringLiteral("SettingsFileNotRead")).arg(QStringLiteral("config.xml.bad"))));
    EXPECT_TRUE(messages[0].contains(config)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("line 4"))) << messages[0].toStdString();
    form->close();
    form.reset();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(ReadAll(config + QStringLiteral(".bad")), broken);
    EXPECT_NE(ReadAll(config), broken) << "replaced by the settings of this run";
}

// The settings file broken again at a later start (by hand, by another
// program): each broken file is kept under its own name, and the message
// names the copy the user will find.
TEST_F(MainFixture, EachBrokenSettingsFileIsKeptUnderItsOwnName)
{
    CopyLanguages();
    const QString config = Paths().configFile;
    const QByteArray first = "<root><system language=\"2\">";
    const QByteArray second = "<root><system Baudrate=\"9600x\"/></root>";
    const QByteArray third = "<root><OpenFile>";
    struct Start {
        const QByteArray& text;
        const char* keptAs;
        const char* key;
    } starts[] = {{first, "config.xml.bad", "SettingsFileNotRead"},
                  {second, "config.xml.2.bad", "SettingsValuesNotRead"},
                  {third, "config.xml.3.bad", "SettingsFileNotRead"}};
    for (const Start& start : starts) {
        SCOPED_TRACE(start.keptAs);
        messages.clear();
        WriteAll(config, start.text);
        auto form = Make();
        form->windows.screenWizard = [](NFile&) { return false; };
        form->OpenStartupProjects({});
        ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
        EXPECT_TRUE(messages[0].startsWith(form->GetParam(QLatin1String(start.key)).arg(QLatin1String(start.keptAs))))
            << messages[0].toStdString();
        form->close();
        form.reset();
        EXPECT_NE(ReadAll(config), start.text) << "replaced by the settings of this run";
    }
    for (const Start& start : starts)
        EXPECT_EQ(ReadAll(QFileInfo(config).dir().filePath(QLatin1String(start.keptAs))), start.text) << start.keptAs;
}

TEST_F(MainFixture, ProjectGivenWithARelativePathIsRememberedAbsolute)
{
    const QString path = Project(QStringLiteral("hall.kq3"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Paths().projDir));
    {
        auto form = Make();
        form->OpenStartupProjects({QStringLiteral("hall.kq3")});
        ASSERT_EQ(form->Control().GetFileCount(), 1);
        // Whatever folder the program is in when it ends.
        QTemporaryDir elsewhere;
        QDir::setCurrent(elsewhere.path());
        form->close();
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << "the project was saved where it was opened";
    }
    QDir::setCurrent(before);
    EXPECT_EQ(OpenFilesInConfig(), QStringList({QFileInfo(path).absoluteFilePath()}));
}

TEST_F(MainFixture, SettingsThatDoNotConvertAreReportedOnceAndKept)
{
    CopyLanguages();
    const QString config = Paths().configFile;
    const QByteArray odd = "<root><system Baudrate=\"115200x\" UsePassword=\"ture\" PacketSize=\"512\"/></root>";
    WriteAll(config, odd);
    auto form = Make();
    form->windows.screenWizard = [](NFile&) { return false; };
    form->OpenStartupProjects({});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(form->GetParam(QStringLiteral("SettingsValuesNotRead")).arg(QStringLiteral("config.xml.bad")))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Baudrate=\"115200x\""))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("UsePassword=\"ture\""))) << messages[0].toStdString();
    EXPECT_EQ(form->Setting().PacketSize, 512) << "the values that convert are taken";
    form->close();
    form.reset();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(ReadAll(config + QStringLiteral(".bad")), odd);
    EXPECT_NE(ReadAll(config), odd) << "replaced by the settings of this run";

    // The next start reads its own file without a word.
    messages.clear();
    auto next = Make();
    next->windows.screenWizard = [](NFile&) { return false; };
    next->OpenStartupProjects({});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// The main window opens as the user left it: maximised again when it was,
// and back at its own place and size once no longer maximised.
TEST_F(MainFixture, MainWindowOpensWhereAndAsTheUserLeftIt)
{
    const struct {
        const char* what;
        QRect place;
        bool maximized;
    } cases[] = {
        {"maximised", QRect(40, 30, 700, 500), true},
        {"at its own place", QRect(60, 50, 640, 480), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto form = Make();
            form->ShowAtStoredPlace();
            form->setGeometry(c.place);
            if (c.maximized)
                form->showMaximized();
            QCoreApplication::processEvents();
            form->close();
        }
        auto form = Make();
        form->ShowAtStoredPlace();
        QCoreApplication::processEvents();
        EXPECT_EQ(form->isMaximized(), c.maximized);
        form->showNormal();
        QCoreApplication::processEvents();
        EXPECT_EQ(form->geometry(), c.place);
        form->close();
    }
}

// Values that convert but lie outside what the settings windows allow are
// brought into range, each named once at start, and written back corrected.
TEST_F(MainFixture, OutOfRangeSettingsAreCorrectedAndEachIsNamed)
{
    CopyLanguages();
    const QString config = Paths().configFile;
    WriteAll(config, "<root><system TextScanRange=\"-2147483648\" PicScanRange=\"2147483647\" Baudrate=\"-1\" "
                     "PacketSize=\"512\" PreviewPos=\"7\"/>"
                     "<NewFile module=\"99\" width=\"-5\" height=\"100000\" color=\"9\" scanMode=\"-3\" use138=\"2\"/></root>");
    auto form = Make();
    form->windows.screenWizard = [](NFile&) { return false; };
    form->OpenStartupProjects({});
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_TRUE(messages[0].startsWith(form->GetParam(QStringLiteral("SettingsValuesCorrected")))) << messages[0].toStdString();
    const NSetting& s = form->Setting();
    const struct {
        const char* named;
        std::int32_t value;
        std::int32_t expected;
    } cases[] = {
        {"TextScanRange=\"-2147483648\"", s.TextScanRange, 1},
        {"PicScanRange=\"2147483647\"", s.PicScanRange, 255},
        {"Baudrate=\"-1\"", s.Baudrate, 57600},
        {"PreviewPos=\"7\"", s.PreviewPos, 1},
        {"module=\"99\"", s.module, 11},
        {"width=\"-5\"", s.width, 1},
        {"height=\"100000\"", s.height, std::int32_t(FindCardType(11)->maxHeight)},
        {"color=\"9\"", s.color, 1},
        {"scanMode=\"-3\"", s.scanMode, 0},
        {"use138=\"2\"", s.use138, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value, c.expected) << c.named;
        EXPECT_TRUE(messages[0].contains(QLatin1String(c.named))) << c.named << " in " << messages[0].toStdString();
    }
    EXPECT_EQ(s.PacketSize, 512);
    EXPECT_FALSE(messages[0].contains(QStringLiteral("PacketSize"))) << "a value in range is not named";
    form->close();
    form.reset();
    EXPECT_TRUE(ReadAll(config).contains("TextScanRange=\"1\"")) << "written back corrected";
}

// A settings file that cannot be opened (a directory in its place) is not
// said to be kept as config.xml.bad, is left as it is, and the exit says
// that the settings of the run were not saved.
TEST_F(MainFixture, SettingsFileThatCannotBeOpenedIsLeftAndTheExitSaysSettingsWereNotSaved)
{
    CopyLanguages();
    const QString config = Paths().configFile;
    ASSERT_TRUE(QDir().mkpath(config));
    auto form = Make();
    form->windows.screenWizard = [](NFile&) { return false; };
    form->OpenStartupProjects({});
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_TRUE(messages[0].startsWith(form->GetParam(QStringLiteral("SettingsFileLeftAsIs")))) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("config.xml.bad")));
    EXPECT_TRUE(messages[0].contains(config));
    EXPECT_FALSE(QFileInfo::exists(config + QStringLiteral(".bad")));
    const QString notSaved = form->GetParam(QStringLiteral("SettingsNotSavedFileKept"));
    form->close();
    ASSERT_EQ(messages.size(), 2) << messages.join('|').toStdString();
    EXPECT_TRUE(messages[1].startsWith(notSaved)) << messages[1].toStdString();
    form.reset();
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(QFileInfo(config).isDir());
}

// Settings that cannot be written at exit are not lost in silence.
TEST_F(MainFixture, SettingsThatCannotBeSavedAtExitAreSaid)
{
    CopyLanguages();
    auto form = Make();
    form->windows.screenWizard = [](NFile&) { return false; };
    form->OpenStartupProjects({});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    // Something takes config.xml's place while the program runs.
    ASSERT_TRUE(QDir().mkpath(Paths().configFile));
    const QString notSaved = form->GetParam(QStringLiteral("SettingsNotSaved"));
    form->close();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(notSaved)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(Paths().configFile)) << messages[0].toStdString();
    form.reset();
    EXPECT_EQ(messages.size(), 1);
}

// A project to reopen that is not there at start (moved, deleted, on a disk
// not mounted now) is named in one message and stays in the list, so that it
// opens again once it is back.
TEST_F(MainFixture, ProjectsToReopenThatAreNotThereAreNamedAndKept)
{
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    CopyLanguages();
    const QString here = Project(QStringLiteral("here.kq3"));
    const QString onDisk = dir.filePath(QStringLiteral("usb/away.kq3"));
    const QString deleted = dir.filePath(QStringLiteral("gone.kq3"));
    {
        NSetting s(Paths(), QLocale(QLocale::English));
        s.openFiles = {onDisk, here, deleted};
    }
    {
        auto form = Make();
        form->OpenStartupProjects({});
        EXPECT_EQ(form->Control().GetFileCount(), 1);
        ASSERT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(messages[0].contains(onDisk) && messages[0].contains(deleted)) << messages[0].toStdString();
        EXPECT_FALSE(messages[0].contains(here));
        form->close();
    }
    EXPECT_EQ(sorted(OpenFilesInConfig()), sorted({onDisk, here, deleted})) << "nothing dropped";

    // The disk is back: its project opens, the one deleted is still named.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(onDisk).absolutePath()));
    ASSERT_TRUE(QFile::copy(here, onDisk));
    messages.clear();
    {
        auto form = Make();
        form->OpenStartupProjects({});
        EXPECT_EQ(form->Control().GetFileCount(), 2);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(deleted));
        EXPECT_FALSE(messages[0].contains(onDisk));
        form->close();
    }
    EXPECT_EQ(sorted(OpenFilesInConfig()), sorted({onDisk, here, deleted}));
}

// A portable install moved elsewhere (a USB stick mounted at another place)
// reopens the projects of its last exit from its own folder: not lost from
// view when the old place is gone, and not the other copy's files when a
// copy of the folder is still there.
TEST_F(MainFixture, PortableInstallReopensItsProjectsFromTheFolderItWasMovedTo)
{
    for (const bool copyLeftBehind : {false, true}) {
        SCOPED_TRACE(copyLeftBehind ? "a copy left at the old place" : "moved");
        QTemporaryDir root;
        const QString before = root.filePath(QStringLiteral("p1"));
        const QString after = root.filePath(QStringLiteral("p2"));
        const QString name = QStringLiteral("ProjFile/hall.kq3");
        {
            NkqFile doc;
            doc.type = 11;
            QDir().mkpath(before + QStringLiteral("/ProjFile"));
            ASSERT_TRUE(doc.SaveToFile(before + QLatin1Char('/') + name));
        }
        MainFormEnv first = Env();
        first.paths = AppPaths::ForProgramDir(before);
        {
            auto form = Make(std::move(first));
            form->OpenStartupProjects({before + QLatin1Char('/') + name});
            ASSERT_EQ(form->Control().GetFileCount(), 1);
            form->close();
        }
        ASSERT_TRUE(QDir().rename(before, after));
        if (copyLeftBehind) {
            QDir().mkpath(before + QStringLiteral("/ProjFile"));
            for (const QString& file : {QStringLiteral("config.xml"), name})
                ASSERT_TRUE(QFile::copy(after + QLatin1Char('/') + file, before + QLatin1Char('/') + file));
        }
        MainFormEnv moved = Env();
        moved.paths = AppPaths::ForProgramDir(after);
        auto form = Make(std::move(moved));
        form->windows.screenWizard = [](NFile&) { return false; };
        form->OpenStartupProjects({});
        ASSERT_EQ(form->Control().GetFileCount(), 1) << messages.join(QLatin1Char('|')).toStdString();
        const NkqFile& opened = *form->Control().files[0]->document;
        EXPECT_EQ((opened.dir + opened.fileName).toStdString(), (after + QLatin1Char('/') + name).toStdString());
        form->close();
    }
}

// Two windows on one home: the language chosen in the one that exits first
// is still chosen after the other, untouched, exits too.
TEST_F(MainFixture, AnUntouchedSecondInstanceDoesNotRevertTheLanguage)
{
    CopyLanguages();
    Project(QStringLiteral("shared.kq3"));
    {
        NSetting s(Paths(), QLocale(QLocale::English));
        s.openFiles = {Paths().projDir + QStringLiteral("shared.kq3")};
    }
    auto first = Make();
    auto second = Make();
    first->OpenStartupProjects({});
    second->OpenStartupProjects({});
    first->LanguageClick(NLanguage::Russian);
    first->close();
    first.reset();
    second->close();
    second.reset();
    EXPECT_EQ(NSetting(Paths(), QLocale(QLocale::English)).language, int(NLanguage::Russian));
}

// A thousand projects on the command line, or in config.xml's list of
// projects open at the last exit: through either door the first ones open at
// once, and the user learns how many were not opened, instead of a black
// window for most of a minute.
TEST_F(MainFixture, ManyProjectsOpenUpToTheBoundThroughBothDoorsAndTheRestAreTold)
{
    CopyLanguages();
    const QString first = Project(QStringLiteral("p0.kq3"), 11, 1);
    QStringList named{first};
    for (int i = 1; i < 1000; ++i) {
        named << Paths().projDir + QStringLiteral("p%1.kq3").arg(i);
        ASSERT_TRUE(QFile::copy(first, named.back()));
    }
    for (const bool fromConfig : {false, true}) {
        SCOPED_TRACE(fromConfig ? "open at the last exit" : "command line");
        messages.clear();
        if (fromConfig) {
            QByteArray config = "<root>";
            for (const QString& path : named)
                config += "<OpenFile>" + path.toUtf8() + "</OpenFile>";
            WriteAll(Paths().configFile, config + "</root>");
        }
        auto form = Make();
        form->show();
        QElapsedTimer clock;
        clock.start();
        form->OpenStartupProjects(fromConfig ? QStringList() : named);
        EXPECT_LT(clock.elapsed(), testsupport::Budget(10000));
        EXPECT_EQ(form->Control().GetFileCount(), kMaxStartupProjects);
        ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(messages[0], form->GetParam(QStringLiteral("StartupTooManyProjects"))
                                   .arg(1000 - kMaxStartupProjects)
                                   .arg(kMaxStartupProjects));
        form.reset();
    }
}
