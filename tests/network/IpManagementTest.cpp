// The IP management window's logic: scanning, rows and their association with
// screens, the set-address request and the association without sending.
#include "tests/network/NetworkSupport.h"

#include "comm/network/IpManagement.h"

#include "document/NCardType.h"
#include "document/NStream.h"

#include <gtest/gtest.h>

using namespace network;
using namespace network_test;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The device's address, mask and gateway equal those of a.kq3 and d.kq3, and the address also
// matches c.kq3's.
const Bytes kDevice = DeviceInfoBytes({0x5E, 0x4D, 0x3C, 0x2B, 0x1A, 0x00}, {10, 0, 0, 100}, {255, 255, 255, 0},
                                      {10, 0, 0, 1});

class IpManagementTest : public ::testing::Test {
protected:
    IpManagementTest()
    {
        // a.kq3: fixed address matching kDevice; b.kq3: fixed, other address;
        // c.kq3: broadcast mode; d.kq3: matching but its model has no Ethernet.
        screens.push_back(Screen("a.kq3", 1, "10.0.0.100", "255.255.255.0", "10.0.0.1"));
        screens.push_back(Screen("b.kq3", 1, "10.0.0.50", "255.255.255.0", "10.0.0.1"));
        screens.push_back(Screen("c.kq3", 0, "10.0.0.100", "255.255.255.0", "10.0.0.1"));
        screens.push_back(Screen("d.kq3", 1, "10.0.0.100", "255.255.255.0", "10.0.0.1"));
        logic.SetPoster(log.Poster());
        logic.SetWindow(77);
        logic.SetCommFlagsSource(
            [this](const NkqFile& f) { return std::uint8_t(&f == screens[3].get() ? CardCommSerial : CardCommEthernet); });
        logic.SetClock([] { return QTime(9, 8, 7); });
        logic.OnMessageBox = [this](const QString& t) { boxes << t; };
        // FormShow builds associatedList from the screens and the comm flags. It has to run after
        // both are in place.
        logic.FormShow();
    }

    void Device(const Bytes& data)
    {
        NStream s(QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
        // Unlike the Ethernet settings fixture, the stream is moved to its end before the report
        // is delivered.
        s.Seek(s.Size());
        logic.LanReport(QStringLiteral("发现设备"), clReportGreen, &s);
    }

    std::vector<std::unique_ptr<NkqFile>> screens;
    // This member is declared after screens, so the vector exists before the lambda can be called.
    IpManagement logic{[this] {
                           std::vector<NkqFile*> v;
                           for (auto& s : screens)
                               v.push_back(s.get());
                           return v;
                       },
                       [](const QString& k) { return English().GetParam(k); }};
    PostLog log;
    QStringList boxes;
};

}  // namespace

TEST_F(IpManagementTest, ShowingListsOnlyFixedAddressEthernetScreens)
{
    // Entry 0 means "do not change", and the indexes below count from it: a.kq3 is 1 and b.kq3 is
    // 2. c.kq3 (mode 0) and d.kq3 (serial) are excluded.
    EXPECT_EQ(logic.associatedList,
              (QStringList{"--- " + Text("DontChange") + " ---", QStringLiteral("a.kq3"), QStringLiteral("b.kq3")}));
    EXPECT_EQ(logic.associatedIndex, 0);
}

TEST_F(IpManagementTest, ScanBroadcastsAndRowsArriveWithTheirAssociation)
{
    // A placeholder row shows that Scan clears the list before broadcasting command 17 with no
    // data.
    logic.rows.push_back({});
    logic.Scan();
    EXPECT_TRUE(logic.rows.empty()) << "a new scan empties the list first";
    ASSERT_EQ(log.posted.size(), 1u);
    const Posted& p = log.posted[0];
    EXPECT_EQ(p.transport, KQP_TRANSPORT_UDP);
    EXPECT_EQ(p.address, 0xFFFFFFFFu);
    EXPECT_EQ(p.command, 17u);
    EXPECT_EQ(p.word1, 0);
    EXPECT_EQ(p.word2, 0);
    EXPECT_TRUE(p.data.empty());
    EXPECT_EQ(p.window, 77u);
    EXPECT_TRUE(logic.scanning);
    // This window's scanning text ends in six dots, where the Ethernet settings window uses three.
    EXPECT_EQ(logic.feedback.text, Text("Scanning") + "......");

    Device(kDevice);
    Device(DeviceInfoBytes({1, 2, 3, 4, 5, 6}, {10, 0, 0, 7}, {255, 0, 0, 0}, {10, 0, 0, 1}));
    Device(Bytes(kDevice.begin(), kDevice.begin() + 12));  // too short: ignored
    ASSERT_EQ(logic.rows.size(), 2u);
    // The MAC is shown with its bytes reversed, so 5E 4D 3C 2B 1A 00 reads 00-1A-2B-3C-4D-5E. The
    // row takes a.kq3, the first eligible screen with the same address.
    EXPECT_EQ(logic.rows[0], (DeviceRow{"a.kq3", "00-1A-2B-3C-4D-5E", "10.0.0.100", "255.255.255.0", "10.0.0.1"}));
    EXPECT_EQ(logic.rows[1].caption, QString());
    EXPECT_EQ(logic.rows[1].mac, "06-05-04-03-02-01");
    EXPECT_TRUE(logic.scanning);
    EXPECT_EQ(logic.feedback.text, Text("Scanning") + "......") << "device rows show no line";

    logic.LanReport(Text("ScanningComplete"), clReportGreen, nullptr);
    EXPECT_FALSE(logic.scanning);
    EXPECT_EQ(logic.feedback.text, ReportLine(Text("ScanningComplete"), QTime(9, 8, 7)));
    EXPECT_EQ(logic.feedback.color, clReportGreen);
}

TEST_F(IpManagementTest, ScanEndingInAnErrorReleasesTheWindow)
{
    logic.Scan();
    logic.LanReport(Text("Error") + ":105", clReportRed, nullptr);
    EXPECT_FALSE(logic.scanning);
    EXPECT_EQ(logic.feedback.color, clReportRed);
}

TEST_F(IpManagementTest, SelectingFillsTheEditsAndTheAssociation)
{
    Device(kDevice);
    // Both flags are set here only to show that selecting a row turns them off again.
    logic.reSetting = true;
    logic.useMac = true;
    logic.SelectRow(0);
    EXPECT_EQ(logic.editIPAddr, "10.0.0.100");
    EXPECT_EQ(logic.editNetMask, "255.255.255.0");
    EXPECT_EQ(logic.editGateWay, "10.0.0.1");
    EXPECT_EQ(logic.editMacAddr, "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(logic.associatedIndex, 1);
    EXPECT_FALSE(logic.reSetting);
    EXPECT_FALSE(logic.useMac);

    // Deselecting with -1 clears the edits and resets the association to "do not change".
    logic.SelectRow(-1);
    EXPECT_TRUE(logic.editIPAddr.isEmpty());
    EXPECT_TRUE(logic.editMacAddr.isEmpty());
    EXPECT_EQ(logic.associatedIndex, 0);
}

TEST_F(IpManagementTest, SetAddressRequestWithAndWithoutNewMac)
{
    Device(kDevice);
    logic.SelectRow(0);
    // SelectRow has just cleared reSetting, so it has to be turned back on for Setting to post a
    // request.
    logic.SetReSetting(true);
    logic.editIPAddr = "10.0.0.101";
    logic.editNetMask = "255.255.255.0";
    logic.editGateWay = "10.0.0.1";
    logic.Setting();
    ASSERT_EQ(log.posted.size(), 1u);
    // 28 bytes: the new addresses (0x65 is 101), an eight-byte block derived from the row's MAC,
    // then the row's MAC in shown order plus two zero bytes.
    const Bytes expected{0x0A, 0x00, 0x00, 0x65, 0xFF, 0xFF, 0xFF, 0x00, 0x0A, 0x00, 0x00, 0x01, 0x3C, 0x2B,
                         0x1A, 0x00, 0x00, 0x00, 0x5E, 0x4D, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x00, 0x00};
    EXPECT_EQ(log.posted[0].data, expected);
    EXPECT_EQ(log.posted[0].command, 14u);
    EXPECT_EQ(log.posted[0].word1, 7);
    EXPECT_EQ(log.posted[0].word2, 1);
    EXPECT_EQ(log.posted[0].transport, KQP_TRANSPORT_UDP);
    EXPECT_EQ(log.posted[0].address, 0xFFFFFFFFu);

    // With a new MAC, word1 becomes 15. The eight bytes after the addresses now come from
    // 60-00-34-12-CD-AB, while the row's MAC block stays the same.
    logic.SetUseMac(true);
    logic.editMacAddr = "60-00-34-12-CD-AB";
    logic.Setting();
    ASSERT_EQ(log.posted.size(), 2u);
    EXPECT_EQ(log.posted[1].word1, 15);
    EXPECT_EQ(Bytes(log.posted[1].data.begin() + 12, log.posted[1].data.end()),
              (Bytes{0x12, 0x34, 0x00, 0x60, 0x00, 0x00, 0xAB, 0xCD, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x00, 0x00}));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(IpManagementTest, RefusalsShowOneMessageAndSendNothing)
{
    Device(kDevice);
    const struct {
        const char* ip;
        const char* mask;
        const char* gateway;
        const char* key;
    } cases[] = {
        {"10.0.0", "255.255.255.0", "10.0.0.1", "IPAddress"},
        {"10.0.0.1.5", "255.255.255.0", "10.0.0.1", "IPAddress"},
        {"10.0.0.101", "255.255.255.255", "x", "NetMark"},
        {"10.0.0.101", "255.255.255.0", "10.0.0.300", "RouterAddress"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        // Each case reselects the row and re-enables re-setting, because SelectRow turns
        // re-setting off.
        logic.SelectRow(0);
        logic.SetReSetting(true);
        logic.editIPAddr = c.ip;
        logic.editNetMask = c.mask;
        logic.editGateWay = c.gateway;
        logic.Setting();
        EXPECT_EQ(boxes, QStringList{"ERROR : " + Text(c.key)}) << c.ip << " " << c.mask << " " << c.gateway;
    }
    boxes.clear();
    logic.SelectRow(-1);
    logic.Setting();
    EXPECT_EQ(boxes, QStringList{Text("PleaseSelectAItem")});
    // None of the refused cases, and not the case with no selection, posts anything.
    EXPECT_TRUE(log.posted.empty());
}

TEST_F(IpManagementTest, AssociatingWithoutSettingCopiesTheRowIntoTheScreen)
{
    Device(DeviceInfoBytes({1, 2, 3, 4, 5, 6}, {10, 0, 0, 7}, {255, 0, 0, 0}, {10, 0, 0, 254}));
    logic.SelectRow(0);
    // Without re-setting and with "do not change" chosen, Setting neither posts nor touches any
    // screen, and the caption stays empty.
    logic.associatedIndex = 0;  // "do not change"
    logic.Setting();
    EXPECT_EQ(screens[1]->ethernet.hostAddr, "10.0.0.50");
    EXPECT_TRUE(logic.rows[0].caption.isEmpty());

    // Index 2 is b.kq3, which is screens[1]. The row's address is copied into it with mode 1
    // without sending, and the row takes its caption.
    logic.associatedIndex = 2;  // b.kq3
    logic.Setting();
    EXPECT_EQ(screens[1]->ethernet.hostAddr, "10.0.0.7");
    EXPECT_EQ(screens[1]->ethernet.netMark, "255.0.0.0");
    EXPECT_EQ(screens[1]->ethernet.routerAddr, "10.0.0.254");
    EXPECT_EQ(screens[1]->ethernet.mode, 1);
    EXPECT_EQ(logic.rows[0].caption, "b.kq3");
    EXPECT_TRUE(log.posted.empty());
    EXPECT_EQ(screens[0]->ethernet.hostAddr, "10.0.0.100") << "other screens untouched";
}

TEST_F(IpManagementTest, ConfirmedNewAddressUpdatesRowAndAssociatedScreen)
{
    Device(kDevice);
    logic.SelectRow(0);
    logic.SetReSetting(true);
    logic.editIPAddr = "10.0.0.101";
    // When associating while re-setting, the screen is only updated after the controller confirms.
    logic.associatedIndex = 2;  // b.kq3
    logic.Setting();

    logic.LanReport(Text("SendTimeOut"), clReportRed, nullptr);
    EXPECT_EQ(logic.rows[0].ip, "10.0.0.100") << "a time-out changes nothing";
    EXPECT_EQ(logic.feedback.color, clReportRed);

    logic.LanReport(Text("EthernetAddressSettingSuccess"), clReportGreen, nullptr);
    // The mask and gateway kept from SelectRow go into the row together with the new IP, and b.kq3
    // receives the same address.
    EXPECT_EQ(logic.rows[0], (DeviceRow{"b.kq3", "00-1A-2B-3C-4D-5E", "10.0.0.101", "255.255.255.0", "10.0.0.1"}));
    EXPECT_EQ(screens[1]->ethernet.hostAddr, "10.0.0.101");

    // A confirmation with no row selected has nothing to update.
    logic.SelectRow(-1);
    logic.LanReport(Text("EthernetAddressSettingSuccess"), clReportGreen, nullptr);
    EXPECT_EQ(logic.rows[0].ip, "10.0.0.101");
}

TEST_F(IpManagementTest, NewMacIsDrawnInTheShownForm)
{
    // GetMac draws a MAC with the same fixed 60-00 prefix, and its text can be parsed back.
    logic.GetMac();
    EXPECT_TRUE(logic.editMacAddr.startsWith("60-00-"));
    EXPECT_TRUE(ParseMacText(logic.editMacAddr));
}
