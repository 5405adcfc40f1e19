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
#include "comm/widgets/firmware/TUpdateFirmwareForm.h"
#include "comm/firmware/FirmwarePacker.h"
#include "comm/TransferProgress.h"
#include "document/NkqRegion.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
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
    // Keeps a copy of the stream's bytes after every compile, failed ones too; the mutex guards
    // image_ because the compile may run on the build thread while the test reads Image.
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

// An engine on the simulator's pty at 57600 baud. port is declared before box, which is built on
// its address, and box is destroyed before port. mainReports holds what reaches the main window,
// so an empty list shows that a dialog took the reports.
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

// A line as ParseLines gives it: the colour as six hex digits and the English text of key.
Line Green(const char* key) { return {QStringLiteral("008000"), English().GetParam(QString::fromLatin1(key))}; }
Line Orange(const char* key) { return {QStringLiteral("FF6600"), English().GetParam(QString::fromLatin1(key))}; }

// Parses the session's lines on every call, so RunUntil sees lines as they arrive.
bool HasLine(const sending::FileSendSession& s, const Line& line)
{
    const auto lines = ParseLines(s.Lines());
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Only files count; an empty list means no scratch file was left.
QStringList TempFiles(const NSetting& settings)
{
    return QDir(settings.tempDir).entryList(QDir::Files);
}

// A window that sends over the serial line (the send dialog or the firmware
// window) as the tests drive it: opened, told to send, closed; its report
// lines and its bar as the user sees them.
struct SerialSendWindow {
    // Each function holds a shared pointer to the holder of the window; after close has reset the
    // holder, send, lines and bar must not be called.
    std::function<void()> send;
    std::function<std::vector<Line>()> lines;
    std::function<const QProgressBar*()> bar;
    std::function<void()> close;
    QString finished;      // the line of a transfer that ended well
    QString started;       // a line shown once the transfer runs
};

// Two uppercase hex digits per channel, red first: red 255, green 102, blue 0 gives FF6600, the
// form Green and Orange use.
QString ColourDigits(TColor c)
{
    return QStringLiteral("%1%2%3")
        .arg(ColorRed(c), 2, 16, QLatin1Char('0'))
        .arg(ColorGreen(c), 2, 16, QLatin1Char('0'))
        .arg(ColorBlue(c), 2, 16, QLatin1Char('0'))
        .toUpper();
}

enum class SerialWindowKind { Send, Firmware };

const char* KindName(SerialWindowKind k)
{
    return k == SerialWindowKind::Send ? "send dialog" : "firmware window";
}

// Opens a window of `kind` on the link, for `screen`; firmware from `firmwarePath`.
std::shared_ptr<SerialSendWindow> OpenSerialWindow(SerialWindowKind kind, SerialLink& link, CompiledScreen& screen,
                                                   NSetting& settings, NCreateDataThread& thread,
                                                   const QString& firmwarePath)
{
    auto w = std::make_shared<SerialSendWindow>();
    // The send dialog is shown only by send; the firmware window is shown at once and sends when
    // its update button is clicked.
    if (kind == SerialWindowKind::Send) {
        auto form = std::make_shared<std::unique_ptr<TFileSendForm>>(std::make_unique<TFileSendForm>(
            &screen.doc, screen.Compiler(), settings, English(), &link.box, thread, nullptr,
            [](const KQP_Packet&) {}));
        w->send = [form] { (*form)->show(); };
        w->lines = [form] { return ParseLines((*form)->Session().Lines()); };
        w->bar = [form] { return (*form)->findChild<QProgressBar*>(); };
        w->close = [form] {
            (*form)->done(QDialog::Rejected);
            form->reset();
        };
        w->finished = English().GetParam(QStringLiteral("FileSendComplete"));
        w->started = English().GetParam(QStringLiteral("InitializeSuccess"));
    } else {
        // Its file chooser is replaced so that it returns firmwarePath without a dialog.
        auto form = std::make_shared<std::unique_ptr<TUpdateFirmwareForm>>(std::make_unique<TUpdateFirmwareForm>(
            [&screen] { return &screen.doc; }, English(), &link.box, [](const KQP_Packet*) { return 0; }));
        (*form)->chooseFile = [firmwarePath](const QString&) { return firmwarePath; };
        (*form)->show();
        w->send = [form] { (*form)->updateFirmware->click(); };
        // Firmware lines carry a TColor, turned into the digits the send dialog's lines use, so
        // both compare alike.
        w->lines = [form] {
            std::vector<Line> lines;
            for (const auto& l : (*form)->Logic().Lines())
                lines.push_back({ColourDigits(l.color), l.text});
            return lines;
        };
        w->bar = [form] { return static_cast<const QProgressBar*>((*form)->updateProgress); };
        w->close = [form] {
            (*form)->reject();
            form->reset();
        };
        w->finished = English().GetParam(QStringLiteral("UpdateFirmwareFinished"));
        // The firmware window's start line is fixed text, not a language entry.
        w->started = QStringLiteral("Module Type :10");
    }
    return w;
}

// Compares text only, whatever the colour.
bool Shows(const std::vector<Line>& lines, const QString& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const Line& l) { return l.text == text; });
}

} // namespace

TEST(FileSend, SerialModelSendsOverThePtyAndOnlyThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto settings = SettingsIn(dir);
    SerialLink link;
    ASSERT_TRUE(link.sim.Ok());
    // SetActive(true) must succeed, since the dialog sends through this engine.
    ASSERT_TRUE(link.box.SetActive(true));
    CompiledScreen screen(kSerialModel);
    // The wrapper records the bytes the sim must receive.
    auto compiler = std::make_shared<RecordingCompiler>(screen.Compiler());
    NCreateDataThread thread;
    int posts = 0;

    TFileSendForm form(&screen.doc, compiler, *settings, English(), &link.box, thread, nullptr,
                       [&posts](const KQP_Packet&) { ++posts; });
    // The build is already asked for when the dialog is made, before it is shown.
    ASSERT_TRUE(form.BuildRequested());
    EXPECT_EQ(form.windowTitle(), English().GetParam(QStringLiteral("send")));
    form.show();
    const auto& s = form.Session();
    // On failure the session's HTML is printed.
    ASSERT_TRUE(RunUntil([&] { return HasLine(s, Orange("FileSendComplete")); })) << s.Html().toStdString();

    const QByteArray image = compiler->Image();
    ASSERT_GE(image.size(), 200);
    EXPECT_EQ(link.sim.Image(), image);
    EXPECT_GT(s.Maximum(), 0);
    // The session's bar maximum equals the engine's packet count, and the position reaches it.
    EXPECT_EQ(s.Maximum(), link.box.Transfer().count);
    EXPECT_EQ(s.Position(), s.Maximum());
    const auto lines = ParseLines(s.Lines());
    EXPECT_EQ(lines.front(), Green("GeneratingData"));
    // The waiting line belongs to the Ethernet path only, as the Ethernet cases below show.
    EXPECT_FALSE(HasLine(s, Green("WaitingToBeSent")));
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(TempFiles(*settings).isEmpty());
    EXPECT_TRUE(link.mainReports.isEmpty()) << "the dialog's callbacks were in place";

    // Closing hands the engine's reports back to the main window.
    form.done(QDialog::Rejected);
    EXPECT_FALSE(link.box.OnReport);
    EXPECT_FALSE(link.box.OnProgress);
}

// The user starts a serial transfer, closes its window (it goes on), and
// sends again from a window of either kind on a slow controller: the second
// window says the line is busy and ends there, with an empty bar; it never
// shows the running transfer's progress or end as its own. The running
// transfer finishes in the main window's status, bar and report line.
TEST(FileSend, ASendRefusedWhileAnotherTransferRunsReportsOnlyItsRefusal)
{
    struct Case {
        SerialWindowKind first, second;
        int slowCommand;  // the reply the slow controller holds back
    };
    // Each case names the first and second window and the reply held back by 150 ms, so the first
    // transfer still runs when the second window sends.
    const Case cases[] = {
        {SerialWindowKind::Send, SerialWindowKind::Send, 11},
        {SerialWindowKind::Send, SerialWindowKind::Firmware, 11},
        {SerialWindowKind::Firmware, SerialWindowKind::Send, 237},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KindName(c.first)) + " then " + KindName(c.second));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        auto settings = SettingsIn(dir);
        SerialLink link;
        ASSERT_TRUE(link.sim.Ok());
        ASSERT_TRUE(link.box.SetActive(true));
        TransferProgress mainBar;
        std::int32_t mainBest = 0;
        int mainEnds = 0;
        // mainBest keeps the highest position the main bar reached, so a reset after the end
        // cannot hide that it got to count.
        link.box.OnMainProgress = [&](std::int32_t v) {
            mainBar.CommProgress(v);
            mainBest = std::max(mainBest, mainBar.position);
        };
        link.box.OnMainTransferEnded = [&](bool) { ++mainEnds; };
        link.sim.DelayReplies(c.slowCommand, std::chrono::milliseconds(150));
        link.box.SetPacketSource([] { return 100; });  // the image takes several packets
        CompiledScreen screen(kSerialModel);
        NCreateDataThread thread;
        // 4500 bytes of firmware, each byte (i * 13 + 1) & 0xFF, that is 1, 14, 27 and on, packed
        // with a head into fw.bin.
        QByteArray plain(4500, 0);
        for (int i = 0; i < plain.size(); ++i)
            plain[i] = char((i * 13 + 1) & 0xFF);
        const QString firmware = dir.filePath(QStringLiteral("fw.bin"));
        {
            QFile f(firmware);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(firmware::PackImage(plain, lanpost::FirmwareHead::Make("V3.00", "2012/05/12", 10, 3)));
        }

        auto first = OpenSerialWindow(c.first, link, screen, *settings, thread, firmware);
        first->send();
        // Waits for both an active transfer and the start line, so the second window opens
        // mid-transfer.
        ASSERT_TRUE(RunUntil([&] { return link.box.Transfer().active && Shows(first->lines(), first->started); }))
            << "the first transfer did not start";
        const std::int32_t count = link.box.Transfer().count;
        // The transfer must take several packets, as the packet source set above asks.
        ASSERT_GT(count, 2);
        const QString firstFinished = first->finished;
        first->close();  // Esc: the transfer goes on
        // Drops the last holder of the first window; its transfer must keep going without it.
        first.reset();

        auto second = OpenSerialWindow(c.second, link, screen, *settings, thread, firmware);
        second->send();
        const QString busy = English().GetParam(QStringLiteral("SerialLinkBusy"));
        ASSERT_TRUE(RunUntil([&] { return Shows(second->lines(), busy); }));
        // The running transfer ends in the main window.
        ASSERT_TRUE(RunUntil([&] { return !link.box.Transfer().active; }, 30000));
        // A further 100 ms of event loop lets late reports and the end callback arrive.
        RunUntil([] { return false; }, 100);
        EXPECT_TRUE(link.mainReports.contains(firstFinished))
            << link.mainReports.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(mainBest, count) << "the main window's bar followed the transfer to its end";
        EXPECT_EQ(mainEnds, 1);

        // The second window must never show either completion line as its own, and its only red
        // line may be the busy one.
        for (const Line& l : second->lines()) {
            EXPECT_NE(l.text, English().GetParam(QStringLiteral("FileSendComplete")));
            EXPECT_NE(l.text, English().GetParam(QStringLiteral("UpdateFirmwareFinished")));
            if (l.colour == QStringLiteral("FF0000")) {
                EXPECT_EQ(l.text, busy);
            }
        }
        const QProgressBar* bar = second->bar();
        ASSERT_NE(bar, nullptr);
        EXPECT_GT(bar->maximum(), 0) << "a maximum of 0 animates as busy for good";
        EXPECT_EQ(bar->value(), 0) << "the refused send shows no progress";
        int starts = 0;
        // Requests of command 15 or 238 are counted over the whole run; one in all means the
        // refused window put none on the line.
        for (const auto& r : link.sim.Requests())
            starts += r.command == 15 || r.command == 238;
        EXPECT_EQ(starts, 1);
        second->close();
    }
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
    // Atomic and shared: the hook keeps its own copy of the pointer and the test reads the count
    // too.
    auto packets = std::make_shared<std::atomic<int>>(0);
    // Records the index of each command 15 request and gives no reply to the command 11 request
    // with that same index, so the last packet stays unanswered; nullopt leaves every other
    // request to the sim.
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
    // Allows 20 s for the send to time out.
    ASSERT_TRUE(RunUntil([&] { return HasLine(s, timeOut); }, 20000)) << s.Html().toStdString();
    const auto* bar = form.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(packets->load(), 0);
    // The bar's maximum is the index of the last packet seen, and its value stays below it.
    EXPECT_EQ(bar->maximum(), packets->load());
    EXPECT_LT(bar->value(), bar->maximum()) << "a failed send is not shown as complete";
    EXPECT_FALSE(HasLine(s, Orange("FileSendComplete")));
}

TEST(FileSend, EthernetModelSendsThroughLanpostByUdpOrTcp)
{
    // Mode 0 broadcasts over UDP, mode 1 uses TCP to the sim's address.
    struct Case {
        const char* name;
        std::int32_t mode;
    } cases[] = {{"UDP broadcast (redirected to the loopback relay)", 0}, {"TCP to the host address", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        auto settings = SettingsIn(dir);
        // One simulated Ethernet device; its address is the host the screen names.
        sim::EthernetSim net(1);
        std::unique_ptr<lanpost::Engine> engine;
        lanpost::Engine& lan = StartedEngine(engine, net);
        CompiledScreen screen(kEthernetModel, c.mode, QString::fromStdString(net.AddressText(0)));
        auto compiler = std::make_shared<RecordingCompiler>(screen.Compiler());
        NCreateDataThread thread;

        // No serial engine: every packet is posted to the lanpost engine.
        TFileSendForm form(&screen.doc, compiler, *settings, English(), nullptr, thread, nullptr,
                           [&lan](const KQP_Packet& p) { lan.PostPacket(&p); });
        form.show();
        const auto& s = form.Session();
        ASSERT_TRUE(RunUntil([&] { return HasLine(s, Orange("FileSendComplete")); })) << s.Html().toStdString();

        const QByteArray image = compiler->Image();
        EXPECT_EQ(ReceivedImage(net, 0), image);
        // Every message the device got must have come by TCP in mode 1 and by broadcast in mode 0.
        for (const sim::Received& r : net.ReceivedBy(0)) {
            EXPECT_EQ(r.tcp, c.mode != 0);
            EXPECT_EQ(r.broadcast, c.mode == 0);
        }
        const std::vector<Line> expected{Green("GeneratingData"), Green("WaitingToBeSent"),
                                         Green("InitializeSuccess"), Green("SendingData"),
                                         Orange("FileSendComplete")};
        EXPECT_EQ(ParseLines(s.Lines()), expected);
        // The bar counts the bytes past the first 200 in blocks of 1000, rounded up: 2450 bytes
        // give (2250 + 999) / 1000 = 3.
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
    // The program's name prefixes the error line as "menu : ".
    program.name = QStringLiteral("menu");
    // An 8 x 8 text region is added so that the build fails.
    program.regions.push_back(std::make_unique<NkqRegion>(&program, RegionText));
    program.regions.back()->RegionW = 8;
    program.regions.back()->RegionH = 8;   // lies on the first region
    NCreateDataThread thread;
    int posts = 0;

    TFileSendForm form(&screen.doc, screen.Compiler(), *settings, English(), nullptr, thread, nullptr,
                       [&posts](const KQP_Packet&) { ++posts; });
    form.show();
    const auto& s = form.Session();
    // Waits for the error line after the generating one.
    ASSERT_TRUE(RunUntil([&] { return s.Lines().size() >= 2; }));
    RunUntil([] { return false; }, 100);   // nothing else follows
    const std::vector<Line> expected{
        Green("GeneratingData"),
        {QStringLiteral("FF0000"),
         QStringLiteral("menu : ") + English().GetParam(QStringLiteral("ContainOverlappingRegions"))},
    };
    EXPECT_EQ(ParseLines(s.Lines()), expected);
    // The failed build sends nothing and leaves no scratch file.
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
    // 1500 bytes, byte i being (i * 7) mod 256: 0, 7, 14 and on.
    QByteArray bytes(1500, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    const NStream image(bytes);

    // flags are the model bits: per the cases, 1 | 4 sends on serial and Ethernet and 2 sends on
    // neither.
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
        // serialBeforeLan notes whether the serial transfer was already active when the lanpost
        // packet went out.
        services.postPacket = [&](const KQP_Packet&) {
            ++posts;
            serialBeforeLan = link.box.Transfer().active;
        };
        // The session is driven directly, without a dialog: Show, then DataCreated hands it the
        // image as the build would.
        sending::FileSendSession session({c.flags, 0, QStringLiteral("127.0.0.1"), QStringLiteral("x.kq3")},
                                         services);
        session.SetWindow(90);
        session.Show();
        session.DataCreated(image, 0);
        EXPECT_EQ(posts, c.ethernet ? 1 : 0);
        // WaitingToBeSent shows exactly when the Ethernet path was taken.
        EXPECT_EQ(HasLine(session, Green("WaitingToBeSent")), c.ethernet);
        if (c.serial) {
            EXPECT_TRUE(serialBeforeLan);
            EXPECT_EQ(session.Maximum(), link.box.Transfer().count);
            // The serial transfer finishes later, so the loop runs until its completion line.
            ASSERT_TRUE(RunUntil([&] { return HasLine(session, Orange("FileSendComplete")); }));
            EXPECT_EQ(link.sim.Image(), bytes);
        } else {
            // With nothing to send, only the generating line appears.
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
    // handle outlives the dialog so that its window can be checked after destruction.
    platform::HWND handle = 0;
    {
        // The dialog is never shown; its callbacks sit on the engine while it lives.
        TFileSendForm form(&screen.doc, screen.Compiler(), *settings, English(), &link.box, thread);
        handle = form.Handle();
        EXPECT_TRUE(link.box.OnReport);
    }
    EXPECT_FALSE(link.box.OnReport) << "a destroyed dialog must not stay the engine's receiver";
    EXPECT_FALSE(platform::IsWindow(handle));
    // The answer finds no window; the build thread frees it. Nothing is sent.
    RunUntil([] { return false; }, 300);
    NCreateDataThread::FreeOrphanedAnswers();
    // No request reached the sim and nothing went to the main window.
    EXPECT_TRUE(link.sim.Requests().empty());
    EXPECT_TRUE(link.mainReports.isEmpty());
}
