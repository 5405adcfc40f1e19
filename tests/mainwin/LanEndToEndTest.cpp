// The main window's own controller commands through the real lanpost to
// simulated controllers on loopback: requests go where the screen says, and
// a read-back head comes back into the current screen.
#include "tests/mainwin/MainFixture.h"

#include "tests/sim/ethernet/EthernetSim.h"
#include "tests/support/LanpostEnvironment.h"

#include "comm/widgets/send/TFileSendForm.h"

#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QProgressBar>
#include <QTimer>

#include <chrono>
#include <cstdlib>

namespace {

// A text as a report line of the send window shows it.
QString HtmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

} // namespace

class MainOverLan : public MainFixture {
protected:
    // The scratch images an Ethernet send leaves in temp/.
    QStringList ScratchImages() const
    {
        return QDir(Paths().tempDir).entryList({QStringLiteral("*.hs")}, QDir::Files);
    }

    // A screen of `model` on controller 0 by its fixed address, with one text region.
    QString FixedAddressProject(const QString& name, std::uint32_t model, std::uint32_t width = 128,
                                std::uint32_t height = 32)
    {
        const QString path = Project(name, model);
        auto doc = NkqFile::Open(path);
        EXPECT_TRUE(doc);
        if (!doc)
            return path;
        doc->width = width;
        doc->height = height;
        doc->ethernet.mode = 1;
        doc->ethernet.hostAddr = QString::fromStdString(net->AddressText(0));
        EXPECT_TRUE(doc->AddProgram()->AddRegion(RegionText));
        EXPECT_TRUE(doc->Save());
        return path;
    }

    // Each block answered after `delay`: a slow controller.
    void SlowController(std::chrono::milliseconds delay)
    {
        net->SetResponder(0, [delay](const sim::Received& request, int index, sim::EthernetSim& sim) {
            std::vector<sim::Output> out = sim.DefaultReply(request, index);
            for (sim::Output& o : out)
                o.delay = delay;
            return out;
        });
    }

    void SetUp() override
    {
        net = std::make_unique<sim::EthernetSim>(2);
        testsupport::PointLanpostAt(*net, "0.25");
    }

    void TearDown() override
    {
        testsupport::ResetLanpostEnvironment();
        net.reset();
    }

    // The real lanpost, started and released by the main window.
    MainFormEnv RealLan()
    {
        MainFormEnv env = Env();
        env.lanStartup = &KQP_Startup;
        env.lanPost = &KQP_PostPacket;
        env.lanRelease = &KQP_Release;
        return env;
    }

    std::unique_ptr<sim::EthernetSim> net;
};

TEST_F(MainOverLan, ReadBackOverTcpChangesTheCurrentScreen)
{
    const NCARDTYPE* ethernet = ModelWithFlags(CardCommEthernet, CardCommSerial | CardCommEthernet);
    ASSERT_TRUE(ethernet);
    net->SetResponder(0, [](const sim::Received& request, int, sim::EthernetSim&) {
        std::vector<std::uint8_t> head(200, 0);
        head[0] = 'H';
        head[1] = 'S';
        head[2] = 11;
        head[19] = 96;
        head[21] = 32;
        head[22] = 1;
        return std::vector<sim::Output>{{sim::EthernetSim::Reply(request, 0, head), {}}};
    });
    auto form = Make(RealLan());
    NFile* f = form->Control().OpenFile(Project(QStringLiteral("lan.kq3"), ethernet->id));
    ASSERT_TRUE(f);
    form->Control().SelectFile(0);
    f->document->ethernet.mode = 1;
    f->document->ethernet.hostAddr = QString::fromStdString(net->AddressText(0));

    form->sParamReadClick();
    ASSERT_TRUE(RunUntil([&] { return f->document->type == 11u; })) << form->ReportText().toStdString();
    EXPECT_EQ(f->document->color, 1);
    EXPECT_EQ(f->document->height, 32u);
    EXPECT_EQ(f->document->width, 96u);
    const auto got = net->ReceivedBy(0);
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(got.back().tcp);
    EXPECT_EQ(got.back().frame.command, 4);
    EXPECT_TRUE(net->ReceivedBy(1).empty()) << "a fixed address reaches only its controller";
    EXPECT_TRUE(form->ReportText().contains(QStringLiteral("#008000")));
    form->close();
}

// A read-back head of a narrower screen brings the regions inside it, and
// the report line says which ones moved or shrank after the green report.
TEST_F(MainOverLan, ReadBackNamesTheRegionsItFitsToTheNewSize)
{
    CopyLanguages();
    const NCARDTYPE* ethernet = ModelWithFlags(CardCommEthernet, CardCommSerial | CardCommEthernet);
    ASSERT_TRUE(ethernet);
    net->SetResponder(0, [](const sim::Received& request, int, sim::EthernetSim&) {
        std::vector<std::uint8_t> head(200, 0);
        head[0] = 'H';
        head[1] = 'S';
        head[2] = 11;
        head[19] = 96;
        head[21] = 32;
        return std::vector<sim::Output>{{sim::EthernetSim::Reply(request, 0, head), {}}};
    });
    NkqFile doc;
    doc.type = ethernet->id;
    doc.width = 128;
    doc.height = 32;
    NkqProgram* program = doc.AddProgram();
    program->name = QStringLiteral("news");
    const struct { const char* name; std::uint32_t x, w; } rects[] = {{"left", 0, 64}, {"right", 80, 48}};
    for (const auto& r : rects) {
        NkqRegion* region = program->AddRegion(RegionText);
        region->name = QString::fromLatin1(r.name);
        region->RegionX = r.x;
        region->RegionW = r.w;
        region->RegionH = 32;
    }
    QDir().mkpath(Paths().projDir);
    const QString path = Paths().projDir + QStringLiteral("lan.kq3");
    ASSERT_TRUE(doc.SaveToFile(path));

    auto form = Make(RealLan());
    NFile* f = form->Control().OpenFile(path);
    ASSERT_TRUE(f);
    form->Control().SelectFile(0);
    f->document->ethernet.mode = 1;
    f->document->ethernet.hostAddr = QString::fromStdString(net->AddressText(0));

    form->sParamReadClick();
    ASSERT_TRUE(RunUntil([&] { return f->document->width == 96u; })) << form->ReportText().toStdString();
    const NkqProgram& shown = *f->document->programs.at(0);
    EXPECT_EQ(shown.regions.at(0)->RegionW, 64u);
    EXPECT_EQ(shown.regions.at(1)->RegionX + shown.regions.at(1)->RegionW, 96u);
    const QString report = form->ReportText();
    EXPECT_TRUE(report.contains(QStringLiteral("#008000"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("lan.kq3 : ")
                                + form->GetParam(QStringLiteral("RegionsFittedToScreen")).arg(QStringLiteral("news / right"))))
        << report.toStdString();
    form->close();
}

TEST_F(MainOverLan, ClearWithoutFixedAddressGoesToTheBroadcastTarget)
{
    const NCARDTYPE* ethernet = ModelWithFlags(CardCommEthernet, CardCommSerial | CardCommEthernet);
    ASSERT_TRUE(ethernet);
    auto form = Make(RealLan());
    form->Control().OpenFile(Project(QStringLiteral("bc.kq3"), ethernet->id));
    form->Control().SelectFile(0);
    form->oClearDataClick();
    ASSERT_TRUE(net->WaitForFrames(0, 1, std::chrono::seconds(10)));
    ASSERT_TRUE(net->WaitForFrames(1, 1, std::chrono::seconds(10)));
    const auto got = net->ReceivedBy(0);
    EXPECT_TRUE(got.front().broadcast);
    EXPECT_FALSE(got.front().tcp);
    EXPECT_EQ(got.front().frame.command, 18);
    form->close();
}

// A controller that refuses the connection: lanpost notes the refusal and
// tries again until the request's time is up. The status line shows the one
// final result, not the refusal before it.
TEST_F(MainOverLan, ARefusedConnectionReportsOnceOnTheStatusLine)
{
    const NCARDTYPE* ethernet = ModelWithFlags(CardCommEthernet, CardCommSerial | CardCommEthernet);
    ASSERT_TRUE(ethernet);
    CopyLanguages();
    auto form = Make(RealLan());
    NFile* f = form->Control().OpenFile(Project(QStringLiteral("refused.kq3"), ethernet->id));
    ASSERT_TRUE(f);
    form->Control().SelectFile(0);
    f->document->ethernet.mode = 1;
    f->document->ethernet.hostAddr = QStringLiteral("127.0.0.254");  // nothing listens there
    const QString timeOut = form->Language().GetParam(QStringLiteral("SendTimeOut"));
    QStringList shown;
    form->adjustTimeClick();
    ASSERT_TRUE(RunUntil([&] {
        const QString now = form->ReportText();
        if (shown.isEmpty() || shown.back() != now)
            shown << now;
        return now.contains(timeOut);
    })) << shown.join(QLatin1Char('\n')).toStdString();
    const QString error = form->Language().GetParam(QStringLiteral("Error")) + QLatin1Char(':');
    for (const QString& line : shown)
        EXPECT_FALSE(line.contains(error)) << line.toStdString();
    form->close();
}

// A send whose window is closed while lanpost still transfers the image goes
// on in the status bar: the bar's range is the transfer's block count, it
// follows the acknowledged blocks, and it empties when the transfer ends.
TEST_F(MainOverLan, ASendGoesOnInTheStatusBarAfterItsWindowCloses)
{
    const std::uint32_t fixedAddressModel = 14;
    auto form = Make(RealLan());
    form->CreateWindows();
    ASSERT_TRUE(form->windows.send);
    net->SetResponder(0, [](const sim::Received& request, int index, sim::EthernetSim& sim) {
        std::vector<sim::Output> out = sim.DefaultReply(request, index);
        for (sim::Output& o : out)
            o.delay = std::chrono::milliseconds(40);
        return out;
    });
    const QString path = Project(QStringLiteral("big.kq3"), fixedAddressModel);
    {
        auto doc = NkqFile::Open(path);
        ASSERT_TRUE(doc);
        doc->width = 512;
        doc->height = 128;
        doc->ethernet.mode = 1;
        doc->ethernet.hostAddr = QString::fromStdString(net->AddressText(0));
        ASSERT_TRUE(doc->AddProgram()->AddRegion(RegionText));
        ASSERT_TRUE(doc->Save());
    }
    ASSERT_TRUE(form->Control().OpenFile(path));
    form->Control().SelectFile(0);

    std::int32_t blocks = 0;
    QTimer::singleShot(0, form.get(), [&] {
        auto* dialog = dynamic_cast<TFileSendForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // Closed once lanpost has announced the transfer and a block was taken.
        RunUntil([&] { return dialog->Session().Maximum() > 2 && dialog->Session().Position() >= 1; }, 20000);
        blocks = dialog->Session().Maximum();
        dialog->reject();
    });
    form->Action(QStringLiteral("sendProj"))->trigger();
    ASSERT_GT(blocks, 2) << "the image takes several blocks";
    auto* bar = form->findChild<QProgressBar*>(QStringLiteral("progressPanel"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->maximum(), blocks);
    EXPECT_GE(bar->value(), 1);
    ASSERT_TRUE(RunUntil([&] { return bar->value() >= 2; }, 20000)) << "later blocks show in the status bar";
    EXPECT_EQ(bar->maximum(), blocks);
    ASSERT_TRUE(RunUntil([&] { return !form->Progress().running; }, 30000));
    EXPECT_EQ(bar->value(), 0) << "the bar empties when the transfer has ended";
    EXPECT_EQ(ScratchImages(), QStringList()) << "the image file goes when its transfer has ended";
    form->close();
}

// The trial without a controller: reading back from a controller that was
// sent nothing yet gives a screen the program can use, and after a send the
// read-back brings the screen just sent back into a screen changed meanwhile.
TEST_F(MainOverLan, ReadBackGivesTheScreenTheSimulatorWasSent)
{
    const std::uint32_t ethernetModel = 14;
    auto form = Make(RealLan());
    form->CreateWindows();
    ASSERT_TRUE(form->windows.send);
    const QString path = Project(QStringLiteral("trial.kq3"), ethernetModel);
    {
        auto doc = NkqFile::Open(path);
        ASSERT_TRUE(doc);
        doc->ethernet.mode = 1;
        doc->ethernet.hostAddr = QString::fromStdString(net->AddressText(0));
        ASSERT_TRUE(doc->AddProgram()->AddRegion(RegionText));
        ASSERT_TRUE(doc->Save());
    }
    NFile* f = form->Control().OpenFile(path);
    ASSERT_TRUE(f);
    form->Control().SelectFile(0);
    const QString unusable = form->GetParam(QStringLiteral("ReadBackHeadUnusable"));
    // Reads back until the screen shows `done` or the report says the answer was unusable.
    const auto readBack = [&](const std::function<bool()>& done) {
        form->sParamReadClick();
        ASSERT_TRUE(RunUntil([&] { return done() || form->ReportText().contains(unusable); }));
        EXPECT_FALSE(form->ReportText().contains(unusable)) << form->ReportText().toStdString();
    };

    readBack([&] { return f->document->type == sim::EthernetSim::kDefaultModel; });

    f->document->type = ethernetModel;
    f->document->color = 1;
    f->document->SetHeight(32);
    f->document->SetWidth(128);
    QTimer::singleShot(0, form.get(), [&] {
        auto* dialog = dynamic_cast<TFileSendForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        const QString sent = HtmlEscaped(form->GetParam(QStringLiteral("FileSendComplete")));
        EXPECT_TRUE(RunUntil([&] { return dialog->Session().Html().contains(sent); }, 20000))
            << dialog->Session().Html().toStdString();
        dialog->reject();
    });
    form->Action(QStringLiteral("sendProj"))->trigger();

    f->document->color = 0;
    f->document->SetHeight(16);
    f->document->SetWidth(64);
    EXPECT_EQ(ScratchImages(), QStringList()) << "the image file goes when its transfer has ended";
    readBack([&] { return f->document->height == 32u; });
    EXPECT_EQ(f->document->type, ethernetModel);
    EXPECT_EQ(f->document->color, 1);
    EXPECT_EQ(f->document->width, 128u);
    EXPECT_EQ(f->document->height, 32u);
    form->close();
}

// Two sends to one controller: the second waits in lanpost until the first,
// whose window was closed, has ended. Its window says so and follows the first
// transfer's blocks; then it is sent, and neither leaves its image behind.
TEST_F(MainOverLan, ASecondSendSaysItWaitsForTheEarlierTransfer)
{
    CopyLanguages();
    auto form = Make(RealLan());
    form->CreateWindows();
    ASSERT_TRUE(form->windows.send);
    SlowController(std::chrono::milliseconds(120));
    ASSERT_TRUE(form->Control().OpenFile(FixedAddressProject(QStringLiteral("slow.kq3"), 14, 512, 128)));
    form->Control().SelectFile(0);
    const QString waitingForEarlier = form->GetParam(QStringLiteral("WaitingForEarlierTransfer"));
    const QString progressOfEarlier = form->GetParam(QStringLiteral("EarlierTransferProgress"));
    ASSERT_NE(waitingForEarlier, QStringLiteral("WaitingForEarlierTransfer")) << "the language files are there";

    // The first send's window closes once its transfer is under way.
    QTimer::singleShot(0, form.get(), [&] {
        auto* dialog = dynamic_cast<TFileSendForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        RunUntil([&] { return dialog->Session().Maximum() > 2 && dialog->Session().Position() >= 1; }, 20000);
        dialog->reject();
    });
    form->Action(QStringLiteral("sendProj"))->trigger();
    ASSERT_TRUE(form->Progress().running);

    QStringList shown;
    bool secondSent = false;
    QTimer::singleShot(0, form.get(), [&] {
        auto* dialog = dynamic_cast<TFileSendForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        const auto& session = dialog->Session();
        // Watches the waiting line follow the first transfer, then the second one run to its end.
        secondSent = RunUntil([&] {
            const QString now = session.Html();
            if (shown.isEmpty() || shown.back() != now)
                shown << now;
            return session.Maximum() > 2 && session.Position() == session.Maximum() && !session.Lines().isEmpty() &&
                   session.Html().contains(HtmlEscaped(form->GetParam(QStringLiteral("FileSendComplete"))));
        }, 60000);
        dialog->reject();
    });
    form->Action(QStringLiteral("sendProj"))->trigger();
    ASSERT_TRUE(secondSent) << shown.join(QLatin1Char('\n')).toStdString();

    // "Earlier transfer: %1 of %2 blocks." at two different block counts.
    QStringList progressShown;
    const QString progressPattern =
        QRegularExpression::escape(HtmlEscaped(progressOfEarlier.arg(QStringLiteral("NONE"), QStringLiteral("NTWO"))))
            .replace(QStringLiteral("NONE"), QStringLiteral("(\\d+)"))
            .replace(QStringLiteral("NTWO"), QStringLiteral("\\d+"));
    const QRegularExpression progressLine(progressPattern);
    for (const QString& html : shown) {
        const auto match = progressLine.match(html);
        if (html.contains(HtmlEscaped(waitingForEarlier)) && match.hasMatch() &&
            !progressShown.contains(match.captured(1)))
            progressShown << match.captured(1);
    }
    EXPECT_GE(progressShown.size(), 2) << "the waiting line follows the earlier transfer: "
                                       << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(shown.back().contains(HtmlEscaped(waitingForEarlier)))
        << "once the earlier transfer ended, the line no longer says the send waits for it";
    ASSERT_TRUE(RunUntil([&] { return ScratchImages().isEmpty(); }, 5000)) << ScratchImages().join(' ').toStdString();
    form->close();
}
