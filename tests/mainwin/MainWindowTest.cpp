// The main window as a whole: start-up, shut-down, commands and status bar.
#include "tests/support/EventLoopWait.h"
#include "tests/mainwin/MainFixture.h"
#include "tests/support/TimeBudget.h"

#include "editor/app/TSysSettingForm.h"
#include "comm/widgets/firmware/TUpdateFirmwareForm.h"

#include "comm/NCommBox.h"

#include "display/pipeline/NCreateDataThread.h"
#include "display/richtext/RichContent.h"
#include "ui/Mnemonics.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>


TEST_F(MainFixture, StartupWiresLanpostStatusAndLanguageMenu)
{
    // The language files are copied first so the window finds languages to list in its menu and
    // captions to read.
    CopyLanguages();
    KQP_HWND seen = 0;
    bool wasWindow = false;
    MainFormEnv env = Env();
    auto start = env.lanStartup;
    // The recorder from Env is wrapped, not replaced: the handle and whether it is a live window
    // are taken at the moment of the call, inside the window's constructor, and the wrapped
    // recorder still counts the startup.
    env.lanStartup = [&, start](KQP_HWND w) {
        seen = w;
        wasWindow = platform::IsWindow(w);
        return start(w);
    };
    auto form = Make(std::move(env));
    // Making one window calls lanpost's startup exactly once, with the window's own handle.
    ASSERT_EQ(lan->startups.size(), 1u);
    EXPECT_EQ(seen, form->Handle());
    EXPECT_TRUE(wasWindow) << "lanpost gets a live window";
    // Env leaves the serial port unopened; these are the text and image the status panel holds
    // before any screen is open.
    EXPECT_EQ(form->ShownCommStatus().text, QStringLiteral("NULL"));
    EXPECT_EQ(form->ShownCommStatus().image, kImageSerialOpen);
    // With no language in the configuration and an en_US locale the window settles on English,
    // whose menu entry is language2, as its checked state shows.
    EXPECT_EQ(form->Setting().language, int(NLanguage::English));
    EXPECT_TRUE(form->findChild<QAction*>(QStringLiteral("language2"))->isChecked());
    // language0 is the Simplified Chinese entry (see the Taiwan test below); it stays visible on a
    // non-Taiwan locale.
    EXPECT_TRUE(form->findChild<QAction*>(QStringLiteral("language0"))->isVisible());
    // The captions as the language file has them, with a mnemonic added.
    EXPECT_EQ(ui::WithoutMnemonic(form->Action(QStringLiteral("fNew"))->text()),
              form->Language().GetParam(QStringLiteral("mNew")));
    // WithoutMnemonic strips the marker, so this also checks the caption itself is not empty.
    EXPECT_FALSE(form->Action(QStringLiteral("fNew"))->text().isEmpty());
    // The visible characters; invisible direction marks keep ".kqs" together.
    EXPECT_EQ(ui::WithoutMnemonic(form->Action(QStringLiteral("fExportKQS"))->text()).remove(QChar(0x200E)),
              form->Language().GetParam(QStringLiteral("Export")) + QStringLiteral(" .kqs"));
    // No advert file was written, so the rotation runs at its default of 2000 ms.
    EXPECT_EQ(form->AdvertInterval(), 2000);
}

TEST_F(MainFixture, TaiwanSystemHidesSimplifiedChineseEvenWhenTicked)
{
    CopyLanguages();
    {
        NSetting s(Paths(), QLocale(QLocale::English));
        s.language = NLanguage::SimplifiedChinese;
    }
    auto form = Make(Env(QLocale(QLocale::Chinese, QLocale::Taiwan)));
    QAction* simplified = form->findChild<QAction*>(QStringLiteral("language0"));
    // The stored choice is kept and ticked, while the Taiwan locale hides its menu entry.
    EXPECT_TRUE(simplified->isChecked());
    EXPECT_FALSE(simplified->isVisible());
}

TEST_F(MainFixture, AdvertLinesRotateAndZeroIntervalStops)
{
    QFile f(Paths().advertFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // SPEED gives the interval in milliseconds (700 here) and the Advert section gives the lines,
    // shown in key order k01, k02.
    f.write("[SPEED]\nSPEED=700\n[Advert]\nk01=first\nk02=second\n");
    f.close();
    {
        auto form = Make();
        EXPECT_EQ(form->AdvertInterval(), 700);
        QStringList shown;
        // Three ticks over two lines wrap round: first, second, first.
        for (int i = 0; i < 3; ++i) {
            form->AdvertTick();
            // Each shown line is wrapped in the isolates U+2068 and U+2069 (as the next test
            // checks), so they are stripped before comparing.
            shown << form->AdvertText().remove(QChar(0x2068)).remove(QChar(0x2069));
        }
        EXPECT_EQ(shown, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("first")}));
        // An edited file shows at the next tick.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Advert]\nk01=changed\n");
        f.close();
        form->AdvertTick();
        EXPECT_EQ(form->AdvertText().remove(QChar(0x2068)).remove(QChar(0x2069)), QStringLiteral("changed"));
    }
    // The first window is gone; a new one reads a file with SPEED=0 and no Advert section.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[SPEED]\nSPEED=0\n");
    f.close();
    auto form = Make();
    // SPEED=0 gives an interval of 0, unlike the missing file in the start-up test, which gives
    // 2000.
    EXPECT_EQ(form->AdvertInterval(), 0) << "interval 0 means the rotation is off";
    form->AdvertTick();
    EXPECT_TRUE(form->AdvertText().isEmpty()) << "no section Advert shows nothing";
}

// The Advert file costs nothing between its changes: it is read once (and
// again when it changes, not at every tick), rotates no faster than a person
// reads, and its text cannot turn the status bar's direction nor show bytes
// that are not text as anything but replacement characters.
TEST_F(MainFixture, AdvertIsReadOnceRotatesAtAReadablePaceAndShowsIsolated)
{
    QFile f(Paths().advertFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // SPEED=1 asks for 1 ms, which the window raises to 500 ms. k01 begins with the UTF-8 bytes of
    // U+202E, as the expected text below shows; k02 holds two bytes that are not valid UTF-8.
    f.write("[SPEED]\nSPEED=1\n[Advert]\nk01=\xE2\x80\xAEreversed\nk02=bad \xFF\xC0 bytes\n");
    // Near the size an Advert file may have (1 MB): read at every tick it
    // would cost a noticeable moment each time.
    for (int i = 0; i < 20000; ++i)
        f.write("k99=a line of the advert that is read only once\n");
    f.close();
    auto form = Make();
    // A worked case of the lower bound: SPEED=1 reads as 500, while SPEED=700 above is kept as
    // 700.
    EXPECT_EQ(form->AdvertInterval(), 500);
    form->AdvertTick();
    const QString first = form->AdvertText();
    // The override character is kept but sits inside the isolates, so it cannot reverse anything
    // outside this line.
    EXPECT_EQ(first, QString(QChar(0x2068)) + QChar(0x202E) + QStringLiteral("reversed") + QChar(0x2069));
    form->AdvertTick();
    // Each of the two invalid bytes becomes one U+FFFD.
    EXPECT_EQ(form->AdvertText(), QChar(0x2068) + QStringLiteral("bad \uFFFD\uFFFD bytes") + QChar(0x2069));
    QElapsedTimer clock;
    clock.start();
    // A hundred ticks over a file of about a megabyte must stay within the budget, which only
    // holds if the unchanged file is not parsed again at each tick.
    for (int i = 0; i < 100; ++i)
        form->AdvertTick();
    EXPECT_LT(clock.elapsed(), testsupport::Budget(400)) << "the unchanged file is not read again";
}

TEST_F(MainFixture, StartupOpensArgumentsOrLastProjectsOrOffersNewScreen)
{
    // C.KQ3 has an upper-case extension; it still opens, so the project extension matches without
    // regard to case.
    const QString a = Project(QStringLiteral("a.kq3"));
    const QString b = Project(QStringLiteral("b.kq3"));
    const QString upper = Project(QStringLiteral("C.KQ3"));
    {
        NSetting s(Paths(), QLocale(QLocale::English));
        // b is recorded before a; the second block below checks the files reopen in that order.
        s.AddFile(b);
        s.AddFile(a);
    }
    {
        auto form = Make();
        int wizards = 0;
        form->windows.screenWizard = [&](NFile&) { return ++wizards, false; };
        // Given arguments, only those open: the .kq3 opens, notes.txt is skipped, the recorded b
        // and a stay closed and no new-screen wizard runs.
        form->OpenStartupProjects({upper, dir.filePath(QStringLiteral("notes.txt"))});
        ASSERT_EQ(form->Control().GetFileCount(), 1);
        EXPECT_EQ(form->Control().GetFile(0)->document->fileName, QStringLiteral("C.KQ3"));
        EXPECT_EQ(wizards, 0);
        // The recorded list is cleared at start-up; the window writes it again when it closes.
        EXPECT_TRUE(form->Setting().openFiles.isEmpty());
    }
    {
        NSetting s(Paths(), QLocale(QLocale::English));
        // ItemClear first, so only b and a are recorded whatever the first window left in the
        // configuration.
        s.ItemClear();
        s.AddFile(b);
        s.AddFile(a);
    }
    {
        auto form = Make();
        // Without arguments the recorded projects open, in recorded order: b at index 0, a at
        // index 1.
        form->OpenStartupProjects({});
        ASSERT_EQ(form->Control().GetFileCount(), 2);
        EXPECT_EQ(form->Control().GetFile(0)->document->fileName, QStringLiteral("b.kq3"));
        EXPECT_EQ(form->Control().GetFile(1)->document->fileName, QStringLiteral("a.kq3"));
        EXPECT_TRUE(form->Setting().openFiles.isEmpty()) << "cleared until the close fills it again";
    }
    {
        NSetting s(Paths(), QLocale(QLocale::English));
        // Nothing recorded and no arguments: the window offers the new-screen wizard instead.
        s.ItemClear();
    }
    // The project folder's files before the wizard, to show a cancelled wizard writes nothing.
    const QStringList before = QDir(Paths().projDir).entryList(QDir::Files);
    auto form = Make();
    int wizards = 0;
    // Returning false is the user cancelling the wizard.
    form->windows.screenWizard = [&](NFile&) { return ++wizards, false; };
    form->OpenStartupProjects({});
    EXPECT_EQ(wizards, 1);
    EXPECT_EQ(form->Control().GetFileCount(), 0);
    EXPECT_EQ(QDir(Paths().projDir).entryList(QDir::Files), before) << "a cancelled new screen leaves no file";
}

TEST_F(MainFixture, CloseSavesScreensRecordsThemInTreeOrderThenReleasesLanpost)
{
    const QString paths[] = {Project(QStringLiteral("one.kq3")), Project(QStringLiteral("two.kq3")),
                             Project(QStringLiteral("three.kq3"))};
    auto form = Make();
    for (const QString& p : paths)
        form->Control().OpenFile(p);
    // Adding a program leaves the second screen with an unsaved change, which close must save.
    form->Control().GetFile(1)->AddProgram(); // unsaved change
    QStringList atRelease;
    // The configuration is read back at the moment lanpost is released, so the expected list
    // proves the file was written before the release.
    lan->onRelease = [&] { atRelease = OpenFilesInConfig(); };
    // close() runs the whole shut-down: save, record the open files, then release lanpost.
    form->close();
    EXPECT_TRUE(form->IsShutDown());
    EXPECT_EQ(lan->releases, 1);
    // The files are recorded in tree order, which is the order they were opened in.
    const QStringList expected{paths[0], paths[1], paths[2]};
    EXPECT_EQ(atRelease, expected) << "config.xml is written before lanpost is released";
    auto reread = NkqFile::Open(paths[1]);
    ASSERT_TRUE(reread);
    // The program added before close is in the file, so the change was saved; the program count is
    // 1 because the project was made with none.
    EXPECT_EQ(reread->GetProgramCount(), 1u) << "saved without asking";

    // Nothing reaches the released objects afterwards.
    form->UpdateCommStatus();
    form->AdvertTick();
    form->WndProc(WM_KQP_ERROR, 5, 0);
    form->Action(QStringLiteral("fSave"))->trigger();
    // Destroying the form after close must not release lanpost a second time nor rewrite the
    // configuration.
    form.reset();
    EXPECT_EQ(lan->releases, 1);
    EXPECT_EQ(OpenFilesInConfig(), expected);
}

TEST_F(MainFixture, CommandsWithoutScreenDoNothingAndPreviewExplains)
{
    CopyLanguages();
    auto form = Make();
    int previews = 0;
    // The preview hook counts calls and the export hook fails the test if reached, since no screen
    // is open.
    form->windows.preview = [&](NFile&, NProgram&, NStream&) { ++previews; };
    form->windows.exportToDisk = [&](NFile&, std::shared_ptr<IScreenCompiler>) { ADD_FAILURE() << "no screen, no export"; };
    // UpdateCommands sets the commands' state for a window with no screen open.
    form->UpdateCommands();
    // Each command is triggered anyway: none may send a packet or show a balloon.
    for (const char* name : {"fSave", "fSaveAs", "fExportKQS", "sParamRead", "oClearData", "exportFile", "adjustTime",
                             "delUnit", "pfClose", "ppMoveUp", "pfRename"})
        form->Action(QLatin1String(name))->trigger();
    EXPECT_TRUE(lan->commands.empty());
    EXPECT_TRUE(form->balloons.isEmpty());

    // The first preview has no screen at all; after opening one with its file, not a program,
    // selected, the second has no program. Each gives its own balloon, in that order.
    form->preveiwBtnClick();
    form->Control().OpenFile(Project(QStringLiteral("p.kq3"), 11, 1));
    form->Control().SelectFile(0);
    form->preveiwBtnClick();
    EXPECT_EQ(form->balloons, (QStringList{form->GetParam(QStringLiteral("PleaseSelectAFile")),
                                           form->GetParam(QStringLiteral("PleaseSelectAProgram"))}));
    EXPECT_EQ(previews, 0);
}

TEST_F(MainFixture, PreviewOfOverlappingRegionsExplainsAndCompilesNothing)
{
    CopyLanguages();
    auto form = Make();
    NFile* f = form->Control().OpenFile(Project(QStringLiteral("p.kq3"), 11, 1));
    ASSERT_TRUE(f);
    form->Control().SelectProgram(0, 0);
    NProgram* p = form->Control().GetCurrentProgram();
    ASSERT_TRUE(p);
    p->AddRegion(RegionText);
    p->AddRegion(RegionText);
    ASSERT_EQ(p->GetRegionCount(), 2);
    // Both regions get the same rectangle, so they overlap.
    for (auto& r : p->regions)
        r->SetBounds(0, 0, 32, 16);
    ASSERT_TRUE(p->HasOverlap());
    for (auto& r : p->regions)
        r->document->data.Clear();
    int previews = 0;
    form->windows.preview = [&](NFile&, NProgram&, NStream&) { ++previews; };
    form->balloons.clear();
    form->preveiwBtnClick();
    ASSERT_EQ(form->balloons.size(), 1);
    // The balloon is the program's name, a space, then the language file's text.
    EXPECT_EQ(form->balloons[0],
              p->GetName() + QStringLiteral(" ") + form->GetParam(QStringLiteral("ContainOverlappingRegions")));
    EXPECT_EQ(previews, 0);
    for (auto& r : p->regions)
        EXPECT_EQ(r->document->data.Size(), 0) << "nothing compiled";
}

TEST_F(MainFixture, GuardedCommandsAskThePasswordAndStopOnCancel)
{
    auto form = Make();
    // With the password on and passwordAnswer false, each guarded command asks once and stops.
    form->Setting().UsePassword = true;
    int firmware = 0, screens = 0;
    form->windows.updateFirmware = [&] { ++firmware; };
    form->windows.screenSettings = [&](NFile&) { ++screens; };
    // The wizard hook would accept, so the file count staying at one shows fNew was stopped by the
    // refused password, not by the wizard.
    form->windows.screenWizard = [&](NFile&) { return true; };
    form->UpdateCommands();
    form->Control().OpenFile(Project(QStringLiteral("s.kq3")));
    form->Action(QStringLiteral("oUpdateFirmware"))->trigger();
    form->Action(QStringLiteral("sScreen"))->trigger();
    form->Action(QStringLiteral("fNew"))->trigger();
    // Three guarded commands, three questions, and nothing opened.
    EXPECT_EQ(passwordAsked, 3);
    EXPECT_EQ(firmware + screens, 0);
    EXPECT_EQ(form->Control().GetFileCount(), 1);

    // A right password lets the firmware command through.
    passwordAnswer = true;
    form->Action(QStringLiteral("oUpdateFirmware"))->trigger();
    EXPECT_EQ(firmware, 1);
    // With the password off the screen settings open without asking.
    form->Setting().UsePassword = false;
    passwordAsked = 0;
    form->Action(QStringLiteral("sScreen"))->trigger();
    EXPECT_EQ(screens, 1);
    EXPECT_EQ(passwordAsked, 0);
}

// The firmware file is chosen with the main window's file dialog, in the
// project folder as the window's other file choices are, not in whatever
// folder the process happens to run in.
TEST_F(MainFixture, FirmwareFileIsChosenInTheProjectFolder)
{
    CopyLanguages();
    auto form = Make();
    QStringList asked; // the filter and the folder of each question
    // The file prompt records its filter and folder and returns an empty name, as a cancelled
    // choice would.
    form->prompts.openFile = [&](const QString& filter, const QString& dir) {
        asked << filter << dir;
        return QString();
    };
    // CreateWindows installs the real firmware window in windows.updateFirmware.
    form->CreateWindows();
    bool plainDialog = false;
    bool clicked = false;
    QTimer user;
    // The timer plays the user every 20 ms. A QFileDialog means the choice went round the window's
    // prompt: it is recorded and rejected. In the firmware dialog the first turn clicks the button
    // through the event queue, so the click runs inside the dialog's own loop; a later turn closes
    // the dialog.
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            plainDialog = true;
            chooser->reject();
        } else if (auto* dialog = dynamic_cast<TUpdateFirmwareForm*>(modal)) {
            if (clicked)
                dialog->close();
            else
                QMetaObject::invokeMethod(dialog->updateFirmware, &QPushButton::click, Qt::QueuedConnection);
            clicked = true;
        }
    });
    user.start(20);
    // This call blocks in the dialog until the timer closes it.
    form->windows.updateFirmware();
    user.stop();
    EXPECT_FALSE(plainDialog);
    // One question, with the .bin filter and the project folder from the settings.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("bin ( *.bin )"), form->Setting().projDir}));
    form->close();
}

TEST_F(MainFixture, ControllerCommandsFollowTheModelAndConfirmOnce)
{
    CopyLanguages();
    // The serial-only model may not exist in the card table; its part of the test runs only when
    // it does.
    const NCARDTYPE* ethernet = ModelWithFlags(CardCommEthernet, CardCommSerial | CardCommEthernet);
    const NCARDTYPE* serialOnly = ModelWithFlags(CardCommSerial, CardCommSerial | CardCommEthernet);
    ASSERT_TRUE(ethernet);
    auto form = Make();
    form->Control().OpenFile(Project(QStringLiteral("lan.kq3"), ethernet->id));

    // A refused confirmation sends nothing.
    confirmAnswer = false;
    form->oClearDataClick();
    EXPECT_TRUE(lan->commands.empty());
    confirmAnswer = true;
    form->oClearDataClick();
    // Two clicks, two questions: each click asks exactly once, with DeleteThisData.
    EXPECT_EQ(confirms.size(), 2);
    EXPECT_EQ(confirms[0], form->GetParam(QStringLiteral("DeleteThisData")));
    // The accepted clear sends one packet, over UDP.
    EXPECT_EQ(lan->commands, (std::vector<std::uint32_t>{18}));
    EXPECT_EQ(lan->transports, (std::vector<std::uint32_t>{KQP_TRANSPORT_UDP}));
    // Reading parameters and setting the time each add one more packet after the clear's.
    form->sParamReadClick();
    form->adjustTimeClick();
    EXPECT_EQ(lan->commands, (std::vector<std::uint32_t>{18, 4, 1}));

    if (serialOnly) {
        lan->commands.clear();
        form->Control().OpenFile(Project(QStringLiteral("serial.kq3"), serialOnly->id));
        // The serial-only screen is the second open file, index 1.
        form->Control().SelectFile(1);
        form->sParamReadClick();
        form->oClearDataClick();
        // For a serial-only model these commands put nothing through lanpost.
        EXPECT_TRUE(lan->commands.empty());
    }
}

TEST_F(MainFixture, DiskExportRefusedForModelsWithoutTheDiskBit)
{
    CopyLanguages();
    // Mask CardCommDisk with want 0 picks the first model whose disk bit is clear.
    const NCARDTYPE* noDisk = ModelWithFlags(0, CardCommDisk);
    ASSERT_TRUE(noDisk);
    auto form = Make();
    int exports = 0;
    form->windows.exportToDisk = [&](NFile&, std::shared_ptr<IScreenCompiler>) { ++exports; };
    form->UpdateCommands();
    form->Control().OpenFile(Project(QStringLiteral("n.kq3"), noDisk->id));
    form->exportFileClick();
    EXPECT_EQ(exports, 0);
    // The refusal is one message, and the export window is never reached.
    EXPECT_EQ(messages, QStringList{form->GetParam(QStringLiteral("ThisModuleNotSupportUDisk"))});
}

TEST_F(MainFixture, ExportedImageGetsItsExtension)
{
    auto form = Make();
    form->Control().OpenFile(Project(QStringLiteral("e.kq3")));
    // A worked set of names: out.bin gets .kqs appended, plain gets .kqs, KEEP.KQS is kept because
    // its extension matches without regard to case.
    struct Case {
        QString chosen;
        QString written;
    } cases[] = {
        {dir.filePath(QStringLiteral("out.bin")), dir.filePath(QStringLiteral("out.bin.kqs"))},
        {dir.filePath(QStringLiteral("plain")), dir.filePath(QStringLiteral("plain.kqs"))},
        {dir.filePath(QStringLiteral("KEEP.KQS")), dir.filePath(QStringLiteral("KEEP.KQS"))},
    };
    for (const Case& c : cases) {
        saveAnswer = c.chosen;
        form->fExportKQSClick();
        // The image is written in the background; the loop waits until KqsExportBusy is false
        // before reading the file.
        ASSERT_TRUE(RunUntil([&] { return !form->KqsExportBusy(); }));
        QFile f(c.written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.written.toStdString();
        // Each written image begins with the bytes HS.
        EXPECT_TRUE(f.readAll().startsWith("HS"));
    }
    // An empty answer is a cancelled save dialog.
    saveAnswer.clear();
    const auto count = QDir(dir.path()).entryList(QDir::Files).size();
    form->fExportKQSClick();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), count) << "cancelled: nothing written";
}

TEST_F(MainFixture, InPlaceRenames)
{
    auto form = Make();
    NFile* first = form->Control().OpenFile(Project(QStringLiteral("first.kq3"), 11, 1));
    NFile* second = form->Control().OpenFile(Project(QStringLiteral("second.kq3")));
    ASSERT_TRUE(first && second);

    // A bare name gets .kq3 added; the file on disk, the document and the tree node all take the
    // new name.
    EXPECT_TRUE(form->treeViewEdited(first->node, QStringLiteral("hall")));
    EXPECT_EQ(first->document->fileName, QStringLiteral("hall.kq3"));
    EXPECT_EQ(first->node->text(), QStringLiteral("hall.kq3"));
    EXPECT_TRUE(QFile::exists(Paths().projDir + QStringLiteral("hall.kq3")));

    // A name already used by the other open file is refused, as is an empty name; the node keeps
    // its text.
    EXPECT_FALSE(form->treeViewEdited(first->node, QStringLiteral("second.kq3")));
    EXPECT_FALSE(form->treeViewEdited(first->node, QString()));
    EXPECT_EQ(first->node->text(), QStringLiteral("hall.kq3"));

    NProgram* p = first->GetProgram(0);
    const QString old = p->GetName();
    // An empty program name is refused and neither the program nor its node changes.
    EXPECT_FALSE(form->treeViewEdited(p->node, QString()));
    EXPECT_EQ(p->GetName(), old);
    EXPECT_EQ(p->node->text(), old);
    EXPECT_TRUE(form->treeViewEdited(p->node, QStringLiteral("Morning")));
    EXPECT_EQ(p->GetName(), QStringLiteral("Morning"));
    EXPECT_EQ(p->node->text(), QStringLiteral("Morning"));
}

TEST_F(MainFixture, ReportsAndReadBackOnTheStatusBar)
{
    auto form = Make();
    // Any model with the Ethernet bit; its serial bit is not looked at.
    const NCARDTYPE* model = ModelWithFlags(CardCommEthernet, CardCommEthernet);
    ASSERT_TRUE(model);
    NFile* f = form->Control().OpenFile(Project(QStringLiteral("r.kq3"), model->id));
    ASSERT_TRUE(f);
    form->Control().SelectFile(0);
    form->UpdateCommStatus();
    EXPECT_EQ(form->ShownCommStatus().image, kImageEthernet);
    // The document's XML before the reports, to detect any change they make.
    const QByteArray before = f->document->ToXml();

    // A report with no data changes no document; green shows as #008000.
    form->CommReport(QStringLiteral("TimeSettingSuccess"), clReportGreen);
    EXPECT_EQ(f->document->ToXml(), before) << "a reply without a head changes nothing";
    EXPECT_TRUE(form->ReportText().contains(QStringLiteral("#008000")));
    // A failure is not shown in the colour of success, from either link.
    form->CommReport(QStringLiteral("failed"), clReportRed);
    EXPECT_TRUE(form->ReportText().startsWith(QStringLiteral("<FONT color=\"#FF0000\"> >>> ")));
    EXPECT_TRUE(form->ReportText().endsWith(QStringLiteral(" : failed</FONT>")));
    form->LanReport(QStringLiteral("no answer"), clReportRed, nullptr);
    EXPECT_TRUE(form->ReportText().startsWith(QStringLiteral("<FONT color=\"#FF0000\"> >>> ")));
    // Orange is shown in the green colour.
    form->CommReport(QStringLiteral("orange"), clReportOrange);
    EXPECT_TRUE(form->ReportText().startsWith(QStringLiteral("<FONT color=\"#008000\"> >>> ")));

    // A 200-byte block that starts with HS and is zero but for a few bytes, given to the reports
    // as the data a device sent back.
    QByteArray head(200, '\0');
    head[0] = 'H';
    head[1] = 'S';
    head[2] = char(11);
    head[19] = char(64);
    head[21] = char(32);
    head[22] = char(1);
    NStream data;
    data.Write(head);
    // A red report carries data too, but the document stays as it was.
    form->LanReport(QStringLiteral("red ignored"), clReportRed, &data);
    EXPECT_EQ(f->document->ToXml(), before);
    // Only a green report with data is read into the current screen: type 11, colour 1 and height
    // 32 come from the block.
    form->LanReport(QStringLiteral("read back"), clReportGreen, &data);
    EXPECT_EQ(f->document->type, 11u);
    EXPECT_EQ(f->document->color, 1);
    EXPECT_EQ(f->document->height, 32u);

    // Worked numbers: (50, 0) sets the maximum to 50, then (20, 1) sets the position to 20.
    form->LanProgress(50, 0);
    form->LanProgress(20, 1);
    EXPECT_EQ(form->Progress().maximum, 50);
    EXPECT_EQ(form->Progress().position, 20);
    // A negative value -10 sets the maximum to 10 and the position to 0.
    form->CommProgress(-10);
    EXPECT_EQ(form->Progress().maximum, 10);
    EXPECT_EQ(form->Progress().position, 0);

    // Model 11, read back from the block, is a serial model, so the image shows the serial port,
    // which Env left closed.
    form->UpdateCommStatus();
    EXPECT_EQ(form->ShownCommStatus().image, kImageSerialClosed) << "the read-back model talks over the serial line";
}

TEST_F(MainFixture, LanguageChangeAppliesOnceAndRefreshesTheFrame)
{
    CopyLanguages();
    auto form = Make();
    int refreshes = 0;
    form->onFrameRefresh = [&] { ++refreshes; };
    const QString english = form->Action(QStringLiteral("fNew"))->text();
    // Choosing the ticked language again changes nothing and refreshes nothing.
    form->LanguageClick(NLanguage::English);
    EXPECT_EQ(refreshes, 0) << "the ticked language changes nothing";
    // A new language is stored, refreshes the frame once, re-reads the captions and moves the tick
    // from language2 to language7.
    form->LanguageClick(NLanguage::Spanish);
    EXPECT_EQ(form->Setting().language, int(NLanguage::Spanish));
    EXPECT_EQ(refreshes, 1);
    EXPECT_NE(form->Action(QStringLiteral("fNew"))->text(), english);
    EXPECT_EQ(ui::WithoutMnemonic(form->Action(QStringLiteral("fNew"))->text()),
              form->Language().GetParam(QStringLiteral("mNew")));
    EXPECT_TRUE(form->findChild<QAction*>(QStringLiteral("language7"))->isChecked());
    EXPECT_FALSE(form->findChild<QAction*>(QStringLiteral("language2"))->isChecked());
}

TEST_F(MainFixture, SecondPanelOpensThePackerOnlyInMakerMode)
{
    auto form = Make();
    int packers = 0, comm = 0;
    form->windows.firmwarePacker = [&] { ++packers; };
    form->windows.commSettings = [&] { ++comm; };
    // Without the marker file the second panel does nothing.
    form->StatusDoubleClick(1);
    EXPECT_EQ(packers, 0);
    // The marker is created empty, so its existence alone turns on maker mode.
    QFile marker(form->Env().makerMarker);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    form->StatusDoubleClick(1);
    // The first panel opens the communication settings whether or not maker mode is on.
    form->StatusDoubleClick(0);
    EXPECT_EQ(packers, 1);
    EXPECT_EQ(comm, 1);
}

TEST_F(MainFixture, CommandsOfMissingWindowsStayDisabled)
{
    auto form = Make();
    // Before CreateWindows the commands whose windows are missing stay disabled.
    EXPECT_FALSE(form->Action(QStringLiteral("sSystem"))->isEnabled());
    EXPECT_FALSE(form->Action(QStringLiteral("oMultipeSend"))->isEnabled());
    form->CreateWindows();
    EXPECT_TRUE(form->SysSettingForm());
    EXPECT_TRUE(form->Action(QStringLiteral("sSystem"))->isEnabled());
    EXPECT_TRUE(form->Action(QStringLiteral("aMenu"))->isEnabled());
    // After CreateWindows each command is enabled exactly when its window hook is set.
    EXPECT_EQ(form->Action(QStringLiteral("oMultipeSend"))->isEnabled(), bool(form->windows.multiSend));
    EXPECT_EQ(form->Action(QStringLiteral("preveiwBtn"))->isEnabled(), bool(form->windows.preview));
    EXPECT_EQ(form->Action(QStringLiteral("sendProj"))->isEnabled(), bool(form->windows.send));
}

TEST_F(MainFixture, SendHandsTheDialogACompilerOfTheCurrentScreen)
{
    auto form = Make();
    int sends = 0;
    QByteArray image;
    // The send window gets the current screen and a compiler; compiling through it must succeed
    // and give an image starting with HS.
    form->windows.send = [&](NFile& file, std::shared_ptr<IScreenCompiler> compiler) {
        ++sends;
        EXPECT_EQ(&file, form->Control().GetCurrentFile());
        NStream out;
        QString error;
        ASSERT_TRUE(compiler);
        EXPECT_TRUE(compiler->CompileImage(out, error, {})) << error.toStdString();
        image = out.Bytes();
    };
    form->UpdateCommands();
    // Without a current screen the send window is never reached.
    form->sendProjClick();
    EXPECT_EQ(sends, 0) << "no current screen";
    form->Control().OpenFile(Project(QStringLiteral("s.kq3"), 11, 1));
    form->Action(QStringLiteral("sendProj"))->trigger();
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(image.startsWith("HS"));
}

TEST_F(MainFixture, InPlaceEditGoesThroughTheMainWindow)
{
    auto form = Make();
    // The window is shown so the tree view can open an in-place editor.
    form->show();
    NFile* first = form->Control().OpenFile(Project(QStringLiteral("first.kq3")));
    form->Control().OpenFile(Project(QStringLiteral("second.kq3")));
    ASSERT_TRUE(first);
    // One edit as a user makes it: select the node, start the rename, find the line editor in the
    // viewport or the view, type, confirm as the delegate does, then delete the closed editor so
    // the next edit cannot find it.
    const auto edit = [&](const QString& text) {
        form->treeView->setCurrentIndex(first->node->index());
        form->pfRenameClick();
        auto* editor = form->treeView->viewport()->findChild<QLineEdit*>();
        if (!editor)
            editor = form->treeView->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        editor->setText(text);
        // What the view does when the user confirms the edit.
        QAbstractItemDelegate* delegate = form->treeView->itemDelegate();
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
        // The closed editor goes away before the next edit looks for one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // The name of the other open file is refused: the node and the document keep first.kq3.
    edit(QStringLiteral("second.kq3"));
    EXPECT_EQ(first->node->text(), QStringLiteral("first.kq3")) << "a refused rename keeps the node's text";
    EXPECT_EQ(first->document->fileName, QStringLiteral("first.kq3"));
    // A bare name is accepted and gets .kq3 added.
    edit(QStringLiteral("hall"));
    EXPECT_EQ(first->node->text(), QStringLiteral("hall.kq3"));
    EXPECT_EQ(first->document->fileName, QStringLiteral("hall.kq3"));
}

TEST_F(MainFixture, WindowsCreatedAtStartGoBeforeTheObjectsTheyUse)
{
    auto form = Make();
    form->CreateWindows();
    // QPointer turns null when the dialog is deleted.
    QPointer<QDialog> settings = form->SysSettingForm();
    ASSERT_TRUE(settings);
    settings->show();
    form->close();
    // The settings dialog is destroyed during close, and the hook of the comm settings window is
    // cleared.
    EXPECT_FALSE(settings) << "destroyed during shut-down, not after the settings";
    EXPECT_FALSE(form->windows.commSettings);
    // With the hook cleared, a double-click on the first panel after shut-down must do nothing.
    form->StatusDoubleClick(0);
}

TEST_F(MainFixture, PreviewCompilesTheCurrentProgramIntoAStandAloneBlock)
{
    auto form = Make();
    form->Control().OpenFile(Project(QStringLiteral("v.kq3"), 11, 2));
    // The second program of the first file is selected, so the preview must use it and not the
    // first.
    form->Control().SelectProgram(0, 1);
    NProgram* p = form->Control().GetCurrentProgram();
    ASSERT_TRUE(p);
    p->AddRegion(RegionTime);
    ASSERT_EQ(p->GetRegionCount(), 1);
    NkqRegion* region = p->regions[0]->document;
    // The region's data is cleared so that the block can only come from compiling for the preview.
    region->data.Clear();
    QByteArray block;
    NProgram* shown = nullptr;
    form->windows.preview = [&](NFile&, NProgram& program, NStream& b) {
        shown = &program;
        block = b.Bytes();
        // The block is handed over at position 0, so the preview reads it from the start.
        EXPECT_EQ(b.Position(), 0);
    };
    form->preveiwBtnClick();
    // Waits for whichever comes first, the preview or a balloon; a balloon is reported as a
    // failure with its text.
    ASSERT_TRUE(testsupport::RunUntil([&] { return shown || !form->balloons.isEmpty(); }));
    EXPECT_TRUE(form->balloons.isEmpty()) << form->balloons.join('|').toStdString();
    EXPECT_EQ(shown, p);
    // What the program compiles to.
    QString error;
    // The program is compiled again directly, and the preview's block must equal what the
    // program's document writes.
    ASSERT_TRUE(p->CreateData(error)) << error.toStdString();
    EXPECT_GT(region->data.Size(), 0);
    NStream expected;
    ASSERT_TRUE(p->document->CreateData(expected, 0));
    EXPECT_EQ(block, expected.Bytes());
}

// Ctrl+P on a program of five long moving texts: the preview is prepared
// while the window keeps answering, the bar shows the work, and the preview
// opens once however often the key is pressed meanwhile; a screen closed
// before it is ready gets none.
TEST_F(MainFixture, PreviewIsPreparedWhileTheWindowAnswers)
{
    auto form = Make();
    NFile* f = form->Control().OpenFile(Project(QStringLiteral("moving.kq3"), 12, 1));
    ASSERT_TRUE(f);
    form->Control().SelectProgram(0, 0);
    NProgram* p = form->Control().GetCurrentProgram();
    ASSERT_TRUE(p);
    QString text;
    // A text of about 20000 characters is put into every region.
    while (text.size() < 20000)
        text += QStringLiteral("The quick brown fox jumps over the lazy dog 0123 ");
    for (int i = 0; i < 5; ++i) {
        p->AddRegion(RegionText);
        NRegion& r = *p->regions.back();
        // Regions 24 pixels wide, placed side by side, so none overlap and the preview is not
        // refused.
        r.SetBounds(i * 24, 0, 24, 16);
        r.document->content.Assign(richtext::FromPlainText(text, QStringLiteral("DejaVu Sans"), 12, 0xFF0000));
        r.document->DispEffect = 202;
    }
    ASSERT_EQ(p->GetRegionCount(), 5);
    ASSERT_FALSE(p->HasOverlap());
    std::vector<NProgram*> shown;
    form->windows.preview = [&](NFile&, NProgram& program, NStream& block) {
        EXPECT_GT(block.Size(), 0);
        shown.push_back(&program);
    };
    form->show();
    form->UpdateCommands();
    auto* bar = form->findChild<QProgressBar*>();
    int ticks = 0;
    // The timer counts turns of the event loop every 5 ms, to show the window kept handling events
    // while the preview was prepared.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    // The command Ctrl+P runs (Keyboard.PreviewAndSendHaveShortcuts binds the key).
    const auto pressCtrlP = [&] { form->Action(QStringLiteral("preveiwBtn"))->trigger(); };

    // Right after the key there is no preview yet, and a maximum of 0 puts the bar in its busy
    // state.
    pressCtrlP();
    EXPECT_TRUE(shown.empty()) << "the key waited for the preview";
    if (bar)
        EXPECT_EQ(bar->maximum(), 0) << "the bar shows the preview being prepared";
    const int ticksAtKey = ticks;
    // A second press while the preview is prepared must not open a second preview.
    pressCtrlP();
    int ticksWhilePrepared = 0;
    ASSERT_TRUE(testsupport::RunUntil([&] {
        ticksWhilePrepared = ticks - ticksAtKey;
        return !shown.empty();
    }));
    EXPECT_GT(ticksWhilePrepared, 0) << "the window stood still while the preview was prepared";
    // A further 200 ms gives a second preview time to appear if one were started.
    testsupport::RunFor(200);
    EXPECT_EQ(shown, std::vector<NProgram*>{p}) << "one preview for two presses";
    EXPECT_TRUE(form->balloons.isEmpty()) << form->balloons.join('|').toStdString();
    if (bar)
        EXPECT_NE(bar->maximum(), 0);

    // The screen closed while its preview is prepared.
    shown.clear();
    // The screen is closed at once after the key; within 1.5 s neither a preview nor a balloon may
    // appear.
    pressCtrlP();
    ASSERT_TRUE(form->Control().CloseFile(form->Control().IndexOfFile(f)));
    testsupport::RunFor(1500);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(form->balloons.isEmpty()) << form->balloons.join('|').toStdString();
}

TEST_F(MainFixture, ALongSerialPortNameIsShortenedAndThePortStateAlwaysShows)
{
    const NCARDTYPE* serial = ModelWithFlags(CardCommSerial, CardCommSerial | CardCommEthernet);
    ASSERT_TRUE(serial);
    auto form = Make();
    // A fixed size gives the status label a known width.
    form->resize(1280, 800);
    form->show();
    form->Control().OpenFile(Project(QStringLiteral("port.kq3"), serial->id));
    form->Control().SelectFile(0);
    auto* label = form->findChild<QLabel*>(QStringLiteral("commText"));
    ASSERT_TRUE(label);
    const QString closed = form->GetParam(QStringLiteral("PortClosed"));
    // A short port name that fits and a long one that must be shortened.
    for (const QString& port : {QStringLiteral("/dev/ttyS0"),
                                QStringLiteral("/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller_"
                                               "D-if00-port0")}) {
        SCOPED_TRACE(port.toStdString());
        form->CommBox().SetPort(port);
        form->UpdateCommStatus();
        QApplication::processEvents();
        // The closed-port text always ends the label, after two spaces, even when the name is
        // shortened.
        EXPECT_TRUE(label->text().endsWith(QStringLiteral("  ") + closed)) << label->text().toStdString();
        // The label's text, shortened or not, must fit its width.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << label->text().toStdString();
        // A name shown whole needs no hint; a shortened one gets the whole name at the start of
        // its tooltip.
        if (label->text().startsWith(port))
            EXPECT_TRUE(label->toolTip().isEmpty());
        else
            EXPECT_TRUE(label->toolTip().startsWith(port)) << "the whole name is the hint";
    }
    form->close();
}
