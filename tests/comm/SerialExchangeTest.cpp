// One request, one reply: a reply counts only for the request it answers, and
// a transfer owns the line from its first request to its end.
#include "tests/comm/EngineFixture.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>

namespace {

const QString kTimeOut = QStringLiteral("SendTimeOut");
const QString kBusy = QStringLiteral("SerialLinkBusy");

int CountOf(const std::vector<ReportLine>& lines, const QString& text)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const ReportLine& l) { return l.text == text; }));
}

} // namespace

using SerialExchange = EngineFixture;

// The clock request times out; its answer comes half a second later, while
// the read-back that followed is waiting. That answer is not the read-back's:
// it reports nothing and leaves the read-back's own timer running.
TEST_F(SerialExchange, LateReplyIsNotTakenForTheNextRequest)
{
    ASSERT_TRUE(Open());
    struct Case {
        const char* name;
        bool readBackAnswered;
        std::vector<ReportLine> lines;
    };
    const std::vector<Case> cases = {
        {"read-back answered", true, {Red(kTimeOut), Green(QStringLiteral("ParametersReadbackSuccess"))}},
        {"read-back unanswered", false, {Red(kTimeOut), Red(kTimeOut)}},
    };
    const QByteArray head(200, '\x5A');
    sim->SetParameterHead(head);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        sim->DelayReplies(1, std::chrono::milliseconds(3500));
        const bool answered = c.readBackAnswered;
        sim->SetHook([answered](const SimRequest& r) -> std::optional<SimReply> {
            if (r.command == 4 && !answered)
                return SimReply{4, 1, {}, true};
            return std::nullopt;
        });
        const int ignoredBefore = box->IgnoredReplies();
        box->SetTime(QDateTime::currentDateTime());
        ASSERT_TRUE(WaitReport(kTimeOut, 8000));
        QElapsedTimer sinceReadBack;
        sinceReadBack.start();
        box->GetParameters();
        ASSERT_TRUE(RunUntil([&] { return reports.size() >= c.lines.size(); }, 8000)) << reports.size();
        if (answered) {
            EXPECT_EQ(box->GetRecvData(), head);
        } else {
            // The read-back's own three seconds, not the clock's.
            EXPECT_GE(sinceReadBack.elapsed(), NCommBox::kReplyTimeoutMs);
        }
        RunFor(700);  // the clock's answer has surely arrived by now
        EXPECT_EQ(reports, c.lines);
        // It was received and set aside.
        EXPECT_EQ(box->IgnoredReplies() - ignoredBefore, 1);
        EXPECT_EQ(box->LastIgnoredReply().command, 1);
        EXPECT_FALSE(box->ReplyPending());
        sim->DelayReplies(1, std::chrono::milliseconds(0));
    }
}

// A second operation started while a download or a firmware update runs does
// not get between its packets: it is refused with a line, the running
// transfer reaches the controller whole, and the line is free afterwards.
TEST_F(SerialExchange, RunningTransferOwnsTheLine)
{
    ASSERT_TRUE(Open());
    const QByteArray imageA = MakeImage(10200, 0x0A0A);  // ten packets
    const QByteArray imageB = MakeImage(6200, 0x0B0B);
    const QByteArray firmwareA = MakeFirmware(10000, 3, 4);
    struct Case {
        const char* name;
        bool firmwareFirst;
        std::function<void()> second;
    };
    const std::vector<Case> cases = {
        {"download, then download", false, [&] { box->SendFile(imageB); }},
        {"download, then firmware update", false, [&] { box->UpdateFirmware(MakeFirmware(2500, 1, 1)); }},
        {"download, then clock", false, [&] { box->SetTime(QDateTime::currentDateTime()); }},
        {"download, then detection", false, [&] { box->DetectBaudrate(); }},
        {"firmware update, then download", true, [&] { box->SendFile(imageB); }},
        {"firmware update, then firmware update", true, [&] { box->UpdateFirmware(MakeFirmware(2500, 1, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        const auto before = sim->Requests().size();
        // A slow controller: every packet takes 60 ms.
        sim->DelayReplies(c.firmwareFirst ? 237 : 11, std::chrono::milliseconds(60));
        const int count = c.firmwareFirst ? box->UpdateFirmware(firmwareA) : box->SendFile(imageA);
        ASSERT_EQ(count, 10);
        RunFor(200);
        c.second();
        const QString done = c.firmwareFirst ? QStringLiteral("UpdateFirmwareFinished") : QStringLiteral("FileSendComplete");
        ASSERT_TRUE(WaitReport(done, 10000));
        RunFor(300);

        if (c.firmwareFirst)
            EXPECT_TRUE(sim->FirmwareBody() == firmwareA.mid(20)) << "the update arrived mixed or cut";
        else
            EXPECT_TRUE(sim->Image() == imageA) << "the image arrived mixed or cut";
        const auto all = sim->Requests();
        const std::set<int> own = c.firmwareFirst ? std::set<int>{238, 236, 237} : std::set<int>{15, 10, 11};
        for (auto i = before; i < all.size(); ++i)
            EXPECT_TRUE(own.count(all[i].command)) << "request " << int(all[i].command) << " got between the packets";
        EXPECT_EQ(CountOf(reports, kBusy), 1);
        for (const auto& l : reports)
            if (l.color == clReportRed) {
                EXPECT_EQ(l, Red(kBusy));
            }

        // The transfer is over: the line takes commands again.
        sim->DelayReplies(11, std::chrono::milliseconds(0));
        reports.clear();
        box->ClearData();
        ASSERT_TRUE(WaitReport(QStringLiteral("DataClearSuccess")));
        EXPECT_EQ(reports, std::vector<ReportLine>{Green(QStringLiteral("DataClearSuccess"))});
    }
    // And the refused download goes through once it is started again.
    ASSERT_EQ(box->SendFile(imageB), 6);
    ASSERT_TRUE(WaitReport(QStringLiteral("FileSendComplete")));
    EXPECT_TRUE(sim->Image() == imageB);
}

// Closing the port ends a running transfer, so a controller search (close,
// then detect) is not refused for it.
TEST_F(SerialExchange, ClosingThePortEndsTheTransfer)
{
    ASSERT_TRUE(Open());
    sim->DelayReplies(11, std::chrono::milliseconds(100));
    ASSERT_EQ(box->SendFile(MakeImage(10200, 0x0D0D)), 10);
    ASSERT_TRUE(WaitReport(QStringLiteral("SendingData")));
    ASSERT_TRUE(box->SetActive(false));
    box->DetectBaudrate();
    ASSERT_TRUE(WaitReport(QStringLiteral("baudrate"), 5000));
    EXPECT_FALSE(HasReport(kBusy));
    EXPECT_FALSE(HasReport(QStringLiteral("FileSendComplete")));
}

// The packet size is read when a download starts; a change in the settings
// while it runs applies to the next download.
TEST_F(SerialExchange, PacketSizeIsFixedWhenADownloadStarts)
{
    ASSERT_TRUE(Open());
    std::atomic<int> packetData{1000};
    box->SetPacketSource([&] { return packetData.load(); });
    sim->SetHook([&](const SimRequest& r) -> std::optional<SimReply> {
        if (r.command == 11 && r.index == 1)
            packetData = 300;  // the user changes the setting after the first packet
        return std::nullopt;
    });
    const QByteArray image = MakeImage(3200, 0x0C0C);
    ASSERT_EQ(box->SendFile(image), 3);
    ASSERT_TRUE(WaitReport(QStringLiteral("FileSendComplete")));
    EXPECT_TRUE(sim->Image() == image) << "the image arrived corrupted";
    std::vector<qsizetype> sizes;
    for (const auto& r : sim->Requests())
        if (r.command == 11)
            sizes.push_back(r.data.size());
    EXPECT_EQ(sizes, (std::vector<qsizetype>{1000, 1000, 1000}));

    sim->SetHook(nullptr);
    reports.clear();
    ASSERT_EQ(box->SendFile(image), 10);  // the next download takes the new size
    ASSERT_TRUE(WaitReport(QStringLiteral("FileSendComplete")));
    EXPECT_TRUE(sim->Image() == image) << "the image arrived corrupted";
}
