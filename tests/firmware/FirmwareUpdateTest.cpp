// The firmware update window and its logic: version read-out and firmware
// transfer over the serial simulator (pseudo-terminal) and over lanpost to
// the Ethernet simulator on loopback.
#include "tests/firmware/TestSupport.h"
#include "tests/support/TimeBudget.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestFiles.h"

#include "comm/NCommBox.h"
#include "document/NkqFile.h"
#include "tests/sim/serial/SerialControllerSim.h"
#include "comm/TranslateLanReply.h"
#include "comm/widgets/firmware/TUpdateFirmwareForm.h"
#include "comm/firmware/FirmwarePacker.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <sys/stat.h>

using fwtest::RunUntil;

namespace {

constexpr std::uint32_t kSerialModel = 11;   // serial only
constexpr std::uint32_t kEthernetModel = 3;  // Ethernet only

// Builds a packed file of bodySize + 20 bytes. Make takes the module before the CPU, while
// EncryptFile takes the CPU first.
QByteArray PackedFirmware(int bodySize, std::uint8_t module, std::uint8_t cpu)
{
    QByteArray plain(bodySize, 0);
    for (int i = 0; i < bodySize; ++i)
        plain[i] = char((i * 13 + 1) & 0xFF);
    return firmware::PackImage(plain, lanpost::FirmwareHead::Make("V3.00", "2012/05/12", module, cpu));
}

using testsupport::WriteFile;

// One record for each packet handed to the recording poster. Its data is copied from p->length
// bytes into a QByteArray, so the record keeps the payload as it was at post time.
struct Posted {
    std::uint32_t transport, command, address, length;
    platform::HWND window;
    QByteArray data;
};

class FirmwareDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        language = fwtest::English();
        // The box talks over port, which is declared before box and so outlives it.
        box = std::make_unique<NCommBox>(&port);
        box->SetMakerMarkerPath(QStringLiteral("/nonexistent/qaro.bin"));
        // Reports to the main window are collected so a test can check that the firmware window
        // kept its messages to itself.
        box->OnMainReport = [this](const QString& t, TColor) { mainReports.push_back(t); };
    }

    void UseSerialSim()
    {
        // The simulator provides a pseudo-terminal, and the box opens its slave side at 57600
        // baud. A failed ASSERT here returns only from this helper, so the calling test runs on
        // and fails at its later checks.
        serial = std::make_unique<SerialControllerSim>();
        ASSERT_TRUE(serial->Ok());
        box->SetPort(serial->SlavePath());
        box->SetBaudrate(57600);
        ASSERT_TRUE(box->SetActive(true));
    }

    // The window with a recording poster (nothing leaves the process).
    std::unique_ptr<TUpdateFirmwareForm> RecordingForm()
    {
        // The screen getter reads current at each call, so a test can switch it to nullptr after
        // the form exists. The poster records each packet and returns 0.
        return std::make_unique<TUpdateFirmwareForm>(
            [this] { return current; }, *language, box.get(),
            [this](const KQP_Packet* p) {
                posted.push_back({p->transport, p->command, p->address, p->length, p->window,
                                  QByteArray(static_cast<const char*>(p->data), int(p->length))});
                return 0;
            });
    }

    // A line matches only when both its text and its colour are equal.
    bool HasLine(const FirmwareUpdate& u, const QString& text, TColor color) const
    {
        for (const auto& l : u.Lines())
            if (l.text == text && l.color == color)
                return true;
        return false;
    }

    QTemporaryDir dir;
    std::unique_ptr<NLanguage> language;
    QSerialPort port;
    std::unique_ptr<NCommBox> box;
    std::unique_ptr<SerialControllerSim> serial;
    NkqFile screen;
    // Points at the test's own screen by default; a test sets it to nullptr to act as if no screen
    // file is open.
    NkqFile* current = &screen;
    std::vector<Posted> posted;
    std::vector<QString> mainReports;
};

} // namespace

TEST_F(FirmwareDialog, CaptionsAndCallbacksWhileOpen)
{
    auto form = RecordingForm();
    EXPECT_EQ(form->windowTitle(), language->GetParam(QStringLiteral("mUpdateFirmware")));
    EXPECT_EQ(form->getVersion->text(), language->GetParam(QStringLiteral("GetFirmwareVersion")));
    // Constructing the form installs the box's report and progress callbacks, and closing the form
    // removes them.
    EXPECT_TRUE(box->OnReport);
    EXPECT_TRUE(box->OnProgress);
    form->show();
    form->close();
    EXPECT_FALSE(box->OnReport);
    EXPECT_FALSE(box->OnProgress);
}

TEST_F(FirmwareDialog, EthernetRequestsGoToTheScreensAddress)
{
    struct Case {
        std::int32_t mode;
        QString host;
        std::uint32_t transport;
        std::uint32_t address; // network order
    };
    const Case cases[] = {
        {0, QStringLiteral("192.168.0.200"), KQP_TRANSPORT_UDP, 0xFFFFFFFFu},
        {1, QStringLiteral("127.0.0.9"), KQP_TRANSPORT_TCP, htonl(0x7F000009)},
    };
    screen.type = kEthernetModel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        posted.clear();
        screen.ethernet.mode = c.mode;
        screen.ethernet.hostAddr = c.host;
        auto form = RecordingForm();
        // The version button posts two requests, commands 5 and then 7, each with no payload and
        // with the form's handle as the reply window.
        form->getVersion->click();
        ASSERT_EQ(posted.size(), 2u);
        EXPECT_EQ(posted[0].command, 5u);
        EXPECT_EQ(posted[1].command, 7u);
        for (const Posted& p : posted) {
            EXPECT_EQ(p.transport, c.transport);
            EXPECT_EQ(p.address, c.address);
            EXPECT_EQ(p.length, 0u);
            EXPECT_EQ(p.window, form->Handle());
        }

        posted.clear();
        const QString path = WriteFile(dir, QStringLiteral("fw.bin"), PackedFirmware(100, 3, 0));
        // The chooser receives the .bin filter and returns the packed file instead of opening a
        // dialog.
        form->chooseFile = [&](const QString& filter) {
            EXPECT_EQ(filter, QStringLiteral("bin ( *.bin )"));
            return path;
        };
        form->updateFirmware->click();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].command, 11u);
        EXPECT_EQ(posted[0].transport, c.transport);
        // The update request carries only the file path, encoded for the file system and ended by
        // a NUL byte.
        EXPECT_EQ(posted[0].data, QFile::encodeName(path) + QByteArray(1, '\0'));
    }
}

TEST_F(FirmwareDialog, NothingIsSentWithoutScreenFileOrUsableAddress)
{
    screen.type = kEthernetModel;
    auto form = RecordingForm();

    // A cancelled choice gives an empty path, and nothing is posted.
    form->chooseFile = [](const QString&) { return QString(); }; // cancelled
    form->updateFirmware->click();
    EXPECT_TRUE(posted.empty());

    // With no screen file, neither button posts anything or adds a line.
    current = nullptr;
    form->chooseFile = [](const QString&) { return QStringLiteral("/tmp/any.bin"); };
    form->getVersion->click();
    form->updateFirmware->click();
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(form->Logic().Lines().empty());

    // A fixed address that is no IPv4 address is refused with a red line.
    current = &screen;
    screen.ethernet.mode = 1;
    // A host name is refused with one red line before anything is posted.
    screen.ethernet.hostAddr = QStringLiteral("controller.local");
    form->getVersion->click();
    EXPECT_TRUE(posted.empty());
    // Exactly one line in total also shows that the earlier clicks added none.
    ASSERT_EQ(form->Logic().Lines().size(), 1u);
    EXPECT_EQ(form->Logic().Lines()[0].color, clReportRed);
}

TEST_F(FirmwareDialog, SerialUpdateShowsTheHeadProgressAndCompletion)
{
    UseSerialSim();
    screen.type = kSerialModel;
    const QByteArray file = PackedFirmware(2500, 10, 3);
    const QString path = WriteFile(dir, QStringLiteral("fw.bin"), file);
    auto form = RecordingForm();
    form->show();
    form->chooseFile = [&](const QString&) { return path; };
    form->updateFirmware->click();
    FirmwareUpdate& u = form->Logic();
    EXPECT_EQ(u.ProgressMaximum(), 3); // ceil((2520 - 20) / 1000)
    EXPECT_EQ(form->updateProgress->maximum(), 3);
    // The head's version, date and module are reported in orange right after the click, before the
    // transfer finishes.
    EXPECT_TRUE(HasLine(u, QStringLiteral("Version :V3.00    Time : 2012/05/12"), clReportOrange));
    EXPECT_TRUE(HasLine(u, QStringLiteral("Module Type :10"), clReportOrange));

    const QString finished = box->GetParam("UpdateFirmwareFinished");
    // RunUntil keeps the event loop running until the finished line appears or the time runs out.
    ASSERT_TRUE(RunUntil([&] { return HasLine(u, finished, clReportOrange); }));
    EXPECT_EQ(u.ProgressPosition(), 3);
    EXPECT_EQ(form->updateProgress->value(), 3);
    EXPECT_EQ(serial->ModuleType(), 10);
    EXPECT_EQ(serial->CpuType(), 3);
    EXPECT_EQ(serial->FirmwareBody(), file.mid(20)) << "the body reaches the controller as stored";
    // The serial path does not go through the poster, and nothing reaches the main window's
    // report.
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(mainReports.empty());
    // Each line keeps its own colour in the report area.
    const QTextDocument* shown = form->Feedback->document();
    // The report area holds one block per line, each with the line's text and its TColor converted
    // to a QColor.
    ASSERT_EQ(shown->blockCount(), int(u.Lines().size()));
    for (int i = 0; i < shown->blockCount(); ++i) {
        const QTextBlock block = shown->findBlockByNumber(i);
        EXPECT_EQ(block.text(), u.Lines()[i].text);
        const QColor c = block.begin().fragment().charFormat().foreground().color();
        EXPECT_EQ(c, QColor(ColorRed(u.Lines()[i].color), ColorGreen(u.Lines()[i].color),
                            ColorBlue(u.Lines()[i].color)));
    }

    // A double click on the report area empties it.
    const QPointF at(5, 5);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, form->Feedback->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    // The double click goes straight to the viewport, which is the widget that receives the text
    // edit's mouse events.
    QCoreApplication::sendEvent(form->Feedback->viewport(), &dbl);
    EXPECT_TRUE(u.Lines().empty());
    EXPECT_TRUE(form->Feedback->toPlainText().isEmpty());
}

// Pressing "update" again while the serial update runs starts nothing: the
// dialog shows why, and the running update keeps its progress and finishes.
TEST_F(FirmwareDialog, SecondSerialUpdateWhileOneRunsIsRefused)
{
    UseSerialSim();
    screen.type = kSerialModel;
    // Slows the simulator's replies so the first update is still running when the second click
    // arrives.
    serial->DelayReplies(237, std::chrono::milliseconds(60));  // a slow controller
    const QByteArray file = PackedFirmware(5000, 10, 3);
    const QString path = WriteFile(dir, QStringLiteral("fw.bin"), file);
    auto form = RecordingForm();
    form->show();
    form->chooseFile = [&](const QString&) { return path; };
    form->updateFirmware->click();
    FirmwareUpdate& u = form->Logic();
    // 5000 body bytes in 1000-byte steps gives a maximum of 5.
    ASSERT_EQ(u.ProgressMaximum(), 5);
    // Waiting for the first step ensures the transfer is under way before the second click.
    ASSERT_TRUE(RunUntil([&] { return u.ProgressPosition() >= 1; }));
    form->updateFirmware->click();
    // The refusal is a red line from the box's texts, and the progress bar keeps the running
    // update's maximum.
    EXPECT_TRUE(HasLine(u, box->GetParam("SerialLinkBusy"), clReportRed));
    EXPECT_EQ(u.ProgressMaximum(), 5);
    EXPECT_EQ(form->updateProgress->maximum(), 5);

    const QString finished = box->GetParam("UpdateFirmwareFinished");
    ASSERT_TRUE(RunUntil([&] { return HasLine(u, finished, clReportOrange); }));
    EXPECT_EQ(u.ProgressPosition(), 5);
    EXPECT_TRUE(serial->FirmwareBody() == file.mid(20)) << "the body arrived mixed";
    // The simulator saw command 238 exactly once, so the refused click added no such request of
    // its own.
    int tags = 0;
    for (const auto& r : serial->Requests())
        tags += r.command == 238;
    EXPECT_EQ(tags, 1);
}

TEST_F(FirmwareDialog, SerialRefusesAFileWithoutTheHead)
{
    UseSerialSim();
    screen.type = kSerialModel;
    QByteArray file = PackedFirmware(500, 10, 3);
    // Changing the first byte breaks the magic.
    file[0] = 'X';
    const QString path = WriteFile(dir, QStringLiteral("bad.bin"), file);
    auto form = RecordingForm();
    form->chooseFile = [&](const QString&) { return path; };
    form->updateFirmware->click();
    FirmwareUpdate& u = form->Logic();
    ASSERT_EQ(u.Lines().size(), 1u);
    EXPECT_EQ(u.Lines()[0], (FirmwareReportLine{box->GetParam("FirmwareMismatching"), clReportRed}));
    EXPECT_EQ(u.ProgressPosition(), 0) << "nothing was sent";
    // Lets the event loop run so that any request already queued would reach the simulator before
    // the check.
    fwtest::RunFor(100);
    EXPECT_TRUE(serial->Requests().empty());
}

TEST_F(FirmwareDialog, SerialVersionAndDate)
{
    UseSerialSim();
    screen.type = kSerialModel;
    auto form = RecordingForm();
    form->getVersion->click();
    const FirmwareUpdate& u = form->Logic();
    // Waits for both the version line and the date line. Only the date line's label is checked,
    // not the date itself.
    ASSERT_TRUE(RunUntil([&] { return u.Lines().size() >= 2; }));
    EXPECT_EQ(u.Lines()[0], (FirmwareReportLine{box->GetParam("FirmwareVersion") + QStringLiteral(" : V3.00"),
                                                 clReportGreen}));
    EXPECT_TRUE(u.Lines()[1].text.startsWith(box->GetParam("MFRDate") + QStringLiteral(" : ")));
    EXPECT_TRUE(posted.empty());
}

// Through lanpost to the simulated controller, by TCP and by the broadcast
// (redirected to the simulator's relay on loopback).
TEST_F(FirmwareDialog, EthernetUpdateEndToEnd)
{
    sim::EthernetSim& net = fwtest::LanSimEnvironment::Sim();
    // lanpost's replies are turned into window text using the window's language. The hook is reset
    // at the end of the test.
    SetLanReplyTexts([this](const QString& k) { return language->GetParam(k); });
    screen.type = kEthernetModel;
    const QByteArray file = PackedFirmware(2500, 10, 3);
    const QString path = WriteFile(dir, QStringLiteral("fw.bin"), file);

    // Mode 1 uses TCP to controller 0's address, and mode 0 uses the broadcast.
    for (std::int32_t mode : {1, 0}) {
        SCOPED_TRACE(mode);
        net.ClearReceived(0);
        screen.ethernet.mode = mode;
        screen.ethernet.hostAddr = QString::fromStdString(net.AddressText(0));
        // No poster is passed, so this form posts through lanpost rather than the recording
        // poster.
        TUpdateFirmwareForm form([this] { return current; }, *language, box.get());
        form.chooseFile = [&](const QString&) { return path; };
        form.show();
        form.updateFirmware->click();
        FirmwareUpdate& u = form.Logic();
        const QString finished = language->GetParam(QStringLiteral("UpdateFirmwareFinished"));
        // Stops at the finished line or at the first red line, so a failure does not wait out the
        // full time; the checks below tell which one happened.
        ASSERT_TRUE(RunUntil([&] {
            return HasLine(u, finished, clReportOrange) ||
                   std::any_of(u.Lines().begin(), u.Lines().end(),
                               [](const auto& l) { return l.color == clReportRed; });
        }));
        EXPECT_TRUE(HasLine(u, language->GetParam(QStringLiteral("ConnectionSuccessful")), clReportGreen));
        EXPECT_TRUE(HasLine(u, language->GetParam(QStringLiteral("SendingData")), clReportGreen));
        EXPECT_TRUE(HasLine(u, finished, clReportOrange));
        // This is the same 2500-byte body as in the serial test, so the maximum is three steps.
        EXPECT_EQ(u.ProgressMaximum(), 3);
        EXPECT_EQ(u.ProgressPosition(), 3);

        std::vector<int> commands;
        for (const auto& r : net.ReceivedBy(0)) {
            commands.push_back(r.frame.command);
            // Every frame used TCP in mode 1 and none did in mode 0, where the command 11 frame
            // was also broadcast.
            EXPECT_EQ(r.tcp, mode == 1);
            if (mode == 0 && r.frame.command == 11) {
                EXPECT_TRUE(r.broadcast);
            }
        }
        // The three 13 frames match the progress maximum of 3.
        EXPECT_EQ(commands, (std::vector<int>{11, 12, 13, 13, 13, 16}));

        // Version and date through the same window.
        const std::size_t before = u.Lines().size();
        form.getVersion->click();
        ASSERT_TRUE(RunUntil([&] { return u.Lines().size() >= before + 2; }));
        // The Ethernet simulator reports V1.00, unlike the serial simulator's V3.00, so this
        // answer came over the network.
        EXPECT_EQ(u.Lines()[before].text,
                  language->GetParam(QStringLiteral("FirmwareVersion")) + QStringLiteral(" : V1.00"));
        EXPECT_TRUE(u.Lines()[before + 1].text.startsWith(language->GetParam(QStringLiteral("MFRDate"))));
        form.close();
    }
    SetLanReplyTexts(nullptr);
}

// One table of files through both paths: only the packed firmware reaches a
// controller; anything else ends in one red line before a byte is sent, the
// same line on the serial line and over Ethernet.
TEST_F(FirmwareDialog, OnlyFirmwareReachesAControllerOnEitherPath)
{
    sim::EthernetSim& net = fwtest::LanSimEnvironment::Sim();
    SetLanReplyTexts([this](const QString& k) { return language->GetParam(k); });
    UseSerialSim();
    const QString mismatching = box->GetParam("FirmwareMismatching");

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A small valid PNG: a real file format that is not firmware.
        QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    QByteArray random(3000, 0);
    // Content computed from the index, with no head at its start.
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    QByteArray wrongMagic = PackedFirmware(500, 10, 3);
    // Swapping the first two bytes changes only the magic and keeps the rest of a valid packed
    // file.
    wrongMagic[0] = 'Q';
    wrongMagic[1] = 'K';
    const QString fifo = dir.filePath(QStringLiteral("fifo.bin"));
    // Opening a FIFO for reading blocks until a writer opens it, so a window that tried to read
    // this file would hang. The watchdog below is given its path and two seconds.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.bin"));
    // The folder's name ends in .bin, so the extension alone does not let it through.
    ASSERT_TRUE(QDir().mkpath(folder));
    testsupport::FifoWatchdog watchdog({QFile::encodeName(fifo).toStdString()}, std::chrono::seconds(2));

    const QByteArray packed = PackedFirmware(2500, 10, 3);
    struct Case {
        const char* name;
        QString path;
        QString refusal;  // empty: sent
    };
    // "Head only" is a valid 20-byte head with no body, and it is refused like the rest.
    const Case cases[] = {
        {"packed firmware", WriteFile(dir, QStringLiteral("fw.bin"), packed), {}},
        {"random bytes", WriteFile(dir, QStringLiteral("random.bin"), random), mismatching},
        {"empty", WriteFile(dir, QStringLiteral("empty.bin"), {}), mismatching},
        {"head only", WriteFile(dir, QStringLiteral("head.bin"), packed.left(20)), mismatching},
        {"a PNG", WriteFile(dir, QStringLiteral("picture.bin"), png), mismatching},
        {"wrong magic", WriteFile(dir, QStringLiteral("magic.bin"), wrongMagic), mismatching},
        {"a FIFO", fifo, QStringLiteral("Error ( %1: is not a regular file (a FIFO) )").arg(fifo)},
        {"a folder", folder, QStringLiteral("Error ( %1: is a directory, not a file )").arg(folder)},
    };
    for (const bool overEthernet : {false, true}) {
        // The screen type picks the path. The Ethernet settings are filled in for both passes but
        // matter only on the Ethernet path.
        screen.type = overEthernet ? kEthernetModel : kSerialModel;
        screen.ethernet.mode = 1;
        screen.ethernet.hostAddr = QString::fromStdString(net.AddressText(0));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (overEthernet ? " over Ethernet" : " over the serial line"));
            net.ClearReceived(0);
            // The simulator keeps requests from earlier cases, so only the growth from this count
            // is compared.
            const std::size_t serialBefore = serial->Requests().size();
            TUpdateFirmwareForm form([this] { return current; }, *language, box.get());
            form.chooseFile = [&](const QString&) { return c.path; };
            form.show();
            QElapsedTimer clock;
            clock.start();
            form.updateFirmware->click();
            // The click has to return within the budget, so the window must not wait on the file
            // it was given.
            EXPECT_LT(clock.elapsed(), testsupport::Budget(1000)) << "the window waited on the file";
            FirmwareUpdate& u = form.Logic();
            if (!c.refusal.isEmpty()) {
                // A refused file gives exactly one red line, with the same text on either path.
                ASSERT_EQ(u.Lines().size(), 1u);
                EXPECT_EQ(u.Lines()[0], (FirmwareReportLine{c.refusal, clReportRed}));
                // Waits 300 ms so that a late answer or request would show up before the counts
                // are checked.
                fwtest::RunFor(300);
                EXPECT_EQ(u.Lines().size(), 1u) << "lanpost answered a request never posted";
                EXPECT_EQ(serial->Requests().size(), serialBefore);
                EXPECT_TRUE(net.ReceivedBy(0).empty());
                continue;
            }
            // The serial engine speaks its own texts, lanpost's answers the window's.
            const QString finished = overEthernet ? language->GetParam(QStringLiteral("UpdateFirmwareFinished"))
                                                  : box->GetParam("UpdateFirmwareFinished");
            ASSERT_TRUE(RunUntil([&] { return HasLine(u, finished, clReportOrange); }));
            if (overEthernet) {
                EXPECT_FALSE(net.ReceivedBy(0).empty());
            } else {
                // On the serial path the controller receives the body as stored, and nothing goes
                // to the Ethernet simulator.
                EXPECT_EQ(serial->FirmwareBody(), packed.mid(20));
                EXPECT_TRUE(net.ReceivedBy(0).empty());
            }
            form.close();
        }
    }
    // Checked after both passes: no read anywhere blocked on the FIFO.
    EXPECT_FALSE(watchdog.Fired()) << "a read waited on the FIFO";
    SetLanReplyTexts(nullptr);
}
