// The send dialog end to end: a screen compiled on the build thread reaches
// the simulated controller over the serial pty or over lanpost on loopback,
// with every result as a coloured line and the bar reaching its maximum.
#include "tests/send/SendFixture.h"

#include "comm/NCommBox.h"
#include "document/NStream.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "tests/sim/serial/SerialControllerSim.h"
#include "display/pipeline/NCreateDataThread.h"
#include "comm/send/FileSendSession.h"
#include "comm/widgets/send/TFileSendForm.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

using namespace sendtest;

namespace {

// Compiles through the wrapped screen and keeps the image it produced.
class RecordingCompiler : public IScreenCompiler {
public:
    explicit RecordingCompiler(std::shared_ptr<IScreenCompiler> inner) : inner_(std::move(inner)) {}
    bool CompileImage(NStream& stream, QString& error, std::stop_token stop) override
    {
        const bool ok = inner_->CompileImage(stream, error, stop);
        std::lock_guard lk(m_);
        image_ = stream.Bytes();
        return ok;
    }
    QByteArray Image() const
    {
        std::lock_guard lk(m_);
        return image_;
    }

private:
    std::shared_ptr<IScreenCompiler> inner_;
    mutable std::mutex m_;
    QByteArray image_;
};

struct SerialLink {
    SerialLink()
    {
        box.SetPort(sim.SlavePath());
        box.SetBaudrate(57600);
        box.SetMakerMarkerPath(QStringLiteral("/nonexistent/qaro.bin"));
        box.UseLanguage(&English());
        box.OnMainReport = [this](const QString& t, TColor) { mainReports.append(t); };
    }
    SerialControllerSim sim;
    QSerialPort port;
    NCommBox box{&port};
    QStringList mainReports;
};

Line Green(const char* key) { return {QStringLiteral("008000"), English().GetParam(QString::fromLatin1(key))}; }
Line Orange(const char* key) { return {QStringLiteral("FF6600"), English().GetParam(QString::fromLatin1(key))}; }

bool HasLine(const sending::FileSendSession& s, const Line& line)
{
    const auto lines = ParseLines(s.Lines());
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

QStringList TempFiles(const NSetting& settings)
{
    return QDir(settings.tempDir).entryList(QDir::Files);
}

} // namespace

TEST(FileSend, SerialModelSendsOverThePtyAndOnlyThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto settings = SettingsIn(dir);
    SerialLink link;
    ASSERT_TRUE(link.sim.Ok());
    ASSERT_TRUE(link.box.SetActive(true));
    CompiledScreen screen(kSerialModel);
    auto compiler = std::make_shared<RecordingCompiler>(screen.Compiler());
    NCreateDataThread thread;
    int posts = 0;

    TFileSendForm form(&screen.doc, compiler, *settings, English(), &link.box, thread, nullptr,
                       [&posts](const KQP_Packet&) { ++posts; });
    ASSERT_TRUE(form.BuildRequested());
    EXPECT_EQ(form.windowTitle(), English().GetParam(QStringLiteral("send")));
    form.show();
    const auto& s = form.Session();
    ASSERT_TRUE(RunUntil([&] { return HasLine(s, Orange("FileSendComplete")); })) << s.Html().toStdString();

    const QByteArray image = compiler->Image();
    ASSERT_GE(image.size(), 200);
    EXPECT_EQ(link.sim.Image(), image);
    EXPECT_GT(s.Maximum(), 0);
    EXPECT_EQ(s.Maximum(), link.box.Transfer().count);
    EXPECT_EQ(s.Position(), s.Maximum());
    const auto lines = ParseLines(s.Lines());
    EXPECT_EQ(lines.front(), Green("GeneratingData"));
    EXPECT_FALSE(HasLine(s, Green("WaitingToBeSent")));
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(TempFiles(*settings).isEmpty());
    EXPECT_TRUE(link.mainReports.isEmpty()) << "the dialog's callbacks were in place";

    // Closing hands the engine's reports back to the main window.
    form.done(QDialog::Rejected);
    EXPECT_FALSE(link.box.OnReport);
    EXPECT_FALSE(link.box.OnProgress);
}

// The user closes a send dialog while its serial download runs and sends
// again: the second dialog says the line is busy instead of starting a second
// download that would take the first one's acknowledgements.
TEST(FileSend, SecondSerialSendWhileADownloadRunsIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto settings = SettingsIn(dir);
    SerialLink link;
    ASSERT_TRUE(link.sim.Ok());
    ASSERT_TRUE(link.box.SetActive(true));
    link.sim.DelayReplies(10, std::chrono::milliseconds(400));  // a slow controller takes the head
    CompiledScreen screen(kSerialModel);
    auto compiler = std::make_shared<RecordingCompiler>(screen.Compiler());
    NCreateDataThread thread;
    auto noPost = [](const KQP_Packet&) {};

    auto first = std::make_unique<TFileSendForm>(&screen.doc, compiler, *settings, English(), &link.box, thread,
                                                 nullptr, noPost);
    first->show();
    ASSERT_TRUE(RunUntil([&] { return HasLine(first->Session(), Green("InitializeSuccess")); }));
    first->done(QDialog::Rejected);
    first.reset();

    TFileSendForm second(&screen.doc, compiler, *settings, English(), &link.box, thread, nullptr, noPost);
    second.show();
    const Line busy{QStringLiteral("FF0000"), English().GetParam(QStringLiteral("SerialLinkBusy"))};
    ASSERT_TRUE(RunUntil([&] { return HasLine(second.Session(), busy); })) << second.Session().Html().toStdString();
    // A bar whose maximum is 0 is Qt's endless "busy" animation; the refused
    // dialog's bar follows the running download instead.
    const auto* bar = second.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(bar->maximum(), 0);
    // The running download goes on; the open dialog shows how it ends.
    ASSERT_TRUE(RunUntil([&] { return HasLine(second.Session(), Orange("FileSendComplete")); }))
        << second.Session().Html().toStdString();
    EXPECT_EQ(bar->maximum(), link.box.Transfer().count);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(link.sim.Image(), compiler->Image());
    int starts = 0;
    for (const auto& r : link.sim.Requests())
        starts += r.command == 15;
    EXPECT_EQ(starts, 1);
    for (const Line& l : ParseLines(second.Session().Lines()))
        if (l.colour == QStringLiteral("FF0000")) {
            EXPECT_EQ(l, busy);
        }
    EXPECT_FALSE(HasLine(second.Session(), Green("InitializeSuccess")));
}

// The controller takes every packet but never answers the last one: the
// dialog says the send timed out, and its bar does not claim the image
// arrived whole.
TEST(FileSend, ASerialSendThatFailsAtItsLastPacketShowsNoFullBar)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto settings = SettingsIn(dir);
    SerialLink link;
    ASSERT_TRUE(link.sim.Ok());
    ASSERT_TRUE(link.box.SetActive(true));
    auto packets = std::make_shared<std::atomic<int>>(0);
    link.sim.SetHook([packets](const SimRequest& r) -> std::optional<SimReply> {
        if (r.command == 15)
            packets->store(r.index);
        if (r.command == 11 && r.index == packets->load()) {
            SimReply silent;
            silent.silent = true;
            return silent;
        }
        return std::nullopt;
    });
    CompiledScreen screen(kSerialModel);
    NCreateDataThread thread;
    TFileSendForm form(&screen.doc, screen.Compiler(), *settings, English(), &link.box, thread, nullptr,
                       [](const KQP_Packet&) {});
    form.show();
    const auto& s = form.Session();
    const Line timeOut{QStringLiteral("FF0000"), English().GetParam(QStringLiteral("SendTimeOut"))};
    ASSERT_TRUE(RunUntil([&] { return HasLine(s, timeOut); }, 20000)) << s.Html().toStdString();
    const auto* bar = form.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(packets->load(), 0);
    EXPECT_EQ(bar->maximum(), packets->load());
    EXPECT_LT(bar->value(), bar->maximum()) << "a failed send is not shown as complete";
    EXPECT_FALSE(HasLine(s, Orange("FileSendComplete")));
}

TEST(FileSend, EthernetModelSendsThroughLanpostByUdpOrTcp)
{
    struct Case {
        const char* name;
        std::int32_t mode;
    } cases[] = {{"UDP broadcast (redirected to the loopback relay)", 0}, {"TCP to the host address", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        auto settings = SettingsIn(dir);
        sim::EthernetSim net(1);
        std::unique_ptr<lanpost::Engine> engine;
        lanpost::Engine& lan = StartedEngine(engine, net);
        CompiledScreen screen(kEthernetModel, c.mode, QString::fromStdString(net.AddressText(0)));
        auto compiler = std::make_shared<RecordingCompiler>(screen.Compiler());
        NCreateDataThread thread;

        TFileSendForm form(&screen.doc, compiler, *settings, English(), nullptr, thread, nullptr,
                           [&lan](const KQP_Packet& p) { lan.PostPacket(&p); });
        form.show();
        const auto& s = form.Session();
        ASSERT_TRUE(RunUntil([&] { return HasLine(s, Orange("FileSendComplete")); })) << s.Html().toStdString();

        const QByteArray image = compiler->Image();
        EXPECT_EQ(ReceivedImage(net, 0), image);
        for (const sim::Received& r : net.ReceivedBy(0)) {
            EXPECT_EQ(r.tcp, c.mode != 0);
            EXPECT_EQ(r.broadcast, c.mode == 0);
        }
        const std::vector<Line> expected{Green("GeneratingData"), Green("WaitingToBeSent"),
                                         Green("InitializeSuccess"), Green("SendingData"),
                                         Orange("FileSendComplete")};
        EXPECT_EQ(ParseLines(s.Lines()), expected);
        const int blocks = int((image.size() - 200 + 999) / 1000);
        EXPECT_EQ(s.Maximum(), blocks);
        EXPECT_EQ(s.Position(), s.Maximum());

        // The file lanpost read (scratch dir, handle, job 0) went when the transfer ended.
        const QString temp = settings->tempDir + QString::number(form.Handle()) + QStringLiteral("_0.hs");
        EXPECT_EQ(s.TempFile(), temp);
        EXPECT_FALSE(QFile::exists(temp));
        EXPECT_TRUE(TempFiles(*settings).isEmpty());
    }
}

TEST(FileSend, FailedBuildShowsItsErrorInRedAndSendsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto settings = SettingsIn(dir);
    CompiledScreen screen(kEthernetModel, 0);
    NkqProgram& program = *screen.doc.programs.front();
    program.name = QStringLiteral("menu");
    program.regions.push_back(std::make_unique<NkqRegion>(&program, RegionText));
    program.regions.back()->RegionW = 8;
    program.regions.back()->RegionH = 8;   // lies on the first region
    NCreateDataThread thread;
    int posts = 0;

    TFileSendForm form(&screen.doc, screen.Compiler(), *settings, English(), nullptr, thread, nullptr,
                       [&posts](const KQP_Packet&) { ++posts; });
    form.show();
    const auto& s = form.Session();
    ASSERT_TRUE(RunUntil([&] { return s.Lines().size() >= 2; }));
    RunUntil([] { return false; }, 100);   // nothing else follows
    const std::vector<Line> expected{
        Green("GeneratingData"),
        {QStringLiteral("FF0000"),
         QStringLiteral("menu : ") + English().GetParam(QStringLiteral("ContainOverlappingRegions"))},
    };
    EXPECT_EQ(ParseLines(s.Lines()), expected);
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(TempFiles(*settings).isEmpty());
}

TEST(FileSend, TransportsFollowTheModelBits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SerialLink link;
    ASSERT_TRUE(link.sim.Ok());
    ASSERT_TRUE(link.box.SetActive(true));
    QByteArray bytes(1500, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    const NStream image(bytes);

    struct Case {
        const char* name;
        std::uint8_t flags;
        bool serial;
        bool ethernet;
    } cases[] = {
        {"serial and Ethernet: serial starts first", 1 | 4, true, true},
        {"removable disk only: nothing is sent", 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool serialBeforeLan = false;
        int posts = 0;
        sending::SendServices services;
        services.commBox = &link.box;
        services.language = &English();
        services.tempDir = dir.path() + QStringLiteral("/temp/");
        services.postPacket = [&](const KQP_Packet&) {
            ++posts;
            serialBeforeLan = link.box.Transfer().active;
        };
        sending::FileSendSession session({c.flags, 0, QStringLiteral("127.0.0.1"), QStringLiteral("x.kq3")},
                                         services);
        session.SetWindow(90);
        session.Show();
        session.DataCreated(image, 0);
        EXPECT_EQ(posts, c.ethernet ? 1 : 0);
        EXPECT_EQ(HasLine(session, Green("WaitingToBeSent")), c.ethernet);
        if (c.serial) {
            EXPECT_TRUE(serialBeforeLan);
            EXPECT_EQ(session.Maximum(), link.box.Transfer().count);
            ASSERT_TRUE(RunUntil([&] { return HasLine(session, Orange("FileSendComplete")); }));
            EXPECT_EQ(link.sim.Image(), bytes);
        } else {
            EXPECT_EQ(ParseLines(session.Lines()), std::vector<Line>{Green("GeneratingData")});
        }
    }
}

TEST(FileSend, DialogClosedBeforeTheBuildAnswersLeavesNothingBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto settings = SettingsIn(dir);
    SerialLink link;
    CompiledScreen screen(kSerialModel);
    NCreateDataThread thread;
    platform::HWND handle = 0;
    {
        TFileSendForm form(&screen.doc, screen.Compiler(), *settings, English(), &link.box, thread);
        handle = form.Handle();
        EXPECT_TRUE(link.box.OnReport);
    }
    EXPECT_FALSE(link.box.OnReport) << "a destroyed dialog must not stay the engine's receiver";
    EXPECT_FALSE(platform::IsWindow(handle));
    // The answer finds no window; the build thread frees it. Nothing is sent.
    RunUntil([] { return false; }, 300);
    NCreateDataThread::FreeOrphanedAnswers();
    EXPECT_TRUE(link.sim.Requests().empty());
    EXPECT_TRUE(link.mainReports.isEmpty());
}
