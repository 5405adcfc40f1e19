// The Ethernet settings window's logic: the three pages and what each does to
// the screen's address record.
#include "tests/network/NetworkSupport.h"

#include "comm/network/EthSetting.h"

#include "document/NStream.h"
#include "platform/qt/QtWindow.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace network;
using namespace network_test;
using Bytes = std::vector<std::uint8_t>;

namespace {

class EthSettingTest : public ::testing::Test {
protected:
    EthSettingTest()
    {
        record.mode = 1;
        record.hostAddr = "127.0.0.9";
        record.netMark = "255.0.0.0";
        record.routerAddr = "127.0.0.1";
        // The screen list is read through this lambda each time it is called, so screens pushed
        // inside a test after construction are still seen by Scan and row association.
        logic = std::make_unique<EthSetting>(
            record,
            [this] {
                std::vector<NkqFile*> v;
                for (auto& s : screens)
                    v.push_back(s.get());
                return v;
            },
            [](const QString& k) { return English().GetParam(k); });
        logic->SetPoster(log.Poster());
        logic->SetWindow(window.Handle());
        // The clock is fixed so feedback lines built with ReportLine can be compared exactly
        // against QTime(1, 2, 3).
        logic->SetClock([] { return QTime(1, 2, 3); });
        logic->OnMessageBox = [this](const QString& t) { boxes << t; };
        logic->OnClose = [this] { ++closed; };
        // A fixed random MAC makes MacShown deterministic. It shows a 60-00 prefix, then each
        // RandomMac word low byte first: 0x1234 becomes 34-12 and 0xABCD becomes CD-AB.
        logic->NewRandomMac(RandomMac{0x1234, 0xABCD});
    }

    void Device(const Bytes& data)
    {
        NStream s(QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
        // The device report is delivered with the stream as built, positioned at its start.
        logic->LanReport(QStringLiteral("发现设备"), clReportGreen, &s);
    }

    NETHERNETTYPE record;
    std::vector<std::unique_ptr<NkqFile>> screens;
    std::unique_ptr<EthSetting> logic;
    PostLog log;
    QStringList boxes;
    int closed = 0;
    QObject context;
    std::vector<std::uintptr_t> windowErrors;
    // Only WM_KQP_ERROR messages are recorded, keeping their WPARAM; the TCP refusal test expects
    // EINVAL to arrive here.
    platform::QtWindow window{&context, [this](platform::UINT msg, platform::WPARAM w, platform::LPARAM) {
                                  if (msg == WM_KQP_ERROR)
                                      windowErrors.push_back(w);
                                  return platform::LRESULT(0);
                              }};
};

}  // namespace

TEST_F(EthSettingTest, StartsFromTheRecord)
{
    EXPECT_EQ(logic->ecIPAddr, "127.0.0.9");
    EXPECT_EQ(logic->esIPAddr, "127.0.0.9");
    EXPECT_EQ(logic->ecNetMask, "255.0.0.0");
    EXPECT_EQ(logic->esGateWay, "127.0.0.1");
    // The three address edits start from the record; the gateway edit is checked on the setting
    // page only.
    EXPECT_EQ(logic->MacShown(), "60 - 00 - 34 - 12 - CD - AB");
}

TEST_F(EthSettingTest, ChangePageStoresTheTypedTextsAndCloses)
{
    logic->ecIPAddr = "10.0.0.7";
    logic->ecNetMask = "255.255.255.0";
    logic->ecGateWay = "10.0.0.1";
    // The change page writes the typed texts straight into the record, leaves mode at 1, closes
    // once and posts nothing to the controller.
    logic->ChangeApply();
    EXPECT_EQ(record.hostAddr, "10.0.0.7");
    EXPECT_EQ(record.netMark, "255.255.255.0");
    EXPECT_EQ(record.routerAddr, "10.0.0.1");
    EXPECT_EQ(record.mode, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(log.posted.empty());
}

TEST_F(EthSettingTest, ChangePageRefusesTheFirstBadField)
{
    logic->ecIPAddr = "10.0.0.7";
    logic->ecNetMask = "255.255.255";
    logic->ecGateWay = "nonsense";
    logic->ChangeApply();
    // The IP is valid, while both the mask and the gateway are bad. Only the mask's message
    // appears, so checking stops at the first failing field and the record keeps its old address.
    EXPECT_EQ(boxes, QStringList{"ERROR : " + Text("NetMark")});
    EXPECT_EQ(record.hostAddr, "127.0.0.9");
    EXPECT_EQ(closed, 0);
}

TEST_F(EthSettingTest, SettingGoesByTcpToTheOldAddressOrByBroadcast)
{
    logic->esIPAddr = "192.168.1.9";
    logic->esNetMask = "255.255.0.0";
    logic->esGateWay = "192.168.1.1";
    // The first apply uses the defaults, TCP to the record's current address. The second switches
    // to UDP with the new MAC included.
    logic->SettingApply();
    logic->udp = true;
    logic->useMac = true;
    logic->SettingApply();
    ASSERT_EQ(log.posted.size(), 2u);
    // Twenty bytes: the new IP, mask and gateway in dotted order, then an eight-byte MAC block for
    // 60-00-34-12-CD-AB. The same block appears in the IP management request test.
    const Bytes expected{192, 168, 1, 9, 255, 255, 0, 0, 192, 168, 1, 1, 0x12, 0x34, 0x00, 0x60, 0x00, 0x00, 0xAB, 0xCD};
    EXPECT_EQ(log.posted[0].transport, KQP_TRANSPORT_TCP);
    EXPECT_EQ(log.posted[0].address, Ip(127, 0, 0, 9));
    EXPECT_EQ(log.posted[0].word1, 7);
    EXPECT_EQ(log.posted[1].transport, KQP_TRANSPORT_UDP);
    EXPECT_EQ(log.posted[1].address, 0xFFFFFFFFu);
    // Word1 is 7 without the MAC and 15 with it; command 14 and word2 1 are the same for both
    // transports.
    EXPECT_EQ(log.posted[1].word1, 15);
    for (const auto& p : log.posted) {
        EXPECT_EQ(p.command, 14u);
        EXPECT_EQ(p.word2, 1);
        EXPECT_EQ(p.data, expected);
        EXPECT_EQ(p.window, window.Handle());
    }
    EXPECT_EQ(record.hostAddr, "127.0.0.9") << "nothing changes before the controller confirms";
    EXPECT_EQ(closed, 0);
}

TEST_F(EthSettingTest, TcpWithoutAUsableOldAddressIsRefused)
{
    // The record is changed after the logic was built. The refusal therefore shows that
    // SettingApply reads the old address from the record at the moment of applying. It reports
    // EINVAL to the window instead of posting.
    record.hostAddr = "not an address";
    logic->SettingApply();
    EXPECT_TRUE(log.posted.empty());
    EXPECT_EQ(windowErrors, (std::vector<std::uintptr_t>{EINVAL}));
}

TEST_F(EthSettingTest, OnlyTheControllersConfirmationMovesTheRecord)
{
    logic->page = EthSetting::SettingPage;
    logic->esIPAddr = "10.1.1.2";
    logic->esNetMask = "255.255.0.0";
    logic->esGateWay = "10.1.0.1";
    logic->SettingApply();
    ASSERT_EQ(log.posted.size(), 1u);

    // A time-out only updates the setting page's feedback line and colour; the record keeps the
    // old address.
    logic->LanReport(Text("SendTimeOut"), clReportRed, nullptr);
    EXPECT_EQ(record.hostAddr, "127.0.0.9");
    EXPECT_EQ(logic->sFeedback.text, ReportLine(Text("SendTimeOut"), QTime(1, 2, 3)));
    EXPECT_EQ(logic->sFeedback.color, clReportRed);

    // A scan that ends while the setting page is shown is no confirmation.
    logic->LanReport(Text("ScanningComplete"), clReportGreen, nullptr);
    EXPECT_EQ(record.hostAddr, "127.0.0.9");

    // The success report copies the pending setting-page texts into the record.
    logic->LanReport(Text("EthernetAddressSettingSuccess"), clReportGreen, nullptr);
    EXPECT_EQ(record.hostAddr, "10.1.1.2");
    EXPECT_EQ(record.netMark, "255.255.0.0");
    EXPECT_EQ(record.routerAddr, "10.1.0.1");
    EXPECT_EQ(logic->sFeedback.color, clReportGreen);
}

TEST_F(EthSettingTest, ScanRowsAssociationAndPages)
{
    // Both screens share the device's address, but y.kq3 is in mode 0. Only x.kq3 can become the
    // caption of the first row.
    screens.push_back(Screen("x.kq3", 1, "10.0.0.100", "255.255.255.0", "10.0.0.1"));
    screens.push_back(Screen("y.kq3", 0, "10.0.0.100", "255.255.255.0", "10.0.0.1"));
    logic->page = EthSetting::ScanPage;
    logic->Scan();
    ASSERT_EQ(log.posted.size(), 1u);
    EXPECT_EQ(log.posted[0].command, 17u);
    EXPECT_EQ(log.posted[0].transport, KQP_TRANSPORT_UDP);
    EXPECT_EQ(log.posted[0].address, 0xFFFFFFFFu);
    EXPECT_TRUE(log.posted[0].data.empty());
    EXPECT_TRUE(logic->scanning);
    EXPECT_EQ(logic->scanFeedback.text, Text("Scanning") + "...");

    Device(DeviceInfoBytes({0x5E, 0x4D, 0x3C, 0x2B, 0x1A, 0x00}, {10, 0, 0, 100}, {255, 255, 255, 0}, {10, 0, 0, 1}));
    logic->page = EthSetting::ChangePage;  // rows arrive whatever page is shown
    Device(DeviceInfoBytes({1, 2, 3, 4, 5, 6}, {10, 0, 0, 8}, {255, 255, 255, 0}, {10, 0, 0, 1}));
    ASSERT_EQ(logic->rows.size(), 2u);
    EXPECT_EQ(logic->rows[0].caption, "x.kq3");
    EXPECT_EQ(logic->rows[1].caption, QString());

    logic->page = EthSetting::ScanPage;
    logic->LanReport(Text("ScanningComplete"), clReportGreen, nullptr);
    EXPECT_FALSE(logic->scanning);
    // Completion on the scan page clears scanning and replaces the "Scanning..." text with a
    // time-stamped line.
    EXPECT_EQ(logic->scanFeedback.text, ReportLine(Text("ScanningComplete"), QTime(1, 2, 3)));

    logic->Associate();
    // Associating before a row is chosen shows only the selection prompt and neither closes nor
    // changes the record.
    EXPECT_EQ(boxes, QStringList{Text("PleaseSelectAItem")});
    EXPECT_EQ(closed, 0);
    logic->selected = 1;
    logic->Associate();
    EXPECT_EQ(record.hostAddr, "10.0.0.8");
    EXPECT_EQ(record.netMark, "255.255.255.0");
    EXPECT_EQ(record.routerAddr, "10.0.0.1");
    EXPECT_EQ(record.mode, 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(EthSettingTest, ScanFailureReleasesTheScanButtonOnAnyPage)
{
    logic->page = EthSetting::ScanPage;
    logic->Scan();
    logic->page = EthSetting::ChangePage;
    // An error ends the scan even on the change page, but scanFeedback keeps its old text because
    // that line belongs to the scan page.
    logic->LanReport(Text("Error") + ":111", clReportRed, nullptr);
    EXPECT_FALSE(logic->scanning);
    EXPECT_EQ(logic->scanFeedback.text, Text("Scanning") + "...") << "the change page shows nothing";
}
