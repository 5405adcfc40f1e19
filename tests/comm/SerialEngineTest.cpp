// The serial engine end to end: a QSerialPort on a pseudo-terminal whose far
// end is the simulated controller.
#include "tests/comm/EngineFixture.h"

#include "document/NLanguage.h"
#include "tests/support/SourceTree.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>

#include <map>
#include <optional>
#include <thread>

namespace {

// Keeps the order the simulator logged, so a packet sent twice shows up as a repeated index.
std::vector<int> IndicesOf(const std::vector<SimRequest>& requests, int command)
{
    std::vector<int> out;
    for (const auto& r : requests)
        if (r.command == command)
            out.push_back(r.index);
    return out;
}

} // namespace

using SerialEngine = EngineFixture;

TEST_F(SerialEngine, ImageDownloadsPacketByPacket)
{
    struct Case {
        int size;
        int packetData;
        std::vector<int> packetSizes;
    };
    // Packets carry only the bytes after the 200-byte head. For example, 2520 bytes at 1000 a
    // packet leave 2320 bytes, sent as 1000, 1000 and 320, and 1201 bytes leave 1001, sent as 1000
    // and 1.
    const std::vector<Case> cases = {
        {1200, 1000, {1000}},
        {1201, 1000, {1000, 1}},
        {2520, 1000, {1000, 1000, 320}},
        {2200, 1000, {1000, 1000}},
        {1700, 500, {500, 500, 500}},
    };
    ASSERT_TRUE(Open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        reports.clear();
        progress.clear();
        // The simulator's log keeps growing across cases on the same open port, so each case looks
        // only at requests from this point on.
        const auto before = sim->Requests().size();
        box->SetPacketSource([&] { return c.packetData; });
        const QByteArray image = MakeImage(c.size, 0xA102);
        // The returned count covers the body packets only; the head is not counted.
        const int count = box->SendFile(image);
        ASSERT_EQ(count, int(c.packetSizes.size()));
        ASSERT_TRUE(WaitReport(QStringLiteral("FileSendComplete")));

        EXPECT_EQ(sim->Image(), image);
        auto all = sim->Requests();
        std::vector<SimRequest> got(all.begin() + qsizetype(before), all.end());
        // One announcement, one head and then the packets.
        ASSERT_EQ(got.size(), c.packetSizes.size() + 2);
        // The announcement carries the packet count in its index and has no data. The head follows
        // as index 0 with the first 200 bytes, and the packets are numbered from 1.
        EXPECT_EQ(got[0].command, 15);
        EXPECT_EQ(got[0].index, count);
        EXPECT_TRUE(got[0].data.isEmpty());
        EXPECT_EQ(got[1].command, 10);
        EXPECT_EQ(got[1].index, 0);
        EXPECT_EQ(got[1].data, image.left(200));
        for (std::size_t i = 0; i < c.packetSizes.size(); ++i) {
            EXPECT_EQ(got[i + 2].command, 11);
            EXPECT_EQ(got[i + 2].index, int(i + 1));
            EXPECT_EQ(got[i + 2].data.size(), c.packetSizes[i]);
        }
        // Every request, the announcement included, carries the id read from image bytes 16 and
        // 17.
        for (const auto& r : got)
            EXPECT_EQ(r.fileId, 0xA102);

        // The negated count first sets the new maximum, then 0 and one step per packet; for 2520
        // bytes that is -3, 0, 1, 2, 3.
        std::vector<std::int32_t> expectedProgress{-count};
        for (int p = 0; p <= count; ++p)
            expectedProgress.push_back(p);
        EXPECT_EQ(progress, expectedProgress);
        EXPECT_EQ(reports, (std::vector<ReportLine>{Green("InitializeSuccess"), Green("SendingData"),
                                                    Orange("FileSendComplete")}));
    }
}

TEST_F(SerialEngine, DialogCallbacksTakeReportsAndPositions)
{
    ASSERT_TRUE(Open());
    std::vector<ReportLine> dialogReports;
    std::vector<std::int32_t> dialogProgress;
    box->OnReport = [&](const QString& t, TColor c) { dialogReports.push_back({t, c}); };
    box->OnProgress = [&](std::int32_t v) { dialogProgress.push_back(v); };

    ASSERT_EQ(box->SendFile(MakeImage(2200, 1)), 2);
    // The three reports of a whole send go to the dialog and none go to the main window.
    ASSERT_TRUE(RunUntil([&] { return dialogReports.size() == 3; }));
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(progress, std::vector<std::int32_t>{-2});  // the new maximum always goes to the main window
    EXPECT_EQ(dialogProgress, (std::vector<std::int32_t>{0, 1, 2}));

    // The dialog closes: the main window gets the reports again.
    box->OnReport = nullptr;
    box->OnProgress = nullptr;
    // With both dialog callbacks cleared, the clear's report goes back to the main list while the
    // dialog list stays at three.
    box->ClearData();
    ASSERT_TRUE(WaitReport(QStringLiteral("DataClearSuccess")));
    EXPECT_EQ(dialogReports.size(), 3u);
}

TEST_F(SerialEngine, RepeatedAcknowledgementSendsThePacketAgain)
{
    ASSERT_TRUE(Open());
    bool repeated = false;
    // Only the first request for packet 2 is answered with an acknowledgement of packet 1 (data
    // 0x0001). The engine then sends packet 2 again, which gives the index sequence 1, 2, 2, 3,
    // and the image still arrives whole.
    sim->SetHook([&](const SimRequest& r) -> std::optional<SimReply> {
        if (r.command == 11 && r.index == 2 && !repeated) {
            repeated = true;
            return SimReply{11, 1, QByteArray("\x00\x01", 2)};  // acknowledges packet 1 once more
        }
        return std::nullopt;
    });
    const QByteArray image = MakeImage(3200, 5);
    ASSERT_EQ(box->SendFile(image), 3);
    ASSERT_TRUE(WaitReport(QStringLiteral("FileSendComplete")));
    EXPECT_EQ(IndicesOf(sim->Requests(), 11), (std::vector<int>{1, 2, 2, 3}));
    EXPECT_EQ(sim->Image(), image);
}

TEST_F(SerialEngine, AcknowledgementWithoutIndexEndsQuietly)
{
    ASSERT_TRUE(Open());
    // An acknowledgement with no data names no packet, so the engine sends nothing further and
    // reports nothing, not even an error.
    sim->SetHook([](const SimRequest& r) -> std::optional<SimReply> {
        if (r.command == 11)
            return SimReply{11, 1, {}};
        return std::nullopt;
    });
    ASSERT_EQ(box->SendFile(MakeImage(3200, 5)), 3);
    // Waits for the announcement, the head and packet 1, then leaves 300 ms in which any further
    // packet or report would show.
    ASSERT_TRUE(RunUntil([&] { return sim->Requests().size() >= 3; }));
    RunFor(300);
    EXPECT_EQ(IndicesOf(sim->Requests(), 11), std::vector<int>{1});
    EXPECT_EQ(reports, (std::vector<ReportLine>{Green("InitializeSuccess"), Green("SendingData")}));
}

TEST_F(SerialEngine, FirmwareUpdateScramblesEveryPacket)
{
    ASSERT_TRUE(Open());
    const QByteArray file = MakeFirmware(2500, 10, 3);
    // Taken before the call, so the clock tag in the first request can be checked against it.
    const auto startSecs = QDateTime::currentDateTime();
    ASSERT_EQ(box->UpdateFirmware(file), 3);
    ASSERT_TRUE(WaitReport(QStringLiteral("UpdateFirmwareFinished")));

    // The simulator holds only the body; the 20-byte head is not sent as data.
    EXPECT_EQ(sim->FirmwareBody(), file.mid(20));
    EXPECT_EQ(sim->FirmwareLength(), 2500u);
    EXPECT_EQ(sim->ModuleType(), 10);
    EXPECT_EQ(sim->CpuType(), 3);
    // The version and time come from the firmware head, followed by its module type.
    EXPECT_EQ(reports, (std::vector<ReportLine>{Orange("Version :V3.00    Time : 2012/05/12"),
                                                Orange("Module Type :10"), Green("ConnectionSuccessful"),
                                                Green("SendingData"), Orange("UpdateFirmwareFinished")}));
    EXPECT_EQ(progress, (std::vector<std::int32_t>{-3, 0, 1, 2, 3}));

    const auto req = sim->Requests();
    ASSERT_EQ(req.size(), 5u);
    // The opening request carries the module type in its index and the cpu type in its extra byte.
    EXPECT_EQ(req[0].command, 238);
    EXPECT_EQ(req[0].index, 10);
    EXPECT_EQ(req[0].extra, 3);
    ASSERT_EQ(req[0].data.size(), 4);
    // Little-endian local seconds since 1970.
    std::uint32_t tag = 0;
    // Reads from the last byte down, so byte 3 ends up most significant.
    for (int i = 3; i >= 0; --i)
        tag = (tag << 8) | std::uint8_t(req[0].data[i]);
    const auto local = startSecs.toLocalTime();
    // The local wall-clock time, read as if it were UTC, gives local seconds since 1970. The
    // 5-second margin covers the gap between startSecs and the send.
    const qint64 expected = QDateTime(local.date(), local.time(), QTimeZone::utc()).toSecsSinceEpoch();
    EXPECT_LE(std::abs(qint64(tag) - expected), 5);
    EXPECT_EQ(req[1].command, 236);
    EXPECT_EQ(req[1].index, 3);
    // The body length goes big-endian: 2500 is 0x000009C4.
    EXPECT_EQ(req[1].data, QByteArray("\x00\x00\x09\xC4", 4));
    // A 2500-byte body gives packets of 1000, 1000 and 500 with indexes 1 to 3, and each one
    // repeats the size request's key and the cpu type.
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(req[i].command, 237);
        EXPECT_EQ(req[i].index, i - 1);
        EXPECT_EQ(req[i].fileId, req[1].fileId);  // the update's key
        EXPECT_EQ(req[i].extra, 3);
        EXPECT_EQ(req[i].data.size(), i < 4 ? 1000 : 500);
    }
    // The next command still carries the cpu type in its extra byte.
    box->ClearData();
    ASSERT_TRUE(WaitReport(QStringLiteral("DataClearSuccess")));
    EXPECT_EQ(sim->Requests().back().extra, 3);
}

TEST_F(SerialEngine, FirmwareWithoutMagicIsRefused)
{
    ASSERT_TRUE(Open());
    // The three refused files are: a first byte that no longer matches, seven bytes that are
    // shorter than a head, and a head with no body.
    QByteArray noMagic = MakeFirmware(100, 1, 1);
    noMagic[0] = 'X';
    const QByteArray tooShort("KQV3.00", 7);
    const QByteArray headOnly = MakeFirmware(0, 1, 1);  // nothing to send after the size packet
    for (const QByteArray& file : {noMagic, tooShort, headOnly}) {
        reports.clear();
        // A refusal returns 0 and gives a single red report, with no progress and, after 200 ms,
        // no request on the wire.
        EXPECT_EQ(box->UpdateFirmware(file), 0);
        EXPECT_EQ(reports, std::vector<ReportLine>{Red("FirmwareMismatching")});
    }
    EXPECT_TRUE(progress.empty());
    RunFor(200);
    EXPECT_TRUE(sim->Requests().empty());
}

// An image is its 200-byte head and at least one packet after it: a head
// alone would be announced with a count of 0 and the transfer would stall,
// so it is refused as a shorter one is (lanpost refuses it too).
TEST_F(SerialEngine, ImagesWithoutABodyAreRefused)
{
    ASSERT_TRUE(Open());
    for (const int size : {0, 199, 200}) {
        SCOPED_TRACE(size);
        reports.clear();
        // Sizes below 18 cannot hold the id bytes, so they are plain zero arrays; 200 is a head
        // with no body.
        EXPECT_EQ(box->SendFile(size > 17 ? MakeImage(size, 7) : QByteArray(size, 0)), 0);
        EXPECT_EQ(reports, std::vector<ReportLine>{Red("Error ( download )")});
    }
    EXPECT_TRUE(progress.empty());
    RunFor(200);
    EXPECT_TRUE(sim->Requests().empty());
}

// Packet indexes and counts are 16-bit on the wire: a transfer of more than
// 65535 packets would announce a wrapped count and stop after a fraction.
TEST_F(SerialEngine, TransfersBeyondTheSixteenBitPacketCountAreRefused)
{
    ASSERT_TRUE(Open());
    // One byte a packet makes an image of 200 + N bytes into exactly N packets.
    box->SetPacketSource([] { return 1; });
    // The head is refused, so an accepted download ends after its announcement.
    sim->SetHook([](const SimRequest& r) -> std::optional<SimReply> {
        if (r.command == 10)
            return SimReply{10, 5, {}};
        return std::nullopt;
    });
    struct Case {
        int packets;
        bool sent;
    };
    // 65535 is the largest count that fits in 16 bits; one more is refused.
    for (const Case c : {Case{65535, true}, Case{65536, false}, Case{65536 + 3, false}}) {
        SCOPED_TRACE(c.packets);
        reports.clear();
        progress.clear();
        const auto before = sim->Requests().size();
        const int count = box->SendFile(MakeImage(200 + c.packets, 7));
        if (c.sent) {
            EXPECT_EQ(count, c.packets);
            // The simulator refuses the head with result 5, so an accepted send ends with
            // DataLengthError and does not push 65535 packets.
            ASSERT_TRUE(WaitReport(QStringLiteral("DataLengthError")));
            const auto req = sim->Requests();
            ASSERT_GT(req.size(), before);
            // The announcement carries the full, unwrapped count.
            EXPECT_EQ(req[before].command, 15);
            EXPECT_EQ(req[before].index, c.packets);
        } else {
            // A refused send returns 0 before writing anything.
            EXPECT_EQ(count, 0);
            EXPECT_EQ(reports, std::vector<ReportLine>{Red("Error ( download )")});
            EXPECT_TRUE(progress.empty());
            RunFor(200);
            EXPECT_EQ(sim->Requests().size(), before);
        }
    }

    reports.clear();
    const auto before = sim->Requests().size();
    // The body is one byte beyond 65535 packets of 1000 bytes, the firmware packet size seen in
    // the update test.
    EXPECT_EQ(box->UpdateFirmware(MakeFirmware(65535 * 1000 + 1, 1, 1)), 0);
    EXPECT_EQ(reports, std::vector<ReportLine>{Red("Error ( update init )")});
    EXPECT_TRUE(progress.empty());
    RunFor(200);
    EXPECT_EQ(sim->Requests().size(), before);
}

// The controller has the full three seconds to answer: the time-out is
// never said sooner, an answer well inside them completes the send, and
// one that comes after the time-out was reported is not taken as a success.
// The answers keep half a second or more from the limit, so that a busy
// machine's late wake-ups do not decide the case.
TEST_F(SerialEngine, ReplyTimerGivesTheFullThreeSeconds)
{
    ASSERT_TRUE(Open());
    struct Case {
        int delayMs;
        bool completes;
    };
    for (const Case c : {Case{2500, true}, Case{4000, false}}) {
        SCOPED_TRACE(c.delayMs);
        reports.clear();
        const auto before = sim->Requests().size();
        // Only the replies to the announcement (command 15) are delayed.
        sim->DelayReplies(15, std::chrono::milliseconds(c.delayMs));
        QElapsedTimer sent;
        sent.start();
        ASSERT_EQ(box->SendFile(MakeImage(1200, 3)), 1);
        if (c.completes) {
            ASSERT_TRUE(WaitReport(QStringLiteral("FileSendComplete"), 8000));
            EXPECT_EQ(reports, (std::vector<ReportLine>{Green("InitializeSuccess"), Green("SendingData"),
                                                        Orange("FileSendComplete")}));
        } else {
            ASSERT_TRUE(WaitReport(QStringLiteral("SendTimeOut"), 8000));
            // The bound allows 10 ms under three seconds.
            EXPECT_GE(sent.elapsed(), 2990) << "the time-out came before three seconds";
            RunFor(1600);  // the late answer arrives meanwhile
            EXPECT_EQ(reports, std::vector<ReportLine>{Red("SendTimeOut")});
            EXPECT_EQ(sim->Requests().size(), before + 1);  // no head went out
        }
    }
}

TEST_F(SerialEngine, CommandsCarryTheirDataAndReportSuccess)
{
    ASSERT_TRUE(Open());
    // Bytes 0 to 199 make every position distinct, so the read-back must return the head exactly.
    QByteArray head(200, 0);
    for (int i = 0; i < 200; ++i)
        head[i] = char(i);
    sim->SetParameterHead(head);
    const std::vector<std::uint8_t> luminance{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    const std::vector<std::uint8_t> timeSwitch{1, 0, 8, 30, 22, 15, 1};
    const QDateTime t(QDate(2012, 5, 12), QTime(10, 20, 30, 600));
    // The date is in the default locale's short format and is wrapped in Unicode isolates U+2068
    // and U+2069.
    const QString mfr = QStringLiteral("MFRDate : ") + QChar(0x2068) +
                        QLocale().toString(QDate(2012, 5, 12), QLocale::ShortFormat) + QChar(0x2069);

    struct Case {
        const char* name;
        std::function<void()> run;
        int command;
        QByteArray data;
        std::vector<ReportLine> lines;
    };
    // The screen-test value goes little-endian, so 0x11223344 is sent as 44 33 22 11; the device
    // rate goes as a single byte.
    const std::vector<Case> cases = {
        // 2012-05-12 10:20:30.6 as local seconds: the second begun
        {"set time", [&] { box->SetTime(t); }, 1, QByteArray("\x4F\xAE\x39\x6E", 4), {Green("TimeSettingSuccess")}},
        {"luminance", [&] { box->SetLuminance(luminance); }, 2,
         QByteArray(reinterpret_cast<const char*>(luminance.data()), 17), {Green("LuminanceSettingSuccess")}},
        {"time switch", [&] { box->SetTimeSwitch(timeSwitch); }, 3,
         QByteArray(reinterpret_cast<const char*>(timeSwitch.data()), 7), {Green("TimeSwitchSettingSuccess")}},
        {"parameters", [&] { box->GetParameters(); }, 4, {}, {Green("ParametersReadbackSuccess")}},
        {"clear", [&] { box->ClearData(); }, 163, {}, {Green("DataClearSuccess")}},
        {"screen test", [&] { box->TestScreen(0x11223344); }, 164, QByteArray("\x44\x33\x22\x11", 4),
         {Green("OperationSuccess")}},
        {"version, then date", [&] { box->GetFirmwareVersion(); }, 160, {},
         {Green("FirmwareVersion : V3.00"), Green(mfr)}},
        {"device rate", [&] { box->SetDeviceBaudrate(19200); }, 235, QByteArray("\x03", 1),
         {Green("SetTheBaudrateSuccessfully")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        const auto before = sim->Requests().size();
        c.run();
        // Waits until at least as many reports as expected have arrived, then allows 50 ms more so
        // that any extra report makes the comparison fail.
        ASSERT_TRUE(RunUntil([&] { return reports.size() >= c.lines.size(); }));
        RunFor(50);
        EXPECT_EQ(reports, c.lines);
        const auto req = sim->Requests();
        ASSERT_GT(req.size(), before);
        EXPECT_EQ(req[before].command, c.command);
        EXPECT_EQ(req[before].data, c.data);
        // After the parameter read-back, GetRecvData returns the head the simulator was given.
        if (c.command == 4) {
            EXPECT_EQ(box->GetRecvData(), head);
        }
    }
    EXPECT_EQ(sim->Rate(), 19200);  // the controller took the new rate
}

TEST_F(SerialEngine, MakerModeAddsAFifthClockByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("qaro.bin"));
    ASSERT_TRUE(Open());
    // Set after Open; the loop shows the marker is looked up again on each SetTime.
    box->SetMakerMarkerPath(marker);
    for (bool present : {false, true, false}) {
        SCOPED_TRACE(present);
        if (present) {
            // Opening for writing creates an empty file; it is closed when f leaves scope, and
            // only its presence matters.
            QFile f(marker);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            QFile::remove(marker);
        }
        reports.clear();
        box->SetTime(QDateTime::currentDateTime());
        ASSERT_TRUE(WaitReport(QStringLiteral("TimeSettingSuccess")));
        const QByteArray data = sim->Requests().back().data;
        ASSERT_EQ(data.size(), present ? 5 : 4);
        if (present) {
            // In maker mode the clock data gains a fifth byte of 0xAA.
            EXPECT_EQ(std::uint8_t(data[4]), 0xAA);
        }
    }
}

TEST_F(SerialEngine, ErrorRepliesReportAndEndTheTransfer)
{
    struct Case {
        bool firmware;
        int command;  // the request that gets the error
        int result;
        QString text; // empty: no report
    };
    // Module-type check result 4 gives no red report; the check after the send only requires the
    // last line not to be red.
    const std::vector<Case> cases = {
        {false, 15, 0, "Error ( download )"},
        {false, 10, 5, "DataLengthError"},
        {false, 10, 6, "FileDoesNotMatch"},
        {false, 10, 7, "FileParametersError"},
        {false, 10, 8, "PacketError"},
        {false, 10, 9, "ModuleMismatching"},
        {false, 10, 4, "Error ( file config )"},
        {false, 11, 5, "DataLengthError"},
        {false, 11, 6, "FileDoesNotMatch"},
        {false, 11, 8, "PacketError"},
        {false, 11, 170, "Error ( file packet )"},
        {true, 238, 0, "Error ( Modle Type )"},
        {true, 238, 10, "Error ( CPU Type )"},
        {true, 238, 4, ""},
        {true, 236, 0, "Error ( update init )"},
        {true, 237, 5, "DataLengthError"},
        {true, 237, 6, "FileDoesNotMatch"},
        {true, 237, 8, "PacketError"},
        {true, 237, 171, "Error ( update packet )"},
    };
    ASSERT_TRUE(Open());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + "/" + std::to_string(c.result));
        // Captures the case by value, because the hook outlives this loop iteration.
        sim->SetHook([c](const SimRequest& r) -> std::optional<SimReply> {
            // Packet transfers fail on their second packet.
            if (r.command == c.command && (r.command != 11 && r.command != 237 ? true : r.index == 2))
                return SimReply{std::uint8_t(c.command), std::uint8_t(c.result), QByteArray("\x00\x02", 2)};
            return std::nullopt;
        });
        const auto before = sim->Requests().size();
        // A 3500-byte firmware body makes 4 packets of up to 1000 bytes, and a 3200-byte image
        // makes 3 body packets.
        if (c.firmware)
            ASSERT_EQ(box->UpdateFirmware(MakeFirmware(3500, 2, 2)), 4);
        else
            ASSERT_EQ(box->SendFile(MakeImage(3200, 9)), 3);
        // Waits until the failing request itself has been logged, which for packet commands means
        // index 2.
        ASSERT_TRUE(RunUntil([&] {
            const auto r = sim->Requests();
            return r.size() > before && r.back().command == c.command && (c.command != 11 && c.command != 237 ? true : r.back().index == 2);
        }));
        // The reply timer stops once the error reply is handled.
        ASSERT_TRUE(RunUntil([&] { return !box->ReplyPending(); }, 2000));
        if (c.text.isEmpty())
            EXPECT_NE(reports.back().color, clReportRed);
        else
            EXPECT_EQ(reports.back(), Red(c.text));
        // A command behind it shows whether the transfer went on.
        reports.clear();
        // Without the hook, the clear is answered normally.
        sim->SetHook(nullptr);
        const auto failedAt = sim->Requests().size();
        box->ClearData();
        ASSERT_TRUE(WaitReport(QStringLiteral("DataClearSuccess")));
        // Only the clear went out after the failing request: the transfer ended.
        EXPECT_EQ(sim->Requests().size(), failedAt + 1);
        EXPECT_EQ(reports, std::vector<ReportLine>{Green("DataClearSuccess")});
        EXPECT_FALSE(box->Transfer().active);
    }
}

TEST_F(SerialEngine, ProtocolErrorReplies)
{
    ASSERT_TRUE(Open());
    struct Case {
        int result;
        ReportLine line;
    };
    const std::vector<Case> cases = {{3, Red("ProtocolTypeError")}, {9, Red("Error ( unknow )")}};
    for (const Case& c : cases) {
        reports.clear();
        // Any request gets a reply with command 0 and the chosen result, and the first report must
        // name the protocol error.
        sim->SetHook([c](const SimRequest&) { return std::optional<SimReply>(SimReply{0, std::uint8_t(c.result), {}}); });
        box->GetParameters();
        ASSERT_TRUE(RunUntil([&] { return !reports.empty(); }));
        EXPECT_EQ(reports.front(), c.line);
    }
}

TEST_F(SerialEngine, ChecksumErrorWritesTheSameFrameAgain)
{
    ASSERT_TRUE(Open());
    // The simulator asks for the frame again once. The engine must resend the identical frame,
    // with the same serial and data, and report ChecksumError before the success.
    sim->RequestResendOnce();
    box->SetTime(QDateTime::currentDateTime());
    ASSERT_TRUE(WaitReport(QStringLiteral("TimeSettingSuccess")));
    EXPECT_EQ(reports.front(), Red("ChecksumError"));
    const auto req = sim->Requests();
    ASSERT_EQ(req.size(), 2u);
    EXPECT_EQ(req[0].serial, req[1].serial);
    EXPECT_EQ(req[0].data, req[1].data);
    EXPECT_EQ(req[1].command, 1);
}

TEST_F(SerialEngine, NoValidReplyReportsTimeOut)
{
    ASSERT_TRUE(Open());
    struct Case {
        const char* name;
        std::function<void()> fault;
    };
    const std::vector<Case> cases = {
        {"silent controller", [&] { sim->SetSilent(true); }},
        {"checksum off by one", [&] { sim->CorruptNextReplies(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        // A silent controller and one corrupted reply must both end in the same single time-out
        // report.
        c.fault();
        QElapsedTimer t;
        t.start();
        box->GetParameters();
        ASSERT_TRUE(WaitReport(QStringLiteral("SendTimeOut"), 10000));
        EXPECT_GE(t.elapsed(), NCommBox::kReplyTimeoutMs);  // never early
        EXPECT_EQ(reports, std::vector<ReportLine>{Red("SendTimeOut")});
        // Restores replies for the next case; the corruption covered only one reply.
        sim->SetSilent(false);
    }
}

TEST_F(SerialEngine, GarbageAndSplitRepliesStillParse)
{
    ASSERT_TRUE(Open());
    sim->SetSplit(3);
    // Noise, a header whose length field is too small, and a lone "K".
    sim->InjectBeforeNextReply(QByteArray("\x00\xFFnoise KQ\x00\x05\x01\x02\x03K", 17));
    box->GetFirmwareVersion();
    // The version reply is followed by a second report with the date of manufacture.
    ASSERT_TRUE(WaitReport(QStringLiteral("FirmwareVersion : V3.00")));
    ASSERT_TRUE(RunUntil([&] { return reports.size() == 2; }));
    EXPECT_TRUE(reports[1].text.startsWith(QStringLiteral("MFRDate : ")));
}

TEST_F(SerialEngine, ClosedPortReportsWithoutWaiting)
{
    // Without Open the port is closed, so the error comes at once and no reply timer is left
    // running.
    box->GetParameters();
    ASSERT_TRUE(WaitReport(QStringLiteral("SerialPortIsClosed")));
    EXPECT_EQ(reports, std::vector<ReportLine>{Red("SerialPortIsClosed")});
    EXPECT_FALSE(box->ReplyPending());
}

TEST_F(SerialEngine, PortSettingsAndOpenFailures)
{
    // 12345 is not an accepted rate, so the 57600 set in SetUp stays.
    box->SetBaudrate(12345);
    EXPECT_EQ(box->GetBaudrate(), 57600);
    box->SetBaudrate(38400);
    EXPECT_EQ(box->GetBaudrate(), 38400);

    box->SetPort(QStringLiteral("/nonexistent/ttyTavrel"));
    EXPECT_EQ(box->GetPort(), QStringLiteral("/nonexistent/ttyTavrel"));
    // A failed open returns false and shows a message box instead of a report.
    EXPECT_FALSE(box->SetActive(true));
    EXPECT_EQ(messageBoxes, std::vector<QString>{QStringLiteral("SerialPortIsOccupied")});

    // Detection on a port that won't open stops at the first attempt.
    box->DetectBaudrate();
    ASSERT_TRUE(WaitReport(QStringLiteral("SerialPortOpenError")));
    // 800 ms gives any further detection attempt time to report; only the open error must be
    // there.
    RunFor(800);
    EXPECT_EQ(reports, std::vector<ReportLine>{Red("SerialPortOpenError")});

    // Back on the simulator's path, the port opens and closes normally.
    box->SetPort(sim->SlavePath());
    EXPECT_TRUE(box->SetActive(true));
    EXPECT_TRUE(box->GetActive());
    EXPECT_TRUE(box->SetActive(false));
    EXPECT_FALSE(box->GetActive());
}

TEST_F(SerialEngine, DetectionFindsTheControllersRate)
{
    // 38400 is reached only on the third attempt, hence the 900 ms lower bound.
    sim->SetRate(38400);
    QElapsedTimer t;
    t.start();
    box->DetectBaudrate();
    ASSERT_TRUE(WaitReport(QStringLiteral("baudrate")));
    EXPECT_GE(t.elapsed(), 900);  // the third attempt
    // Waits past the answer so that any later attempt or report would show, then checks the port
    // is open at the found rate.
    RunFor(1500);
    EXPECT_TRUE(box->GetActive());
    EXPECT_EQ(box->GetBaudrate(), 38400);
    EXPECT_EQ(reports, std::vector<ReportLine>{Green("baudrate")});
    const auto req = sim->Requests();
    // The simulator logged one request, the 161 probe carrying the text, received at 38400.
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(req[0].command, 161);
    EXPECT_EQ(req[0].data, QByteArray("baudrate"));
    EXPECT_EQ(req[0].rate, 38400);
}

TEST_F(SerialEngine, DetectionDropsCommandsAndStopsAtTheFirstAnswer)
{
    sim->SetRate(115200);
    box->DetectBaudrate();
    box->ClearData();  // arrives during the detection: dropped
    ASSERT_TRUE(WaitReport(QStringLiteral("baudrate")));
    RunFor(1200);
    EXPECT_EQ(box->GetBaudrate(), 115200);
    // Only the detection's probe reached the simulator.
    EXPECT_EQ(Commands(), std::vector<int>{161});
    EXPECT_EQ(reports, std::vector<ReportLine>{Green("baudrate")});

    box->ClearData();  // and commands work again afterwards
    // The dropped clear was not kept for later; a new one is needed.
    ASSERT_TRUE(WaitReport(QStringLiteral("DataClearSuccess")));
}

TEST_F(SerialEngine, DetectionGivesUpAfterFiveAttempts)
{
    sim->SetRate(4800);  // no rate the engine tries
    const int rateBefore = box->GetBaudrate();
    QElapsedTimer t;
    t.start();
    box->DetectBaudrate();
    ASSERT_TRUE(WaitReport(QStringLiteral("DetectFail"), 15000));
    // Five attempts take at least 2.3 s.
    EXPECT_GE(t.elapsed(), 2300);
    EXPECT_EQ(box->GetBaudrate(), rateBefore) << "no rate was found: the one in use stays";
    // The reply timer of the last attempt was stopped with the failure.
    RunFor(3300);
    EXPECT_EQ(reports, std::vector<ReportLine>{Red("DetectFail")});
}

TEST_F(SerialEngine, VanishedPortEndsTheTransferAndCanBeReopened)
{
    ASSERT_TRUE(Open());
    // A 5200-byte image makes 5 packets, and the simulator disappears at packet 2, in the middle
    // of the transfer.
    sim->VanishAtImagePacket(2);
    ASSERT_EQ(box->SendFile(MakeImage(5200, 3)), 5);
    // Waits for any red report, whichever one the lost port produces.
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& r : reports)
            if (r.color == clReportRed)
                return true;
        return false;
    }, 10000));
    EXPECT_EQ(reports.back(), Red("SerialPortIsClosed"));
    EXPECT_FALSE(box->GetActive());
    EXPECT_FALSE(box->Transfer().active);

    // A new adapter appears under another name.
    auto sim2 = std::make_unique<SerialControllerSim>();
    // The new simulator has its own slave path, and reopening must follow it.
    ASSERT_TRUE(sim2->Ok());
    box->SetPort(sim2->SlavePath());
    ASSERT_TRUE(box->SetActive(true));
    reports.clear();
    box->GetParameters();
    ASSERT_TRUE(WaitReport(QStringLiteral("ParametersReadbackSuccess")));
    // sim2 is local and is destroyed at the end of the test body, before TearDown would reset the
    // engine.
    box.reset();  // before the simulator it talks to
}

TEST_F(SerialEngine, CommandsFromManyThreadsEachWriteTheirOwnFrame)
{
    ASSERT_TRUE(Open());
    sim->SetSilent(true);  // only the requests matter here
    constexpr int kPerThread = 25;
    // Each thread sends one kind of command with data that names it.
    std::vector<std::thread> threads;
    // Four threads each send 25 commands of one kind, with data that identifies the thread.
    threads.emplace_back([&] {
        const std::vector<std::uint8_t> lum(17, 0x11);
        for (int i = 0; i < kPerThread; ++i)
            box->SetLuminance(lum);
    });
    threads.emplace_back([&] {
        const std::vector<std::uint8_t> sw(7, 0x22);
        for (int i = 0; i < kPerThread; ++i)
            box->SetTimeSwitch(sw);
    });
    threads.emplace_back([&] {
        for (int i = 0; i < kPerThread; ++i)
            box->TestScreen(0x33333333);
    });
    threads.emplace_back([&] {
        for (int i = 0; i < kPerThread; ++i)
            box->GetParameters();
    });
    for (auto& t : threads)
        t.join();
    ASSERT_TRUE(RunUntil([&] { return sim->Requests().size() >= 4 * kPerThread; }));
    // No frame arrived malformed, so writes from different threads never interleaved.
    EXPECT_EQ(sim->BadFrames(), 0);
    std::map<int, int> perCommand;
    // Each request's data matches the thread that sent it.
    for (const auto& r : sim->Requests()) {
        ++perCommand[r.command];
        switch (r.command) {
        case 2: EXPECT_EQ(r.data, QByteArray(17, 0x11)); break;
        case 3: EXPECT_EQ(r.data, QByteArray(7, 0x22)); break;
        case 164: EXPECT_EQ(r.data, QByteArray(4, 0x33)); break;
        case 4: EXPECT_TRUE(r.data.isEmpty()); break;
        default: ADD_FAILURE() << "unexpected command " << r.command;
        }
    }
    // Exactly 25 of each: no command was lost or written twice.
    EXPECT_EQ(perCommand, (std::map<int, int>{{2, kPerThread}, {3, kPerThread}, {4, kPerThread}, {164, kPerThread}}));
}

TEST_F(SerialEngine, DestroyedWhileDetectingOrWaiting)
{
    // Mid-detection: the worker is between attempts or waiting for this thread.
    sim->SetRate(4800);
    // 4800 is never found, so detection is still running when the engine is destroyed.
    box->DetectBaudrate();
    RunFor(700);
    QElapsedTimer t;
    t.start();
    box.reset();
    // The destructor returns within a second instead of waiting out the remaining attempts.
    EXPECT_LT(t.elapsed(), 1000);

    // With a reply outstanding and jobs still queued for the engine's thread.
    box = std::make_unique<NCommBox>(port.get());
    box->SetPort(sim->SlavePath());
    ASSERT_TRUE(box->SetActive(true));
    box->GetParameters();
    // The clear is issued while the read-back still waits for its reply.
    box->ClearData();
    box.reset();
    RunFor(100);  // nothing left behind may run now
}

TEST_F(SerialEngine, ReportsUseTheProgramsLanguage)
{
    // English texts are loaded from the source tree's language directory, and the key must
    // translate to something non-empty.
    const NLanguage english(NLanguage::English, testsupport::LanguageDir());
    const QString closed = english.GetParam(QStringLiteral("SerialPortIsClosed"));
    ASSERT_FALSE(closed.isEmpty());
    box->UseLanguage(&english);
    // Without Open this reports a closed port, in English.
    box->GetParameters();
    ASSERT_TRUE(RunUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, std::vector<ReportLine>{Red(closed)});
    // english is destroyed at the end of the test while the engine lives on until TearDown, so the
    // pointer is cleared here.
    box->UseLanguage(nullptr);
}

// The controller's date of manufacture in the program's language, read whole
// in a right-to-left line.
TEST_F(SerialEngine, ManufactureDateInTheProgramsLanguage)
{
    ASSERT_TRUE(Open());
    const NLanguage persian(NLanguage::Persian, testsupport::LanguageDir());
    box->UseLanguage(&persian);
    box->GetFirmwareVersion();  // then the date of manufacture
    ASSERT_TRUE(RunUntil([&] { return reports.size() == 2; }));
    // The expected date is formatted with the Persian locale's short format, the same locale the
    // engine is expected to use.
    const QString date = NLanguage::Locale(NLanguage::Persian).toString(QDate(2012, 5, 12), QLocale::ShortFormat);
    EXPECT_EQ(reports[1].text, persian.GetParam(QStringLiteral("MFRDate")) + QStringLiteral(" : ") + QChar(0x2068) +
                                   date + QChar(0x2069));
    // Cleared for the same reason as in the English test: persian goes out of scope before the
    // engine.
    box->UseLanguage(nullptr);
}
