// The main window's serial side against the simulated controller on a
// pseudo-terminal: the port named in the settings opens at start-up, and a
// read-back head comes into the current screen through the main report.
#include "tests/mainwin/MainFixture.h"

#include "tests/sim/serial/SerialControllerSim.h"

#include "tests/support/TypedDigits.h"

#include "comm/NCommBox.h"
#include "comm/widgets/send/TFileSendForm.h"
#include "frames/family/NParamsFrameSet.h"
#include "frames/family/NRegionFrame.h"

#include "document/DisplayImage.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

TEST_F(MainFixture, SerialReadBackFillsTheCurrentScreen)
{
    SerialControllerSim sim;
    ASSERT_TRUE(sim.Ok());
    QByteArray head(200, '\0');
    head[0] = 'H';
    head[1] = 'S';
    head[2] = char(11);
    head[19] = char(64);
    head[21] = char(16);
    head[22] = char(1);
    sim.SetParameterHead(head);
    NFile* f = nullptr;
    auto form = MakeOnSerialPort(sim.SlavePath(), &f);
    ASSERT_TRUE(f);
    form->UpdateCommStatus();
    EXPECT_EQ(form->ShownCommStatus().image, kImageSerialOpen) << form->ShownCommStatus().text.toStdString();
    EXPECT_TRUE(form->ShownCommStatus().text.startsWith(sim.SlavePath() + QStringLiteral("  57600  ")));
    f->document->height = 32;

    form->sParamReadClick();
    ASSERT_TRUE(RunUntil([&] { return f->document->color == 1; })) << form->ReportText().toStdString();
    EXPECT_EQ(f->document->type, 11u);
    EXPECT_EQ(f->document->height, 16u);
    EXPECT_EQ(f->document->width, 64u);
    EXPECT_TRUE(lan->commands.empty()) << "a serial-only model sends nothing over Ethernet";
    form->close();
}

// The trial without a controller, over the serial line: reading back from a
// controller that was sent nothing yet gives a screen the program can use,
// and after a send the read-back brings the screen just sent back into a
// screen changed meanwhile.
TEST_F(MainFixture, SerialReadBackGivesTheScreenTheSimulatorWasSent)
{
    SerialControllerSim sim;
    ASSERT_TRUE(sim.Ok());
    NFile* f = nullptr;
    auto form = MakeOnSerialPort(sim.SlavePath(), &f);
    ASSERT_TRUE(f);
    form->CreateWindows();
    ASSERT_TRUE(form->windows.send);
    const QString unusable = form->GetParam(QStringLiteral("ReadBackHeadUnusable"));
    const auto readBack = [&](const std::function<bool()>& done) {
        form->sParamReadClick();
        ASSERT_TRUE(RunUntil([&] { return done() || form->ReportText().contains(unusable); }));
        EXPECT_FALSE(form->ReportText().contains(unusable)) << form->ReportText().toStdString();
    };

    readBack([&] { return f->document->type == SerialControllerSim::kDefaultModel; });

    const std::uint32_t serialModel = f->document->type == 0 ? 5 : 0;  // a serial model other than the one shown
    ASSERT_TRUE(FindCardType(serialModel) && (FindCardType(serialModel)->commFlags & CardCommSerial));
    f->document->type = serialModel;
    f->document->color = 1;
    f->document->SetHeight(16);
    f->document->SetWidth(96);
    ASSERT_TRUE(f->document->AddProgram()->AddRegion(RegionText));
    QTimer::singleShot(0, form.get(), [&] {
        auto* dialog = dynamic_cast<TFileSendForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        RunUntil([&] { return dialog->Session().Position() > 0 &&
                              dialog->Session().Position() == dialog->Session().Maximum(); }, 30000);
        dialog->reject();
    });
    form->Action(QStringLiteral("sendProj"))->trigger();
    ASSERT_TRUE(RunUntil([&] { return !form->Progress().running; }, 20000));

    f->document->color = 0;
    f->document->SetHeight(32);
    f->document->SetWidth(64);
    readBack([&] { return f->document->height == 16u; });
    EXPECT_EQ(f->document->type, serialModel);
    EXPECT_EQ(f->document->color, 1);
    EXPECT_EQ(f->document->width, 96u);
    form->close();
}

// A width typed on a Persian keyboard, Tab, F9: the controller receives the
// region as the frame shows it.
TEST_F(MainFixture, SizeTypedOnAPersianKeyboardIsWhatTheControllerReceives)
{
    CopyLanguages();
    SerialControllerSim sim;
    ASSERT_TRUE(sim.Ok());
    {
        NSetting s(Paths(), QLocale(QLocale::English));
        s.CommPort = sim.SlavePath();
        s.Baudrate = 57600;
    }
    const NCARDTYPE* serial = ModelWithFlags(CardCommSerial, CardCommSerial | CardCommEthernet);
    ASSERT_TRUE(serial);
    const QString path = Project(QStringLiteral("com.kq3"), serial->id);
    {
        auto doc = NkqFile::Open(path);
        ASSERT_TRUE(doc);
        doc->SetWidth(128);
        doc->SetHeight(32);
        NkqRegion* r = doc->AddProgram()->AddRegion(RegionText);
        ASSERT_TRUE(r);
        r->RegionW = 32;
        r->RegionH = 16;
        ASSERT_TRUE(doc->Save());
    }
    MainFormEnv env = Env();
    env.openSerialPort = true;
    auto form = Make(std::move(env));
    form->CreateWindows();
    form->LanguageClick(NLanguage::Persian);
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(form->Control().OpenFile(path));
    form->Control().SelectRegion(0, 0, 0);
    auto* frames = dynamic_cast<NParamsFrameSet*>(form->Control().frames);
    ASSERT_TRUE(frames);
    NRegionFrame* frame = frames->RegionFrame(RegionText);
    ASSERT_TRUE(frame && frame->isVisible());

    frame->EditW->setFocus();
    frame->EditW->selectAll();
    testsupport::TypeKeys(frame->EditW, QString::fromUtf16(u"\u06F6\u06F4"));
    QTest::keyClick(frame->EditW, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), frame->EditH);
    QTimer::singleShot(0, form.get(), [&] {
        auto* dialog = dynamic_cast<TFileSendForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        RunUntil([&] { return dialog->Session().Position() > 0 &&
                              dialog->Session().Position() == dialog->Session().Maximum(); }, 30000);
        dialog->reject();
    });
    QTest::keyClick(frame->EditH, Qt::Key_F9);
    ASSERT_TRUE(RunUntil([&] { return !form->Progress().running; }, 20000));

    // The image's first program, its first region's head: X at 2, width at 6.
    const QByteArray image = sim.Image();
    ASSERT_GE(image.size(), qsizetype(image::kHeadSize));
    const auto be = [&](qsizetype at, int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes && at + i < image.size(); ++i)
            v = (v << 8) | std::uint8_t(image[at + i]);
        return v;
    };
    const std::uint32_t program = be(image::kProgramTableOffset, 4);
    const std::uint32_t region = be(program + image::kRegionTableOffset, 4);
    ASSERT_LT(qsizetype(region + image::kRegionHeadSize), image.size());
    EXPECT_EQ(be(region + 6, 2), 64u) << "the width the controller received";
    EXPECT_EQ(be(region + 8, 2), 16u);
    EXPECT_EQ(frame->EditW->text().toStdString(), "64");
    form->close();
}

// F9, Esc while a slow controller takes the image, F9 again: the download
// goes on in the main window (its bar moves, its report replaces an earlier
// failure), the second dialog says the line is busy and nothing more, and
// "File sent" shows in the main window alone.
TEST_F(MainFixture, ASerialSendGoesOnInTheMainWindowAndASecondSendIsRefused)
{
    SerialControllerSim sim;
    ASSERT_TRUE(sim.Ok());
    sim.DelayReplies(11, std::chrono::milliseconds(150));  // every image packet
    NFile* f = nullptr;
    auto form = MakeOnSerialPort(sim.SlavePath(), &f);
    ASSERT_TRUE(f);
    form->Setting().PacketSize = 120;  // the image takes several packets
    ASSERT_TRUE(f->document->AddProgram()->AddRegion(RegionText));
    form->CreateWindows();
    const auto text = [&](const char* key) { return form->GetParam(QString::fromLatin1(key)); };

    // An earlier failure on the report line.
    ASSERT_TRUE(form->CommBox().SetActive(false));
    form->sParamReadClick();
    ASSERT_TRUE(RunUntil([&] { return form->ReportText().contains(text("SerialPortIsClosed")); }));
    ASSERT_TRUE(form->CommBox().SetActive(true));

    QTimer::singleShot(0, form.get(), [&] {
        auto* dialog = dynamic_cast<TFileSendForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        RunUntil([&] { return dialog->Session().Html().contains(text("InitializeSuccess")); });
        dialog->reject();  // Esc
    });
    form->Action(QStringLiteral("sendProj"))->trigger();
    ASSERT_TRUE(form->CommBox().Transfer().active);
    const std::int32_t count = form->CommBox().Transfer().count;
    ASSERT_GT(count, 2);
    EXPECT_TRUE(form->Progress().running);
    EXPECT_FALSE(form->ReportText().contains(text("SerialPortIsClosed"))) << form->ReportText().toStdString();
    // The transfer's last report: the answer to its start, or its packets
    // being sent if it got that far before the dialog closed.
    EXPECT_TRUE(form->ReportText().contains(text("InitializeSuccess")) ||
                form->ReportText().contains(text("SendingData")))
        << form->ReportText().toStdString();
    ASSERT_TRUE(RunUntil([&] { return form->Progress().position >= 1; })) << "the main window's bar stands still";

    QString secondLines;
    int secondPosition = -1;
    QTimer::singleShot(0, form.get(), [&] {
        auto* dialog = dynamic_cast<TFileSendForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        RunUntil([&] { return !form->CommBox().Transfer().active; }, 30000);
        RunUntil([] { return false; }, 100);
        secondLines = dialog->Session().Html();
        secondPosition = dialog->Session().Position();
        dialog->reject();
    });
    form->Action(QStringLiteral("sendProj"))->trigger();
    EXPECT_TRUE(secondLines.contains(text("SerialLinkBusy"))) << secondLines.toStdString();
    EXPECT_FALSE(secondLines.contains(text("FileSendComplete"))) << secondLines.toStdString();
    EXPECT_EQ(secondPosition, 0);
    EXPECT_FALSE(form->Progress().running);
    EXPECT_TRUE(form->ReportText().contains(text("FileSendComplete"))) << form->ReportText().toStdString();
    int starts = 0;
    for (const auto& r : sim.Requests())
        starts += r.command == 15;
    EXPECT_EQ(starts, 1);
    form->close();
}
